#include "effects/ScreenImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effects/Prefetch.h"
#include "platform/ScreenLink.h"
#include "platform/ScreenTransfer.h"
#include "platform/VirtualScreen.h"

namespace {

// Offsets in the log keep two bits for the shape.
constexpr ptrdiff_t kLoggableOffsets = ptrdiff_t{1} << 30;
// Beyond one change for every 16 pixels, copying the whole surface costs
// no more than replaying the log.
constexpr size_t kPixelsPerLoggedChange = 16;

}  // namespace

CMyScreenImage::CMyScreenImage() : CMyScreenImage(platform::TheScreen()) {}

CMyScreenImage::CMyScreenImage(platform::ScreenLink& screen)
    : m_screen(&screen),
      m_bits(nullptr),
      m_height(0),
      m_width(0),
      m_pictureWidth(0),
      m_pictureHeight(0),
      m_screenX(0),
      m_screenY(0),
      m_pictureX(0),
      m_pictureY(0),
      m_stride(0),
      m_surfaces{},
      m_surfaceCount(0),
      m_current(0),
      m_surface(nullptr),
      m_surfacePitch(0),
      m_surfaceFill(0),
      m_changeLimit(0),
      m_logging(false),
      m_otherStale(false),
      m_oneSurface(false) {}

CMyScreenImage::~CMyScreenImage() {
  ReturnSurfaces(false);
  std::free(m_bits);
}

// The virtual screen (or what the link stands for), so that the picture
// covers every monitor.
void CMyScreenImage::MeasureDesktop() {
  const platform::ScreenArea screen = m_screen->MeasureScreen();
  m_screenX = screen.x;
  m_screenY = screen.y;
  m_height = screen.height;
  m_width = screen.width;
}

bool CMyScreenImage::AllocatePicture() {
  const int stride = platform::DibStride(m_width);
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(m_height);
  // Zeroed, so that a part the screen cannot fill is still defined; calloc,
  // because while a surface holds the picture the buffer is never touched,
  // and untouched zero pages cost no memory.
  m_bits = static_cast<unsigned char*>(std::calloc(bytes, 1));
  if (m_bits == nullptr) return false;
  m_pictureWidth = m_width;
  m_pictureHeight = m_height;
  m_pictureX = m_screenX;
  m_pictureY = m_screenY;
  m_stride = stride;
  return true;
}

void CMyScreenImage::UseSurface(int index) {
  m_current = index;
  m_surface = m_surfaces[index].pixels;
  m_surfacePitch = m_surfaces[index].pitch;
}

bool CMyScreenImage::BorrowSecondSurface() {
  if (m_oneSurface) return false;
  platform::PresentSurface second;
  // Left unfilled: the first present copies the picture into it.
  if (!m_screen->OpenPresentSurface(1, nullptr, m_pictureWidth, m_pictureHeight, &second)) {
    return false;
  }
  if (second.pitch != m_surfacePitch || second.fill != m_surfaceFill) {
    m_screen->ClosePresentSurface(1);
    return false;
  }
  m_surfaces[1] = Surface{second.pixels, second.pitch};
  m_surfaceCount = 2;
  m_otherStale = true;
  m_logging = false;
  m_changes.clear();
  const ptrdiff_t offsets = m_surfacePitch * m_pictureHeight;
  m_changeLimit =
      offsets < kLoggableOffsets ? static_cast<size_t>(offsets) / kPixelsPerLoggedChange : 0;
  return true;
}

void CMyScreenImage::BorrowSurfaces(const platform::PresentSurface& first) {
  m_surfaces[0] = Surface{first.pixels, first.pitch};
  m_surfaceCount = 1;
  m_surfaceFill = first.fill;
  m_tiles = m_screen->ChangedTiles();
  UseSurface(0);
  BorrowSecondSurface();
}

void CMyScreenImage::ReturnSurfaces(bool keepPicture) {
  if (m_surfaceCount == 0) return;
  m_screen->WaitForPresent();
  if (keepPicture) CopySurfaceToBits();
  for (int index = 0; index < m_surfaceCount; ++index) m_screen->ClosePresentSurface(index);
  m_surfaceCount = 0;
  m_surface = nullptr;
  m_tiles = platform::TileMarks{};
  m_logging = false;
  m_changes.clear();
}

void CMyScreenImage::ForgetChanges() {
  m_otherStale = true;
  m_logging = false;
  m_changes.clear();
}

