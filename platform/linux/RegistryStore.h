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
//
// Another process's lock is waited for up to a busy timeout. A start reads
// (and makes the key only when it is missing), so a locked store costs it
// one wait at most: once a call has given up on a lock, later reads and
// keys try without waiting. Writing a value is a save the user asked for:
// it waits longer, every time, and so does every call between BeginSave and
// EndSave, whose changes are kept or dropped together.
class RegistryStore {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 1000;
  static constexpr int kDefaultSaveBusyTimeoutMs = 5000;

  // Nothing is opened yet. busyTimeoutMs: how long a call waits for another
  // process's lock before it fails; saveBusyTimeoutMs: the same for WriteValue.
  explicit RegistryStore(std::string file, int busyTimeoutMs = kDefaultBusyTimeoutMs,
                         int saveBusyTimeoutMs = kDefaultSaveBusyTimeoutMs);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  const std::string& File() const { return m_file; }
  // The last call's failure as reported: the file and the reason; "" when
  // it did not fail in the store.
  const std::string& LastFailure() const { return m_lastFailure; }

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

  // Starts a save: one transaction that holds the write lock until EndSave,
  // so that its calls change the file together or not at all. Each call of
  // the save waits for locks as a write does, whatever the reads gave up,
  // and reports its failures as a write's. After a call of the save has
  // failed, the others fail the same way without touching the file.
  LSTATUS BeginSave();
  // Commits the save's changes when `keep` (and no call of it failed), else
  // drops them. The save's first failure, or the commit's, is returned.
  LSTATUS EndSave(bool keep);

 private:
  class Database;
  enum class Wait { kOnce, kSave };
  // The open database, or an error code (and a report) when it cannot be
  // had; its statements wait for a lock as `wait` allows.
  LSTATUS Open(Database** database, Wait wait);
  // Reports `why` (once per process) and keeps it as the last failure.
  LSTATUS Refuse(LSTATUS status, const std::string& why);

  std::string m_file;
  int m_busyTimeoutMs;
  int m_saveBusyTimeoutMs;
  bool m_busyGivenUp = false;
  bool m_saving = false;
  // The first failure of the save under way.
  LSTATUS m_saveStatus = ERROR_SUCCESS;
  std::string m_lastFailure;
  std::unique_ptr<Database> m_database;
};

// The file the registry lives in: VITRASCOPE_REGISTRY when set, else
// $XDG_CONFIG_HOME/vitrascope/registry.sqlite, else the same below ~/.config.
std::string DefaultRegistryFile();

}  // namespace platform
