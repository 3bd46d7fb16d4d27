// The registry's contents on systems that have none: keys and their named,
// typed values in one SQLite database file per user, shared safely by every
// process that opens it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"

namespace platform {

// A key: a predefined root and the path below it, its levels joined by
// single backslashes, "" for the root itself. Key and value names compare
// without regard to ASCII letter case and keep the case they were created
// with, as on Windows.
struct KeyAddress {
  HKEY root = nullptr;
  std::string path;
};

// Every call opens the file if it is not open yet, so a store that could
// not be opened is tried again on the next call. Failures give an error
// code (ERROR_ACCESS_DENIED when the file may not be opened, created or
// changed, or is not ours; ERROR_READ_FAULT or ERROR_WRITE_FAULT otherwise)
// and one line on stderr naming the file and the reason. A file that is not
// a database, or is another program's database, is never written to.
class RegistryStore {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 5000;

  // Nothing is opened yet. busyTimeoutMs: how long a call waits for another
  // process's lock before it fails.
  explicit RegistryStore(std::string file, int busyTimeoutMs = kDefaultBusyTimeoutMs);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  const std::string& File() const { return m_file; }

  // ERROR_SUCCESS when the key exists, ERROR_FILE_NOT_FOUND when it does not.
  // A root always exists.
  LSTATUS FindKey(const KeyAddress& key);
  // Creates the key and each missing level above it, in one transaction.
  LSTATUS CreateKey(const KeyAddress& key);
  // ERROR_FILE_NOT_FOUND when the key or the value does not exist.
  LSTATUS ReadValue(const KeyAddress& key, const std::string& name, DWORD* type,
                    std::vector<BYTE>* data);
  // Adds or replaces the value; ERROR_FILE_NOT_FOUND when the key does not exist.
  LSTATUS WriteValue(const KeyAddress& key, const std::string& name, DWORD type, const BYTE* data,
                     DWORD size);

 private:
  class Database;
  // The open database, or an error code (and a report) when it cannot be had.
  LSTATUS Open(Database** database);

  std::string m_file;
  int m_busyTimeoutMs;
  std::unique_ptr<Database> m_database;
};

// The file the registry lives in: VITRASCOPE_REGISTRY when set, else
// $XDG_CONFIG_HOME/vitrascope/registry.sqlite, else the same below ~/.config.
std::string DefaultRegistryFile();

}  // namespace platform
