// The program's own owning text string, used to take registry key paths
// apart and put them together. Misuse and failed allocations raise
// CMyException / CMyExceptionMemory (base/MyException.h), which show their
// report before they are thrown.
#pragma once

#include <cstdint>

class CMyString {
 public:
  CMyString();
  // Copies `text`; a missing text raises CMyException.
  CMyString(const char* text);
  // The integer in decimal.
  explicit CMyString(int value);
  CMyString(const CMyString& other);
  virtual ~CMyString();

  // Releases the current text; a missing text leaves the string empty.
  CMyString& operator=(const char* text);
  // An empty source leaves the string empty.
  CMyString& operator=(const CMyString& other);

  void Release();

  // 0 <= i < length counts from the start, -length <= i < 0 from the end;
  // anything else raises CMyException.
  char& operator[](int i);

  // 1 when `text` is given and has exactly this string's characters. An empty
  // string compares as the empty text.
  int IsEqual(const char* text) const;

  // Gives the string a buffer of n + 1 bytes; with `keep`, the first
  // min(n, length) characters stay, otherwise the text becomes empty.
  int Resize(int n, int keep);

  // The three forms return the string itself so that they chain.
  CMyString& Append(const char* text);
  CMyString& Append(int value);
  CMyString& Append(const CMyString& other);

  // The text, or null for an empty string.
  const char* Text() const { return m_text; }
  // The text, or "" for an empty string.
  const char* CStr() const { return m_text != nullptr ? m_text : ""; }
  int Length() const { return m_length; }
  int Capacity() const { return m_capacity; }
  bool IsEmpty() const { return m_length == 0; }

 private:
  // Copies `length` characters of `text` into a fresh buffer; on failure the
  // string is left empty and CMyExceptionMemory names `operation`.
  void Assign(const char* text, int64_t length, const char* operation);

  char* m_text;
  int32_t m_length;
  int32_t m_capacity;
};
