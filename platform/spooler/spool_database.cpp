#include "spooler/spool_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "base/errno_error.h"
#include "base/state_root.h"
#include "winerror.h"

namespace qvx::spooler {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kCheckpointPages = 64;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS drivers(
  folded TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  environment TEXT NOT NULL,
  config_file TEXT NOT NULL,
  driver_path TEXT NOT NULL,
  data_file TEXT NOT NULL,
  help_file TEXT NOT NULL,
  dependent_files BLOB NOT NULL,
  monitor TEXT NOT NULL,
  default_datatype TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS printers(
  folded TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  driver TEXT NOT NULL,
  port TEXT NOT NULL,
  print_processor TEXT NOT NULL,
  datatype TEXT NOT NULL,
  attributes INTEGER NOT NULL,
  devmode BLOB);
CREATE TABLE IF NOT EXISTS preferences(
  printer TEXT NOT NULL,
  user TEXT NOT NULL,
  devmode BLOB NOT NULL,
  PRIMARY KEY(printer, user));
CREATE TABLE IF NOT EXISTS print_processors(
  folded TEXT NOT NULL,
  name TEXT NOT NULL,
  environment TEXT NOT NULL,
  path TEXT NOT NULL,
  PRIMARY KEY(folded, environment));
CREATE TABLE IF NOT EXISTS jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  printer TEXT NOT NULL,
  document TEXT NOT NULL,
  owner TEXT NOT NULL,
  output_file TEXT NOT NULL,
  state INTEGER NOT NULL,
  bytes INTEGER NOT NULL,
  pages INTEGER NOT NULL,
  submitted INTEGER NOT NULL,
  error TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS jobs_by_printer ON jobs(printer, id);
CREATE INDEX IF NOT EXISTS jobs_by_state ON jobs(state, id);
CREATE INDEX IF NOT EXISTS jobs_by_printer_state ON jobs(printer, state);
PRAGMA user_version = 3;
)sql";

constexpr int kSchemaVersion = 3;

int SchemaVersion(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    version = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  return version;
}

// Brings the schema up to date. A database that already has it is only read, so that commands
// that only look never take the write lock or sync the file.
bool EnsureSchema(sqlite3* db) {
  if (SchemaVersion(db) == kSchemaVersion) return true;
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

class Connection {
 public:
  ~Connection() {
    if (db_ != nullptr && owner_ == getpid()) Drop();
  }

  // Closes this process's connection; the next use opens it again.
  void Drop() {
    for (auto& [sql, statement] : idle_) sqlite3_finalize(statement);
    idle_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  // The connection for this process: one inherited across fork belongs to the parent and is left
  // alone (closing it would drop the parent's locks), and so are its statements.
  sqlite3* Get() {
    if (db_ != nullptr && owner_ == getpid()) return db_;
    db_ = nullptr;
    idle_.clear();
    db_ = Open();
    owner_ = getpid();
    return db_;
  }

  // A prepared statement for `sql` on this connection, reused from an earlier query when one is
  // idle; nullptr for another database or when it cannot be prepared.
  sqlite3_stmt* Take(sqlite3* db, const char* sql) {
    if (db != db_) return nullptr;
    if (const auto idle = idle_.find(sql); idle != idle_.end()) {
      sqlite3_stmt* statement = idle->second;
      idle_.erase(idle);
      return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      return nullptr;
    }
    return statement;
  }

  // Keeps a finished statement for the next query of the same text; a second one is dropped.
  void Give(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (sqlite3_db_handle(statement) != db_ || !idle_.emplace(sqlite3_sql(statement), statement).second)
      sqlite3_finalize(statement);
  }

  std::mutex mutex;

  // Why the database could not be opened: a read-only or foreign state folder says so.
  DWORD OpenError() const { return openError_ == ERROR_SUCCESS ? DWORD(ERROR_CANTOPEN) : openError_; }

 private:
  sqlite3* Open() {
    openError_ = ERROR_SUCCESS;
    // The installed drivers' folders are the user's alone, however they were left.
    DriversFolder();
    const std::filesystem::path file = base::StateRoot() / "spool.db";
    // Created here so that the file is the owner's alone from the start; SQLite gives its -wal and
    // -shm files the database file's mode.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      openError_ = base::ErrorFromErrno(errno);
      return nullptr;
    }
    ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Synced commits are durable in the log, so it is left for a later writer to fold into the
    // database instead of being folded in, with two more syncs, by every process on exit. Writers
    // fold it in once it holds kCheckpointPages pages, which keeps what each process reads of it
    // on opening small; the file is emptied then (size limit 0) and stays.
    int persist = 1;
    sqlite3_file_control(db, nullptr, SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db, kCheckpointPages);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA journal_size_limit=0;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !EnsureSchema(db)) {
      sqlite3_close(db);
      return nullptr;
    }
    return db;
  }

  sqlite3* db_ = nullptr;
  pid_t owner_ = 0;
  DWORD openError_ = ERROR_SUCCESS;
  std::unordered_map<std::string, sqlite3_stmt*> idle_;  // by SQL text
};

Connection& TheConnection() {
  static Connection connection;
  return connection;
}

std::filesystem::path Folder(const char* name) {
  const std::filesystem::path folder = base::StateRoot() / name;
  base::MakePrivateFolder(folder);
  return folder;
}

}  // namespace

