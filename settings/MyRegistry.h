// One registry key addressed by a textual path such as
// "HKCU\Software\Vitrascope". No key stays open between calls: every
// operation opens what it needs and closes it again.
#pragma once

#include <cstdint>

#include "base/MyString.h"
#include "platform/Win32.h"

// Finds the first backslash of `text`: head becomes what precedes it (maybe
// nothing) and the result points just past it. Without a backslash the result
// is null and head is left as it was.
const char* SplitFirst(const char* text, CMyString& head);

// The long name ("HKEY_CURRENT_USER") of a predefined root, "" for any other value.
const char* RootKeyName(HKEY root);

class CMyRegistry {
 public:
  // createMissing 1: Open creates the key path when it does not exist (and
  // only then: not when the store fails otherwise).
  explicit CMyRegistry(int createMissing);
  ~CMyRegistry();

  // 1 when the key exists or was created.
  int Open(const char* path);
  // 1 when the value could be read; its bytes land in *value, lowest first,
  // whatever its type, as long as it fits in 4 bytes.
  int ReadDword(const char* name, int32_t* value);
  // Stores a REG_DWORD; 1 on success.
  int WriteDword(const char* name, int32_t value);

  // Takes the path apart into m_root and m_subKey. A path whose first level
  // names no root is taken as a whole to lie below HKEY_CURRENT_USER.
  int ParsePath(const char* path);
  // Creates every missing level of the path below its root.
  int CreatePath(const char* path);
  // Creates (or opens) `name` below the key `parentPath`, a bare root name
  // or a full path.
  int CreateSubKey(const char* parentPath, const char* name);

  // The result of the last registry call this key made.
  LSTATUS LastStatus() const { return m_lastStatus; }

  HKEY Root() const { return m_root; }
  const CMyString& SubKey() const { return m_subKey; }
  int IsOpen() const { return m_isOpen; }

 private:
  CMyString m_subKey;
  HKEY m_root;
  int m_isOpen;
  int m_createMissing;
  LSTATUS m_lastStatus;
};
