#include "effects/ScreenImage.h"

#include <new>

#include "platform/ScreenTransfer.h"
#include "platform/Win32.h"

CMyScreenImage::CMyScreenImage()
    : m_bits(nullptr),
      m_height(0),
      m_width(0),
      m_pictureWidth(0),
      m_pictureHeight(0),
      m_stride(0),
      m_surface(nullptr),
      m_surfacePitch(0),
      m_surfaceFill(0) {}

CMyScreenImage::~CMyScreenImage() {
  CloseSurface();
  delete[] m_bits;
}

void CMyScreenImage::MeasureDesktop() {
  RECT rect{};
  GetWindowRect(GetDesktopWindow(), &rect);
  m_height = rect.bottom - rect.top;
  m_width = rect.right - rect.left;
}

bool CMyScreenImage::AllocatePicture() {
  const int stride = platform::DibStride(m_width);
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(m_height);
  // Zeroed, so that a part the screen cannot fill is still defined.
  m_bits = new (std::nothrow) unsigned char[bytes]();
  if (m_bits == nullptr) return false;
  m_pictureWidth = m_width;
  m_pictureHeight = m_height;
  m_stride = stride;
  return true;
}

void CMyScreenImage::OpenSurface() {
  platform::PresentSurface surface;
  if (!platform::OpenPresentSurface(m_bits, m_pictureWidth, m_pictureHeight, &surface)) return;
  m_surface = surface.pixels;
  m_surfacePitch = surface.pitch;
  m_surfaceFill = surface.fill;
}

void CMyScreenImage::CloseSurface() {
  if (m_surface == nullptr) return;
  m_surface = nullptr;
  platform::ClosePresentSurface();
}

int CMyScreenImage::Capture() {
  MeasureDesktop();
  if (m_bits == nullptr) {
    if (m_width <= 0 || m_height <= 0) return 1;  // no picture to hold yet
    if (!AllocatePicture()) return 0;
  }
  CloseSurface();
  // The transfer's own clipping keeps it to the part the screen has.
  platform::CaptureScreen(m_bits, m_pictureWidth, m_pictureHeight);
  OpenSurface();
  return 1;
}

int CMyScreenImage::Present() {
  MeasureDesktop();
  if (m_bits == nullptr) return 1;
  if (m_surface != nullptr && platform::PresentFromSurface(m_pictureWidth, m_pictureHeight)) {
    return 1;
  }
  // No surface, or the screen changed under it: the picture itself, then a
  // surface that fits the screen as it is now.
  CloseSurface();
  platform::PresentScreen(m_bits, m_pictureWidth, m_pictureHeight);
  OpenSurface();
  return 1;
}