// Queries run with the connection's mutex held (ReadSpool, WriteSpool), which also guards its
// statements.
Query::Query(sqlite3* db, const char* sql) {
  statement_ = TheConnection().Take(db, sql);
  if (statement_ == nullptr && sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
  ok_ = statement_ != nullptr;
}

Query::~Query() {
  if (statement_ != nullptr) TheConnection().Give(statement_);
}

Query& Query::Bind(int index, std::u16string_view text) {
  if (ok_)
    ok_ = sqlite3_bind_text16(statement_, index, text.data(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT) ==
          SQLITE_OK;
  return *this;
}

Query& Query::Bind(int index, int64_t number) {
  if (ok_) ok_ = sqlite3_bind_int64(statement_, index, number) == SQLITE_OK;
  return *this;
}

Query& Query::BindBlob(int index, const std::vector<BYTE>& bytes) {
  if (ok_)
    ok_ = (bytes.empty() ? sqlite3_bind_zeroblob(statement_, index, 0)
                         : sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT)) ==
          SQLITE_OK;
  return *this;
}

Query& Query::BindNull(int index) {
  if (ok_) ok_ = sqlite3_bind_null(statement_, index) == SQLITE_OK;
  return *this;
}

bool Query::Next() {
  if (!ok_) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  ok_ = rc == SQLITE_DONE;
  return false;
}

bool Query::Run() {
  Next();
  return ok_;
}

std::u16string Query::Text(int column) const {
  const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
  const int bytes = sqlite3_column_bytes16(statement_, column);
  return units == nullptr ? std::u16string() : std::u16string(units, size_t(bytes) / sizeof(char16_t));
}

int64_t Query::Number(int column) const { return sqlite3_column_int64(statement_, column); }

std::vector<BYTE> Query::Blob(int column) const {
  const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
  return bytes == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(bytes, bytes + sqlite3_column_bytes(statement_, column));
}

bool Query::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

DWORD ReadSpool(const std::function<DWORD(sqlite3*)>& body) {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  sqlite3* db = connection.Get();
  if (db == nullptr) return connection.OpenError();
  return body(db);
}

namespace {

// Why a write failed, as its caller can tell the person: a full disk by its name.
DWORD WriteFailure(sqlite3* db) {
  return (sqlite3_errcode(db) & 0xff) == SQLITE_FULL ? DWORD(ERROR_DISK_FULL) : DWORD(ERROR_CANTWRITE);
}

DWORD Write(const std::function<DWORD(sqlite3*)>& body, bool syncNow) {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  sqlite3* db = connection.Get();
  if (db == nullptr) return connection.OpenError();
  if (!syncNow && sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return ERROR_CANTWRITE;
  DWORD result = ERROR_CANTWRITE;
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    result = body(db);
    if (result != ERROR_SUCCESS || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      // Read before the rollback, which answers for itself.
      if (result == ERROR_SUCCESS || result == ERROR_CANTWRITE) result = WriteFailure(db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  // Every other write is synced when it commits.
  if (!syncNow && sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // A connection that cannot go back to synced commits is not used again.
    connection.Drop();
    if (result == ERROR_SUCCESS) result = ERROR_CANTWRITE;
  }
  return result;
}

}  // namespace

DWORD WriteSpool(const std::function<DWORD(sqlite3*)>& body) { return Write(body, true); }
DWORD WriteSpoolSyncedLater(const std::function<DWORD(sqlite3*)>& body) { return Write(body, false); }

std::filesystem::path SpoolFolder() { return Folder("spool"); }
std::filesystem::path DriversFolder() {
  const std::filesystem::path folder = Folder("drivers");
  std::error_code ec;
  for (const auto& driver : std::filesystem::directory_iterator(folder, ec))
    if (driver.is_directory(ec)) base::MakePrivateFolder(driver.path());
  return folder;
}
std::filesystem::path LocksFolder() { return Folder("locks"); }

}  // namespace qvx::spooler
