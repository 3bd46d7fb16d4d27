/*
 * Joins an error's texts into one report and hands it to MessageBoxA from inside the base
 * constructor, so the report is out before the throw that creates the object starts to unwind.
 */
#include "base/MyException.h"

#include "platform/Win32.h"

namespace {

// The text handed to the base class must exist before it is constructed.
CMyString MemoryMessage(int bytes) {
  CMyString message("no more memory for ");
  message.Append(bytes).Append(" bytes");
  return message;
}

}  // namespace

CMyException::CMyException(const char* className, const char* method, const char* message,
                           const char* value) {
  m_message = message;
  m_value = value;
  m_method = method;
  m_class = className;
  // Has to stay last, since Report reads the four members set above.
  Show();
}

CMyString CMyException::Report() const {
  CMyString report;
  report.Append("Context: ").Append(m_class).Append(m_method);
  report.Append("\nMessage: ").Append(m_message);
  if (!m_value.IsEmpty()) report.Append("\nValue: ").Append(m_value);
  return report;
}

void CMyException::Show() const { MessageBoxA(nullptr, Report().CStr(), "Error Exception", MB_OK); }

// The temporary message lives until the base constructor returns, by which time its text has been
// copied.
CMyExceptionMemory::CMyExceptionMemory(const char* className, const char* method, int bytes)
    : CMyException(className, method, MemoryMessage(bytes).CStr(), nullptr) {}
