// The registry store over SQLite. The file uses the rollback journal with
// synchronous=FULL, so every change is atomic and on disk when the call
// returns; writers take the lock up front (BEGIN IMMEDIATE) and wait up to the
// busy timeout for each other, so concurrent processes never lose a change.
// A lock held longer than that is waited out once: the saver must start at
// once, with the defaults, rather than wait for every call in turn. A save
// is one transaction of its own, begun by BeginSave, that the calls inside
// it join.
#include "platform/linux/RegistryStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "platform/linux/Folders.h"
#include "platform/linux/ProgramName.h"

namespace platform {
namespace {

// Marks the file as ours, so that a database of another program is refused.
constexpr int kApplicationId = 0x56545253;  // "VTRS"
constexpr int kSchemaVersion = 1;

const char kSchema[] =
    "CREATE TABLE registry_keys ("
    "  id INTEGER PRIMARY KEY,"
    "  root INTEGER NOT NULL,"
    "  path TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE (root, path));"
    "CREATE TABLE registry_values ("
    "  key_id INTEGER NOT NULL REFERENCES registry_keys (id),"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key_id, name));";

// One line per distinct problem and process: a settings load makes several
// calls that all fail the same way.
void Report(const std::string& line) {
  static std::set<std::string> reported;
  if (!reported.insert(line).second) return;
  std::fprintf(stderr, "%s: %s\n", ProgramName(), line.c_str());
}

LSTATUS StatusFor(int sqliteCode, bool writing) {
  switch (sqliteCode & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
      return ERROR_ACCESS_DENIED;
    default:
      return writing ? ERROR_WRITE_FAULT : ERROR_READ_FAULT;
  }
}

sqlite3_int64 RootValue(HKEY root) {
  return static_cast<sqlite3_int64>(reinterpret_cast<uintptr_t>(root));
}