void CMyScreenImage::UpdateOtherSurface() {
  uint32_t* to = m_surfaces[1 - m_current].pixels;
  const ptrdiff_t pitch = m_surfacePitch;
  if (m_otherStale) {
    const uint32_t* from = m_surfaces[m_current].pixels;
    const size_t row = sizeof(uint32_t) * static_cast<size_t>(m_pictureWidth);
    for (int y = 0; y < m_pictureHeight; ++y) std::memcpy(to + y * pitch, from + y * pitch, row);
  } else {
    // The pixels' rows, some changes ahead: they are rarely in a cache.
    constexpr size_t kAhead = 16;
    const size_t count = m_changes.size();
    const ptrdiff_t row = pitch * static_cast<ptrdiff_t>(sizeof(uint32_t));
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) {
        // Changes in the first and last row name rows beyond the surface.
        const ptrdiff_t ahead = (m_changes[i + kAhead].where >> 2) * sizeof(uint32_t);
        PrefetchAt(to, ahead - row);
        PrefetchAt(to, ahead);
        PrefetchAt(to, ahead + row);
      }
      const ptrdiff_t at = m_changes[i].where >> 2;
      const uint32_t pixel = m_changes[i].pixel;
      switch (static_cast<ChangeShape>(m_changes[i].where & 3)) {
        case kPixelChanged:
          to[at] = pixel;
          break;
        case kPlusChanged:
          to[at - pitch] = to[at - 1] = to[at] = to[at + 1] = to[at + pitch] = pixel;
          break;
        case kBlockChanged:
          for (ptrdiff_t row = at - pitch; row <= at + pitch; row += pitch) {
            to[row - 1] = to[row] = to[row + 1] = pixel;
          }
          break;
      }
    }
  }
  m_changes.clear();
  m_otherStale = false;
  m_logging = true;
}

void CMyScreenImage::CopySurfaceToBits() const {
  for (int y = 0; y < m_pictureHeight; ++y) {
    const uint32_t* in = m_surface + static_cast<ptrdiff_t>(y) * m_surfacePitch;
    unsigned char* out = m_bits + PixelOffset(0, y);
    for (int x = 0; x < m_pictureWidth; ++x, out += 3) {
      for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(SurfaceChannel(in[x], k));
    }
  }
}

const unsigned char* CMyScreenImage::Bits() const {
  if (m_surface != nullptr) CopySurfaceToBits();
  return m_bits;
}

int CMyScreenImage::Capture() {
  MeasureDesktop();
  if (m_bits == nullptr) {
    if (m_width <= 0 || m_height <= 0) return 1;  // no picture to hold yet
    if (!AllocatePicture()) return 0;
  }
  // The picture goes into the buffer first: a screen smaller than the
  // picture refills only part of it, and a capture that fails none.
  ReturnSurfaces(true);
  platform::PresentSurface first;
  bool lent = m_screen->CaptureToPresentSurface(0, m_pictureWidth, m_pictureHeight, &first);
  if (!lent) {
    // The transfer's own clipping keeps it to the part the screen has.
    m_screen->CaptureScreen(m_bits, m_pictureWidth, m_pictureHeight);
    lent = m_screen->OpenPresentSurface(0, m_bits, m_pictureWidth, m_pictureHeight, &first);
  }
  if (lent) BorrowSurfaces(first);
  return 1;
}

void CMyScreenImage::PresentOnly(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_presentsPart = true;
  // Kept within int so that the platform's own clipping cannot overflow.
  const auto inInt = [](int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
  };
  m_presentedPart = platform::PicturePart{
      inInt(int64_t{x} - m_pictureX), inInt(int64_t{y} - m_pictureY), inInt(width), inInt(height)};
}

int CMyScreenImage::Present() {
  MeasureDesktop();
  if (m_bits == nullptr) return 1;
  if (m_surface != nullptr) {
    // Queued behind the other surface's present, if that is still under
    // way: the screen then goes from one frame to the next without waiting
    // for this loop.
    if (m_screen->PresentFromSurface(m_current, m_pictureWidth, m_pictureHeight)) {
      if (m_surfaceCount == 2) {
        // While the screen takes this one, the next frame goes to the other,
        // once the screen has it. Only this present stays under way: the
        // window never lags more than one frame behind the run.
        m_screen->WaitForSurface(1 - m_current);
        UpdateOtherSurface();
        UseSurface(1 - m_current);
      } else {
        m_screen->WaitForPresent();  // the next frame writes this one again
      }
      return 1;
    }
  }
  // No surface, or the screen changed under it: the picture itself, then
  // surfaces that fit the screen as it is now.
  ReturnSurfaces(true);
  if (m_presentsPart) {
    m_screen->PresentScreenPart(m_bits, m_pictureWidth, m_pictureHeight, m_presentedPart);
  } else {
    m_screen->PresentScreen(m_bits, m_pictureWidth, m_pictureHeight);
  }
  platform::PresentSurface first;
  if (m_screen->OpenPresentSurface(0, m_bits, m_pictureWidth, m_pictureHeight, &first)) {
    BorrowSurfaces(first);
  }
  return 1;
}
