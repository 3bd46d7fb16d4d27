#include "settings/MyRegistry.h"

#include <cstring>

namespace {

struct RootName {
  const char* longName;
  const char* shortName;
  HKEY root;
};

// Looked up in this order, names compared exactly.
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", "HKPD", HKEY_PERFORMANCE_DATA},
    {"HKEY_DYN_DATA", "HKDD", HKEY_DYN_DATA},
};

// The root a long or short name stands for, or null.
HKEY RootNamed(const CMyString& name) {
  for (const RootName& row : kRoots) {
    if (name.IsEqual(row.longName) || name.IsEqual(row.shortName)) return row.root;
  }
  return nullptr;
}

}  // namespace

const char* SplitFirst(const char* text, CMyString& head) {
  if (text == nullptr) return nullptr;
  const char* backslash = std::strchr(text, '\\');
  if (backslash == nullptr) return nullptr;
  head = text;
  head.Resize(static_cast<int>(backslash - text), 1);
  return backslash + 1;
}

const char* RootKeyName(HKEY root) {
  for (const RootName& row : kRoots) {
    if (row.root == root) return row.longName;
  }
  return "";
}

CMyRegistry::CMyRegistry(int createMissing)
    : m_root(nullptr), m_isOpen(0), m_createMissing(createMissing), m_lastStatus(ERROR_SUCCESS) {}

CMyRegistry::~CMyRegistry() { m_subKey.Release(); }

int CMyRegistry::ParsePath(const char* path) {
  CMyString head;
  const char* rest = SplitFirst(path, head);
  if (rest == nullptr) {
    m_root = nullptr;
    return 0;
  }
  if (HKEY root = RootNamed(head)) {
    m_root = root;
    m_subKey = rest;
    return 1;
  }
  // Relative to the current user, where the program keeps its own key,
  // rather than to whatever key an earlier path named.
  m_root = HKEY_CURRENT_USER;
  m_subKey = path;
  return 1;
}

int CMyRegistry::Open(const char* path) {
  // A key found for an earlier path says nothing about this one.
  m_isOpen = 0;
  if (!ParsePath(path)) return 0;
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExA(m_root, m_subKey.Text(), 0, KEY_READ, &key);
  m_lastStatus = status;
  if (status == ERROR_SUCCESS) {
    RegCloseKey(key);
    m_isOpen = 1;
    return 1;
  }
  // Only a key that is not there is made: a store that is locked or cannot
  // be read would fail (and wait) again for every level.
  if (m_createMissing == 1 && status == ERROR_FILE_NOT_FOUND) return CreatePath(path);
  return 0;
}

int CMyRegistry::CreatePath(const char* path) {
  if (!ParsePath(path)) return 0;
  CMyString parent(RootKeyName(m_root));
  CMyString work(m_subKey);
  CMyString component;
  for (const char* rest = SplitFirst(work.CStr(), component); rest != nullptr;
       rest = SplitFirst(work.CStr(), component)) {
    // rest lies inside work's buffer: copy it before work lets go of it.
    const CMyString remainder(rest);
    work = remainder;
    CMyRegistry level(0);
    level.CreateSubKey(parent.CStr(), component.CStr());
    parent.Append("\\").Append(component);
  }
  CMyRegistry last(0);
  const int result = last.CreateSubKey(parent.CStr(), work.CStr());
  m_lastStatus = last.m_lastStatus;
  m_isOpen = result;
  return result;
}

int CMyRegistry::CreateSubKey(const char* parentPath, const char* name) {
  m_isOpen = 0;
  HKEY parent = nullptr;
  bool openedParent = false;
  if (parentPath != nullptr && std::strchr(parentPath, '\\') == nullptr) {
    parent = RootNamed(CMyString(parentPath));
  }
  if (parent == nullptr) {
    if (!ParsePath(parentPath)) return 0;
    m_lastStatus = RegOpenKeyExA(m_root, m_subKey.Text(), 0, KEY_WRITE, &parent);
    if (m_lastStatus != ERROR_SUCCESS) return 0;
    openedParent = true;
  }
  HKEY child = nullptr;
  m_lastStatus = RegCreateKeyA(parent, name, &child);
  const bool created = m_lastStatus == ERROR_SUCCESS;
  if (created) RegCloseKey(child);
  if (openedParent) RegCloseKey(parent);
  if (!created) return 0;
  m_isOpen = 1;
  return 1;
}

int CMyRegistry::ReadDword(const char* name, int32_t* value) {
  if (m_isOpen == 0) return 0;
  HKEY key = nullptr;
  m_lastStatus = RegOpenKeyExA(m_root, m_subKey.Text(), 0, KEY_QUERY_VALUE, &key);
  if (m_lastStatus != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD size = sizeof(*value);
  m_lastStatus =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
  RegCloseKey(key);
  return m_lastStatus == ERROR_SUCCESS ? 1 : 0;
}

int CMyRegistry::WriteDword(const char* name, int32_t value) {
  if (m_isOpen == 0) return 0;
  HKEY key = nullptr;
  m_lastStatus = RegOpenKeyExA(m_root, m_subKey.Text(), 0, KEY_SET_VALUE, &key);
  if (m_lastStatus != ERROR_SUCCESS) return 0;
  m_lastStatus =
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
  return m_lastStatus == ERROR_SUCCESS ? 1 : 0;
}