// Why `file` cannot be opened for writing. SQLite's own errno comes from its
// last try, a read-only open, which hides a missing write permission.
int OpenError(const std::string& file, int sqliteErrno) {
  if (access(file.c_str(), F_OK) == 0) {
    return access(file.c_str(), R_OK | W_OK) == 0 ? sqliteErrno : errno;
  }
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  return access(folder.c_str(), W_OK | X_OK) == 0 ? sqliteErrno : errno;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    m_code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
  }
  ~Statement() { sqlite3_finalize(m_statement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, sqlite3_int64 value) {
    if (Ok()) m_code = sqlite3_bind_int64(m_statement, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    if (Ok()) {
      m_code = sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
    }
    return *this;
  }
  Statement& BindBlob(int index, const BYTE* data, DWORD size) {
    if (!Ok()) return *this;
    // A zero-length blob must not become NULL.
    m_code = size == 0 ? sqlite3_bind_zeroblob(m_statement, index, 0)
                       : sqlite3_bind_blob(m_statement, index, data, static_cast<int>(size),
                                           SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is there; false at the end or on failure (see Code()).
  bool Step() {
    if (!Ok()) return false;
    const int code = sqlite3_step(m_statement);
    m_code = code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
    return code == SQLITE_ROW;
  }
  sqlite3_int64 Integer(int column) { return sqlite3_column_int64(m_statement, column); }
  std::vector<BYTE> Blob(int column) {
    const BYTE* bytes = static_cast<const BYTE*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes == nullptr ? std::vector<BYTE>{} : std::vector<BYTE>(bytes, bytes + size);
  }
  bool Ok() const { return m_code == SQLITE_OK; }
  int Code() const { return m_code; }

 private:
  sqlite3_stmt* m_statement = nullptr;
  int m_code = SQLITE_OK;
};

}  // namespace

class RegistryStore::Database {
 public:
  Database(sqlite3* db, RegistryStore* store) : m_db(db), m_file(store->m_file), m_store(store) {
    sqlite3_busy_handler(m_db, &Database::StillBusy, this);
  }
  ~Database() { sqlite3_close(m_db); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return m_db; }

  // How long each statement from now on waits for another process's lock.
  void WaitForLocks(int milliseconds) { m_wait = std::chrono::milliseconds(milliseconds); }

  // Reports the failure of the last statement and gives its error code.
  // Inside a save every failure is a write's, and a lock it gave up on
  // says nothing about how long the reads should wait.
  LSTATUS Fail(int code, bool writing) {
    writing = writing || m_store->m_saving;
    if ((code & 0xff) == SQLITE_BUSY && !m_store->m_saving) m_store->m_busyGivenUp = true;
    std::string reason = sqlite3_errstr(code);
    // The connection's own message has more to say, while it is about this failure.
    const char* detail = sqlite3_errmsg(m_db);
    if (sqlite3_extended_errcode(m_db) == code && detail != nullptr && reason != detail) {
      reason += std::string(" (") + detail + ")";
    }
    return m_store->Refuse(StatusFor(code, writing),
                           std::string(writing ? "cannot write" : "cannot read") +
                               " the registry store \"" + m_file + "\": " + reason);
  }

  // Runs a statement that returns no rows.
  int Execute(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

  // Makes sure the file holds our tables, creating them in a new, empty file.
  LSTATUS PrepareSchema() {
    int applicationId = 0;
    int version = 0;
    int tables = 0;
    int code = ReadHeader(&applicationId, &version, &tables);
    if (code != SQLITE_OK) return Fail(code, false);
    if (IsEmpty(applicationId, version, tables)) {
      code = CreateSchema(&applicationId, &version);
      if (code != SQLITE_OK) return Fail(code, true);
    }
    if (applicationId != kApplicationId) {
      return m_store->Refuse(ERROR_ACCESS_DENIED, "\"" + m_file +
                                                      "\" is a database of another program, not "
                                                      "a registry store; it is left untouched");
    }
    if (version != kSchemaVersion) {
      return m_store->Refuse(ERROR_ACCESS_DENIED, "the registry store \"" + m_file +
                                                      "\" has an unknown layout (version " +
                                                      std::to_string(version) +
                                                      "); it is left untouched");
    }
    return ERROR_SUCCESS;
  }

 private:
  // Only a file that holds nothing at all becomes ours: any table, any
  // version or any application id says another program has it.
  static bool IsEmpty(int applicationId, int version, int tables) {
    return applicationId == 0 && version == 0 && tables == 0;
  }

  // One statement, so that the three come from the same state of the file
  // even while another process creates the tables.
  int ReadHeader(int* applicationId, int* version, int* tables) {
    Statement header(m_db,
                     "SELECT (SELECT application_id FROM pragma_application_id), "
                     "(SELECT user_version FROM pragma_user_version), "
                     "(SELECT count(*) FROM sqlite_master)");
    if (header.Step()) {
      *applicationId = static_cast<int>(header.Integer(0));
      *version = static_cast<int>(header.Integer(1));
      *tables = static_cast<int>(header.Integer(2));
    }
    return header.Code();
  }

  // Another process may create the tables at the same moment: the check is
  // repeated under the write lock.
  int CreateSchema(int* applicationId, int* version) {
    int code = Execute("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return code;
    int tables = 0;
    code = ReadHeader(applicationId, version, &tables);
    if (code == SQLITE_OK && IsEmpty(*applicationId, *version, tables)) {
      code = Execute(kSchema);
      if (code == SQLITE_OK) {
        code = Execute(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
      }
      if (code == SQLITE_OK) {
        code = Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
      }
      *applicationId = kApplicationId;
      *version = kSchemaVersion;
    }
    if (code == SQLITE_OK) code = Execute("COMMIT");
    if (code != SQLITE_OK) Execute("ROLLBACK");
    return code;
  }

  // SQLite's own timeout sleeps up to 100 ms between tries and misses the
  // short gaps between other processes' transactions; this one looks every
  // millisecond until the wait is over.
  static int StillBusy(void* self, int tries) {
    Database& database = *static_cast<Database*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) database.m_waitingSince = now;
    if (now - database.m_waitingSince >= database.m_wait) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }

  sqlite3* m_db;
  std::string m_file;
  RegistryStore* m_store;
  std::chrono::milliseconds m_wait{0};
  std::chrono::steady_clock::time_point m_waitingSince;
};

namespace {

bool InTransaction(sqlite3* db) { return sqlite3_get_autocommit(db) == 0; }

// A write transaction that holds the write lock from its start, so that two
// writers wait for each other instead of failing on a lock upgrade. Inside a
// save's transaction it is that one: the save commits or drops the change.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db) : m_db(db), m_own(!InTransaction(db)) {
    if (m_own) m_code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  ~WriteTransaction() {
    if (m_own && m_code == SQLITE_OK && !m_committed) {
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  int BeginCode() const { return m_code; }
  int Commit() {
    if (!m_own) return SQLITE_OK;
    const int code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    m_committed = code == SQLITE_OK;
    return code;
  }

 private:
  sqlite3* m_db;
  bool m_own;
  int m_code = SQLITE_OK;
  bool m_committed = false;
};

// "A\B\C" -> "A", "A\B", "A\B\C".
std::vector<std::string> PathLevels(const std::string& path) {
  std::vector<std::string> levels;
  for (size_t slash = path.find('\\'); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    levels.push_back(path.substr(0, slash));
  }
  levels.push_back(path);
  return levels;
}

}  // namespace

RegistryStore::RegistryStore(std::string file, int busyTimeoutMs, int saveBusyTimeoutMs)
    : m_file(std::move(file)),
      m_busyTimeoutMs(busyTimeoutMs),
      m_saveBusyTimeoutMs(saveBusyTimeoutMs) {}

RegistryStore::~RegistryStore() = default;

LSTATUS RegistryStore::Open(Database** database, Wait wait) {
  // A save that failed is over for the file; its failure stays the last.
  if (m_saving && m_saveStatus != ERROR_SUCCESS) return m_saveStatus;
  int waitMs = m_busyGivenUp ? 0 : m_busyTimeoutMs;
  if (wait == Wait::kSave || m_saving) waitMs = m_saveBusyTimeoutMs;
  m_lastFailure.clear();
  if (m_database == nullptr) {
    std::string folder;
    if (!MakeFolders(FolderOf(m_file), &folder)) {
      return Refuse(ERROR_ACCESS_DENIED, "cannot create the folder \"" + folder +
                                             "\" of the registry store \"" + m_file +
                                             "\": " + std::strerror(errno));
    }
    sqlite3* db = nullptr;
    const int code =
        sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
      const int systemError = OpenError(m_file, db != nullptr ? sqlite3_system_errno(db) : 0);
      std::string reason = sqlite3_errstr(code);
      if (systemError != 0) reason += std::string(" (") + std::strerror(systemError) + ")";
      sqlite3_close(db);
      return Refuse(StatusFor(code, false),
                    "cannot open the registry store \"" + m_file + "\": " + reason);
    }
    auto opened = std::make_unique<Database>(db, this);
    sqlite3_extended_result_codes(db, 1);
    opened->WaitForLocks(waitMs);
    // Reads the schema already, so a locked store fails here, after one wait.
    if (const int pragma = opened->Execute("PRAGMA synchronous = FULL"); pragma != SQLITE_OK) {
      return opened->Fail(pragma, false);
    }
    const LSTATUS status = opened->PrepareSchema();
    if (status != ERROR_SUCCESS) return status;
    m_database = std::move(opened);
  } else {
    m_database->WaitForLocks(waitMs);
  }
  *database = m_database.get();
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::Refuse(LSTATUS status, const std::string& why) {
  if (m_saving && m_saveStatus == ERROR_SUCCESS) m_saveStatus = status;
  m_lastFailure = why;
  Report(why);
  return status;
}

LSTATUS RegistryStore::FindKey(const KeyAddress& key) {
  Database* database = nullptr;
  if (const LSTATUS status = Open(&database, Wait::kOnce); status != ERROR_SUCCESS) return status;
  if (key.path.empty()) return ERROR_SUCCESS;
  Statement find(database->Handle(), "SELECT 1 FROM registry_keys WHERE root = ?1 AND path = ?2");
  const bool found = find.Bind(1, RootValue(key.root)).Bind(2, key.path).Step();
  if (!find.Ok()) return database->Fail(find.Code(), false);
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegistryStore::CreateKey(const KeyAddress& key) {
  Database* database = nullptr;
  if (const LSTATUS status = Open(&database, Wait::kOnce); status != ERROR_SUCCESS) return status;
  if (key.path.empty()) return ERROR_SUCCESS;
  WriteTransaction transaction(database->Handle());
  if (transaction.BeginCode() != SQLITE_OK) return database->Fail(transaction.BeginCode(), true);
  for (const std::string& level : PathLevels(key.path)) {
    Statement insert(database->Handle(),
                     "INSERT INTO registry_keys (root, path) VALUES (?1, ?2) "
                     "ON CONFLICT DO NOTHING");
    insert.Bind(1, RootValue(key.root)).Bind(2, level).Step();
    if (!insert.Ok()) return database->Fail(insert.Code(), true);
  }
  if (const int code = transaction.Commit(); code != SQLITE_OK) return database->Fail(code, true);
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::ReadValue(const KeyAddress& key, const std::string& name, DWORD* type,
                                 std::vector<BYTE>* data) {
  Database* database = nullptr;
  if (const LSTATUS status = Open(&database, Wait::kOnce); status != ERROR_SUCCESS) return status;
  Statement read(database->Handle(),
                 "SELECT v.type, v.data FROM registry_values AS v "
                 "JOIN registry_keys AS k ON k.id = v.key_id "
                 "WHERE k.root = ?1 AND k.path = ?2 AND v.name = ?3");
  const bool found = read.Bind(1, RootValue(key.root)).Bind(2, key.path).Bind(3, name).Step();
  if (!read.Ok()) return database->Fail(read.Code(), false);
  if (!found) return ERROR_FILE_NOT_FOUND;
  *type = static_cast<DWORD>(read.Integer(0));
  *data = read.Blob(1);
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::WriteValue(const KeyAddress& key, const std::string& name, DWORD type,
                                  const BYTE* data, DWORD size) {
  Database* database = nullptr;
  if (const LSTATUS status = Open(&database, Wait::kSave); status != ERROR_SUCCESS) {
    return status;
  }
  sqlite3* db = database->Handle();
  WriteTransaction transaction(db);
  if (transaction.BeginCode() != SQLITE_OK) return database->Fail(transaction.BeginCode(), true);
  if (key.path.empty()) {
    // A root's own values hang on a row made the first time one is written.
    Statement insert(db,
                     "INSERT INTO registry_keys (root, path) VALUES (?1, '') "
                     "ON CONFLICT DO NOTHING");
    insert.Bind(1, RootValue(key.root)).Step();
    if (!insert.Ok()) return database->Fail(insert.Code(), true);
  }
  Statement find(db, "SELECT id FROM registry_keys WHERE root = ?1 AND path = ?2");
  const bool found = find.Bind(1, RootValue(key.root)).Bind(2, key.path).Step();
  if (!find.Ok()) return database->Fail(find.Code(), true);
  if (!found) return ERROR_FILE_NOT_FOUND;
  Statement upsert(db,
                   "INSERT INTO registry_values (key_id, name, type, data) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (key_id, name) DO UPDATE SET type = excluded.type, "
                   "data = excluded.data");
  upsert.Bind(1, find.Integer(0)).Bind(2, name).Bind(3, type).BindBlob(4, data, size).Step();
  if (!upsert.Ok()) return database->Fail(upsert.Code(), true);
  if (const int code = transaction.Commit(); code != SQLITE_OK) return database->Fail(code, true);
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::BeginSave() {
  EndSave(false);
  m_saving = true;
  m_saveStatus = ERROR_SUCCESS;
  Database* database = nullptr;
  LSTATUS status = Open(&database, Wait::kSave);
  if (status == ERROR_SUCCESS) {
    if (const int code = database->Execute("BEGIN IMMEDIATE"); code != SQLITE_OK) {
      status = database->Fail(code, true);
    }
  }
  // A save that could not begin is not open: there is nothing to end.
  if (status != ERROR_SUCCESS) m_saving = false;
  return status;
}

LSTATUS RegistryStore::EndSave(bool keep) {
  if (!m_saving) return ERROR_SUCCESS;
  LSTATUS status = m_saveStatus;
  if (m_database != nullptr && InTransaction(m_database->Handle())) {
    if (keep && status == ERROR_SUCCESS) {
      // Other processes' readers may hold the file a moment longer.
      m_database->WaitForLocks(m_saveBusyTimeoutMs);
      if (const int code = m_database->Execute("COMMIT"); code != SQLITE_OK) {
        status = m_database->Fail(code, true);
      }
    }
    if (InTransaction(m_database->Handle())) m_database->Execute("ROLLBACK");
  }
  m_saving = false;
  return status;
}

std::string DefaultRegistryFile() {
  if (const char* file = std::getenv("VITRASCOPE_REGISTRY"); file != nullptr && *file != '\0') {
    return file;
  }
  std::string config;
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    config = xdg;
  } else {
    config = HomeDirectory() + "/.config";
  }
  return config + "/vitrascope/registry.sqlite";
}

}  // namespace platform
