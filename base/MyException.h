// The errors CMyString raises. Their constructors show the report to the
// user at once (MessageBoxA, caption "Error Exception"): nothing in the
// program catches them, so the box is all the user gets.
#pragma once

#include "base/MyString.h"

class CMyException {
 public:
  // Stores the four texts (a missing value gives an empty one), then builds
  // the report and shows it.
  CMyException(const char* className, const char* method, const char* message, const char* value);
  CMyException(const CMyException& other) = default;
  virtual ~CMyException() = default;

  // "Context: <class><method>\nMessage: <message>", then "\nValue: <value>"
  // when there is a value.
  CMyString Report() const;

  const CMyString& Message() const { return m_message; }
  const CMyString& Value() const { return m_value; }
  const CMyString& Method() const { return m_method; }
  const CMyString& ClassName() const { return m_class; }

 private:
  void Show() const;

  CMyString m_message;
  CMyString m_value;
  CMyString m_method;
  CMyString m_class;
};

// An allocation of `bytes` failed.
class CMyExceptionMemory : public CMyException {
 public:
  CMyExceptionMemory(const char* className, const char* method, int bytes);
};
