/*
 * Manages a zero-terminated heap buffer along with its length and capacity. Assignments replace
 * the text through Assign, while Append grows it through Resize; both obtain the new buffer before
 * they free the old one. After Release the pointer is null and both counts are zero, but an
 * assigned "" owns a one-byte buffer, so a zero length does not imply a null pointer.
 */
#include "base/MyString.h"

#include <cstdio>
#include <cstring>

#include "base/MyException.h"
#include "base/TextAllocation.h"

namespace {

const char kClassName[] = "CMyString";

// Large enough for any int in decimal, sign and terminating zero included.
constexpr int kDecimalBufferSize = 12;

// Taking the array by reference keeps its size in the type, so sizeof gives 12 here and not the
// size of a pointer.
void FormatDecimal(int value, char (&buffer)[kDecimalBufferSize]) {
  std::snprintf(buffer, sizeof buffer, "%d", value);
}

// The operation names are part of the reports users see.
int32_t CheckedLength(const char* text, const char* operation) {
  const size_t length = std::strlen(text);
  // The longest accepted text has INT32_MAX - 1 characters, so its length plus the terminating
  // zero still fits an int.
  if (length >= static_cast<size_t>(INT32_MAX)) {
    throw CMyExceptionMemory(kClassName, operation, INT32_MAX);
  }
  return static_cast<int32_t>(length);
}

}  // namespace

CMyString::CMyString() : m_text(nullptr), m_length(0), m_capacity(0) {}

CMyString::CMyString(const char* text) : CMyString() {
  if (text == nullptr) {
    throw CMyException(kClassName, "constructor", "parameter string is null", nullptr);
  }
  *this = text;
}

CMyString::CMyString(int value) : CMyString() {
  char buffer[kDecimalBufferSize];
  FormatDecimal(value, buffer);
  *this = buffer;
}

CMyString::CMyString(const CMyString& other) : CMyString() { *this = other; }

CMyString::~CMyString() { Release(); }

CMyString& CMyString::operator=(const char* text) {
  if (text == nullptr) {
    Release();
    return *this;
  }
  const char operation[] = "operator=(char *)";
  Assign(text, CheckedLength(text, operation), operation);
  return *this;
}

CMyString& CMyString::operator=(const CMyString& other) {
  if (other.m_text == nullptr) {
    Release();
    return *this;
  }
  Assign(other.m_text, other.m_length, "operator=(CMyString &)");
  return *this;
}

void CMyString::Assign(const char* text, int64_t length, const char* operation) {
  // The new buffer is filled before the old one goes, so a string can be
  // assigned its own text.
  char* buffer = base::AllocateText(length + 1);
  if (buffer == nullptr) {
    Release();
    throw CMyExceptionMemory(kClassName, operation, static_cast<int>(length + 1));
  }
  std::memcpy(buffer, text, static_cast<size_t>(length));
  buffer[length] = '\0';
  Release();
  m_text = buffer;
  m_length = static_cast<int32_t>(length);
  m_capacity = m_length + 1;
}

void CMyString::Release() {
  base::FreeText(m_text);
  m_text = nullptr;
  m_length = 0;
  m_capacity = 0;
}

char& CMyString::operator[](int i) {
  if (0 <= i && i < m_length) return m_text[i];
  // With length 5, index -1 reads m_text[4] and -5 reads m_text[0]. An empty string fails both
  // tests, so any index raises the error.
  if (-m_length <= i && i < 0) return m_text[m_length + i];
  CMyString message("out of bounds: index <> [-");
  message.Append(m_length).Append(";").Append(m_length).Append("]");
  throw CMyException(kClassName, "operator[](int)", message.Text(), nullptr);
}

int CMyString::IsEqual(const char* text) const {
  if (text == nullptr) return 0;
  return std::strcmp(CStr(), text) == 0 ? 1 : 0;
}

int CMyString::Resize(int n, int keep) {
  const int64_t bytes = static_cast<int64_t>(n) + 1;
  // A negative n skips the allocation and takes the same error path; the old text is still intact
  // when it throws.
  char* buffer = n < 0 ? nullptr : base::AllocateText(bytes);
  if (buffer == nullptr) {
    throw CMyExceptionMemory(kClassName, "Resize", static_cast<int>(bytes));
  }
  int32_t kept = 0;
  if (keep != 0 && m_text != nullptr) {
    kept = n < m_length ? n : m_length;
    std::memcpy(buffer, m_text, static_cast<size_t>(kept));
  }
  buffer[kept] = '\0';
  base::FreeText(m_text);
  m_text = buffer;
  m_length = kept;
  m_capacity = static_cast<int32_t>(bytes);
  return 1;
}

CMyString& CMyString::Append(const char* text) {
  if (text == nullptr) return *this;
  // Resize frees the old buffer, so a text taken from it is copied first.
  if (m_text != nullptr && text >= m_text && text < m_text + m_capacity) {
    const CMyString copy(text);
    return Append(copy.CStr());
  }
  if (m_text == nullptr) *this = "";
  const int32_t added = CheckedLength(text, "Resize");
  // Written as a subtraction because m_length + added could overflow. It also keeps the argument
  // of Resize at INT32_MAX - 1 or less, so the extra byte fits.
  if (added > INT32_MAX - 1 - m_length) {
    throw CMyExceptionMemory(kClassName, "Resize", INT32_MAX);
  }
  const int32_t oldLength = m_length;
  Resize(oldLength + added, 1);
  // Adding "de" to "abc": Resize(5, 1) allocates 6 bytes and keeps 3 characters, then three bytes,
  // the zero included, land at offset 3. Resize leaves m_length at 3, hence the update to 5.
  std::memcpy(m_text + oldLength, text, static_cast<size_t>(added) + 1);
  m_length = oldLength + added;
  return *this;
}

CMyString& CMyString::Append(int value) {
  char buffer[kDecimalBufferSize];
  FormatDecimal(value, buffer);
  return Append(buffer);
}

CMyString& CMyString::Append(const CMyString& other) { return Append(other.CStr()); }
