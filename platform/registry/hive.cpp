/*
 * Keeps a registry hive in an SQLite database and turns SQLite outcomes into platform result
 * codes. Operations on keys and values hand a lambda to Read or Write, which connect on demand,
 * run it and repeat it while the hive is busy; Write also wraps it in a transaction. The lambdas
 * work through Statement objects, which borrow prepared statements from a cache tied to the
 * connection. Changes to a key's values or direct subkeys end in Touch, so the key's write time
 * moves in the same transaction. The connection has no mutex of its own, so callers hold Lock()
 * across each call.
 */
#include "registry/hive.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "registry/name_folding.h"
#include "winreg.h"

namespace qvx::registry {

namespace {

// Never leaves this file: another process holds the hive, so the operation is tried again.
constexpr LONG kBusy = -1;
// The two waits multiply: SQLite itself waits up to 2000 ms for a lock before reporting busy, and
// the operation is then tried up to 10 times, so a write that never gets the lock fails after
// roughly 20 seconds.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kAttempts = 10;

// The mask reduces an extended code to its primary one: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
// SQLITE_BUSY, and is retried like it. `otherwise` lets the caller say whether a remaining failure
// counts as reading, writing or opening.
LONG FromSqlite(int rc, LONG otherwise) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    default:
      return otherwise;
  }
}

// Counts 100 ns units, hence the division of nanoseconds by 100: one second after the Unix epoch
// gives 116444736010000000.
int64_t NowAsFileTime() {
  constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochAsFileTime + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

// The database keeps one row per key (the hive's root is row 1) and one per value. Names are kept as
// written and, for lookups, folded; both as UTF-16 blobs so every name round-trips unchanged. Key
// ids are never reused, so a handle on a deleted key cannot reach a later key of the same name.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id),
  name BLOB NOT NULL,
  folded BLOB NOT NULL,
  written INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded);
CREATE INDEX IF NOT EXISTS keys_in_order ON keys(parent, id);
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id),
  name BLOB NOT NULL,
  folded BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, folded);
CREATE INDEX IF NOT EXISTS vals_in_order ON vals(key, id);
PRAGMA user_version = 1;
)sql";

// SQLite returns a null pointer for an empty blob, which is how the root's name and a key's
// unnamed value are stored, so null means an empty string here. The byte count is halved to get
// UTF-16 units.
std::u16string ColumnName(sqlite3_stmt* statement, int column) {
  const auto* units = static_cast<const char16_t*>(sqlite3_column_blob(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return units == nullptr ? std::u16string() : std::u16string(units, size_t(bytes) / sizeof(char16_t));
}

std::vector<BYTE> ColumnData(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement, column));
  return bytes == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(bytes, bytes + sqlite3_column_bytes(statement, column));
}

// An empty blob, not NULL, when there are no bytes.
int BindBlob(sqlite3_stmt* statement, int index, const void* bytes, size_t size) {
  if (size == 0) return sqlite3_bind_zeroblob(statement, index, 0);
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as a folded
  // name may end before the statement is stepped.
  return sqlite3_bind_blob64(statement, index, bytes, size, SQLITE_TRANSIENT);
}

int BindName(sqlite3_stmt* statement, int index, std::u16string_view name) {
  return BindBlob(statement, index, name.data(), name.size() * sizeof(char16_t));
}

}  // namespace

// A prepared statement of the connection, reset and unbound when the operation is done with it.
class Hive::Statement {
 public:
  Statement(Hive& hive, const char* sql) : statement_(hive.Prepare(sql)) {}
  // Without the reset, a SELECT left standing on a row would keep its read transaction open, and
  // later reads would go on seeing that old snapshot. The cached statement would also carry old
  // bindings into its next use.
  ~Statement() {
    if (statement_ != nullptr) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return sqlite3_step(statement_); }

 private:
  // Borrowed from the hive's cache, which finalizes it. Two live Statement objects for the same
  // cached SQL would share one cursor, so a nested use must have other SQL.
  sqlite3_stmt* statement_;
};

Hive::Hive(std::filesystem::path file) : file_(std::move(file)) {}

// Only the process that opened the connection closes it. Statements go first, because
// sqlite3_close refuses a connection that still has unfinalized ones.
Hive::~Hive() {
  if (db_ == nullptr || owner_ != getpid()) return;
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void Hive::Abandon() {
  // A connection inherited across fork belongs to the parent: closing it here would release the
  // parent's locks, so it is left alone and this process opens its own.
  statements_.clear();
  db_ = nullptr;
}

// The cache compares the pointer, not the text, so `sql` must stay at its address, unchanged, as
// long as the connection lives. String literals and static strings qualify; a temporary's c_str()
// could later match an entry made for different SQL.
sqlite3_stmt* Hive::Prepare(const char* sql) {
  if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) return nullptr;
  statements_.emplace(sql, statement);
  return statement;
}

LONG Hive::Failed(LONG otherwise) const { return FromSqlite(sqlite3_errcode(db_), otherwise); }

// The process id is compared on each call, so a forked child notices at its first operation that
// the connection is not its own.
LONG Hive::Connect() {
  if (db_ != nullptr && owner_ == getpid()) return ERROR_SUCCESS;
  if (db_ != nullptr) Abandon();
  return OpenDatabase();
}

LONG Hive::OpenDatabase() {
  // Created here rather than by SQLite so that the file is the owner's alone from the start; SQLite
  // gives its -wal and -shm files the database file's mode.
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // O_NOFOLLOW makes the open fail if the last path component is a symbolic link. O_CREAT makes
  // only the file, so its directory must exist already.
  if (fd < 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
  ::close(fd);

  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, which makes Lock() the only thing
  // that keeps threads apart.
  int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed as well;
    // closing null does nothing.
    sqlite3_close(db);
    return FromSqlite(rc, ERROR_CANTOPEN);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // The last connection to close folds the log into the hive and empties it (size limit 0); the
  // file stays, so the next process does not create it again.
  int persist = 1;
  sqlite3_file_control(db, nullptr, SQLITE_FCNTL_PERSIST_WAL, &persist);
  // WAL: readers never block the writer and a commit is one append. synchronous=FULL: each commit
  // is on disk when RegSetValueExW returns, so a saved setting survives a power cut too; registry
  // writes are rare, one sync each costs little.
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA journal_size_limit=0;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* version = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
    // A new database reports user_version 0, and the schema script sets it to 1 as its last step.
    const bool fresh = rc == SQLITE_OK && sqlite3_step(version) == SQLITE_ROW && sqlite3_column_int(version, 0) == 0;
    sqlite3_finalize(version);
    if (rc == SQLITE_OK && fresh) {
      // Two processes can both find the hive fresh. The second waits here until the first commits,
      // then runs the same script, where IF NOT EXISTS and INSERT OR IGNORE leave the existing
      // tables and root alone. Because the version is set in the same transaction, a hive marked 1
      // also has its root.
      rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_stmt* root = nullptr;
        rc = sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO keys(id, parent, name, folded, written) VALUES(1, NULL, x'', x'', ?)",
                                -1, &root, nullptr);
        if (rc == SQLITE_OK) {
          sqlite3_bind_int64(root, 1, NowAsFileTime());
          rc = sqlite3_step(root) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(root);
      }
      if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return FromSqlite(rc, ERROR_CANTOPEN);
  }
  // Members are set only once everything has succeeded; after a failure db_ stays null and the
  // next attempt opens the file anew.
  db_ = db;
  owner_ = getpid();
  return ERROR_SUCCESS;
}

// The body can run several times, so it has to start from fresh local state on each run.
// Connecting is part of the attempt, since opening the database can be busy too.
template <class Body>
LONG Hive::Read(Body body) {
  for (int attempt = 1;; ++attempt) {
    LONG result = Connect();
    if (result == ERROR_SUCCESS) result = body();
    if (result != kBusy) return result;
    if (attempt == kAttempts) return ERROR_CANTREAD;
    // The pause grows by 1 ms per attempt, from 1 ms after the first to 9 ms after the ninth. The
    // caller's Lock() stays held meanwhile, so this process's other threads wait as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
  }
}

// Commits only if the body returns ERROR_SUCCESS; any other result, including an ordinary one such
// as ERROR_FILE_NOT_FOUND, undoes all the body did. Results the body stores through pointers count
// only when the whole call succeeds, because the commit can still fail after them.
template <class Body>
LONG Hive::Write(Body body) {
  for (int attempt = 1;; ++attempt) {
    LONG result = Connect();
    if (result == ERROR_SUCCESS) {
      // IMMEDIATE takes the write lock before the body reads anything. What the body checks, such
      // as a key's existence, therefore still holds when it writes.
      result = FromSqlite(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), ERROR_CANTWRITE);
      if (result == ERROR_SUCCESS) {
        result = body();
        if (result == ERROR_SUCCESS)
          result = FromSqlite(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), ERROR_CANTWRITE);
        // Also needed after a failed COMMIT, which can leave the transaction open; the next BEGIN
        // would then fail.
        if (result != ERROR_SUCCESS) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    }
    // Counts committed transactions, even one that found nothing to change, such as CreatePath on
    // an existing path.
    if (result == ERROR_SUCCESS) ++ownWrites_;
    if (result != kBusy) return result;
    if (attempt == kAttempts) return ERROR_CANTWRITE;
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
  }
}

LONG Hive::Stamp(HiveStamp* stamp) {
  return Read([&]() -> LONG {
    Statement version(*this, "PRAGMA data_version");
    if (!version) return Failed(ERROR_CANTREAD);
    const int rc = version.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
    *stamp = HiveStamp{sqlite3_column_int64(version.get(), 0), ownWrites_};
    return ERROR_SUCCESS;
  });
}

LONG Hive::KeyExists(KeyId key, bool* exists) {
  return Read([&] { return CheckKey(key, exists); });
}

// Unlike KeyExists it has no retry loop, so it can run inside a Write body, where a busy result
// must reach the outer loop and restart the whole transaction.
LONG Hive::CheckKey(KeyId key, bool* exists) {
  Statement find(*this, "SELECT 1 FROM keys WHERE id = ?");
  if (!find) return Failed(ERROR_CANTREAD);
  sqlite3_bind_int64(find.get(), 1, key);
  const int rc = find.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTREAD);
  *exists = rc == SQLITE_ROW;
  return ERROR_SUCCESS;
}

LONG Hive::RequireKey(KeyId key) {
  bool exists = false;
  LONG result = CheckKey(key, &exists);
  return result == ERROR_SUCCESS && !exists ? ERROR_KEY_DELETED : result;
}

// Matches the folded name, so spellings that fold alike find the same key. The statement is reset
// on return, which lets callers use this in a loop.
LONG Hive::FindSubkey(KeyId parent, std::u16string_view name, KeyId* child) {
  Statement find(*this, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
  if (!find) return Failed(ERROR_CANTREAD);
  sqlite3_bind_int64(find.get(), 1, parent);
  BindName(find.get(), 2, FoldName(name));
  const int rc = find.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
  *child = sqlite3_column_int64(find.get(), 0);
  return ERROR_SUCCESS;
}

LONG Hive::FindPath(KeyId base, const std::vector<std::u16string>& path, KeyId* key) {
  return Read([&]() -> LONG {
    KeyId current = base;
    // `current` is passed by value as the parent and by address as the result, so each step's
    // child becomes the next parent. An empty path yields `base` itself.
    for (const std::u16string& name : path)
      if (LONG result = FindSubkey(current, name, &current); result != ERROR_SUCCESS) return result;
    *key = current;
    return ERROR_SUCCESS;
  });
}

// Succeeds even if no row has this id, so callers check the key themselves beforehand.
LONG Hive::Touch(KeyId key) {
  Statement touch(*this, "UPDATE keys SET written = ? WHERE id = ?");
  if (!touch) return Failed(ERROR_CANTWRITE);
  sqlite3_bind_int64(touch.get(), 1, NowAsFileTime());
  sqlite3_bind_int64(touch.get(), 2, key);
  return FromSqlite(touch.Step(), ERROR_CANTWRITE);
}

// Missing keys are made in one transaction, so a failure halfway leaves none of them behind. With
// path A, B and only A present, A is found, B is inserted under it and `created` becomes true; an
// empty path returns `base` with `created` false.
LONG Hive::CreatePath(KeyId base, const std::vector<std::u16string>& path, KeyId* key, bool* created) {
  return Write([&]() -> LONG {
    if (LONG result = RequireKey(base); result != ERROR_SUCCESS) return result;
    KeyId current = base;
    bool madeLast = false;
    for (const std::u16string& name : path) {
      KeyId child = 0;
      LONG result = FindSubkey(current, name, &child);
      // Overwritten for each name, so after the loop it speaks for the last one only.
      madeLast = result == ERROR_FILE_NOT_FOUND;
      if (madeLast) {
        Statement insert(*this, "INSERT INTO keys(parent, name, folded, written) VALUES(?, ?, ?, ?)");
        if (!insert) return Failed(ERROR_CANTWRITE);
        sqlite3_bind_int64(insert.get(), 1, current);
        BindName(insert.get(), 2, name);
        BindName(insert.get(), 3, FoldName(name));
        sqlite3_bind_int64(insert.get(), 4, NowAsFileTime());
        result = FromSqlite(insert.Step(), ERROR_CANTWRITE);
        if (result == ERROR_SUCCESS) child = sqlite3_last_insert_rowid(db_);
        // A new subkey counts as a change to its parent, so the parent's write time moves.
        if (result == ERROR_SUCCESS) result = Touch(current);
      }
      if (result != ERROR_SUCCESS) return result;
      current = child;
    }
    *key = current;
    *created = madeLast;
    return ERROR_SUCCESS;
  });
}

LONG Hive::ListSubkeys(KeyId key, std::vector<SubkeyEntry>* subkeys) {
  return Read([&]() -> LONG {
    Statement list(*this, "SELECT name, written FROM keys WHERE parent = ? ORDER BY id");
    if (!list) return Failed(ERROR_CANTREAD);
    sqlite3_bind_int64(list.get(), 1, key);
    // Collected locally and handed over at the end: a retry starts empty, and the caller's vector
    // is untouched on failure. A key that no longer exists gives an empty list, not an error.
    std::vector<SubkeyEntry> found;
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW)
      found.push_back(SubkeyEntry{ColumnName(list.get(), 0), sqlite3_column_int64(list.get(), 1)});
    if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTREAD);
    *subkeys = std::move(found);
    return ERROR_SUCCESS;
  });
}

// Ordering by id gives the order of first writing, because a new row gets an id above the highest
// present. With ids 1, 2 and 3, rewriting the first value keeps it first, while deleting and
// setting it again gives it id 4 and the last place.
LONG Hive::ListValues(KeyId key, std::vector<ValueEntry>* values) {
  return Read([&]() -> LONG {
    Statement list(*this, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
    if (!list) return Failed(ERROR_CANTREAD);
    sqlite3_bind_int64(list.get(), 1, key);
    std::vector<ValueEntry> found;
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW)
      found.push_back(ValueEntry{ColumnName(list.get(), 0), DWORD(sqlite3_column_int64(list.get(), 1)),
                                 ColumnData(list.get(), 2)});
    if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTREAD);
    *values = std::move(found);
    return ERROR_SUCCESS;
  });
}

// The returned name is the stored spelling, which can differ from the one asked for.
LONG Hive::FindValue(KeyId key, std::u16string_view name, ValueEntry* value) {
  return Read([&]() -> LONG {
    Statement find(*this, "SELECT name, type, data FROM vals WHERE key = ? AND folded = ?");
    if (!find) return Failed(ERROR_CANTREAD);
    sqlite3_bind_int64(find.get(), 1, key);
    BindName(find.get(), 2, FoldName(name));
    const int rc = find.Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
    *value = ValueEntry{ColumnName(find.get(), 0), DWORD(sqlite3_column_int64(find.get(), 1)), ColumnData(find.get(), 2)};
    return ERROR_SUCCESS;
  });
}

// The key is checked inside the transaction, so a value cannot be added to a key that another
// process has just deleted.
LONG Hive::SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
  return Write([&]() -> LONG {
    if (LONG result = RequireKey(key); result != ERROR_SUCCESS) return result;
    // A rewritten value keeps its row, so it keeps its place in the enumeration and its first spelling.
    Statement upsert(*this,
                     "INSERT INTO vals(key, name, folded, type, data) VALUES(?, ?, ?, ?, ?) "
                     "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (!upsert) return Failed(ERROR_CANTWRITE);
    sqlite3_bind_int64(upsert.get(), 1, key);
    BindName(upsert.get(), 2, name);
    BindName(upsert.get(), 3, FoldName(name));
    sqlite3_bind_int64(upsert.get(), 4, type);
    BindBlob(upsert.get(), 5, data, size);
    LONG result = FromSqlite(upsert.Step(), ERROR_CANTWRITE);
    return result == ERROR_SUCCESS ? Touch(key) : result;
  });
}

LONG Hive::DeleteValue(KeyId key, std::u16string_view name) {
  return Write([&]() -> LONG {
    if (LONG result = RequireKey(key); result != ERROR_SUCCESS) return result;
    Statement erase(*this, "DELETE FROM vals WHERE key = ? AND folded = ?");
    if (!erase) return Failed(ERROR_CANTWRITE);
    sqlite3_bind_int64(erase.get(), 1, key);
    BindName(erase.get(), 2, FoldName(name));
    LONG result = FromSqlite(erase.Step(), ERROR_CANTWRITE);
    // Must come before Touch, whose UPDATE would replace the count of changed rows.
    if (result == ERROR_SUCCESS && sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
    return result == ERROR_SUCCESS ? Touch(key) : result;
  });
}

// The rule decides what may stand in the way: IfNoSubkeys ignores values but refuses subkeys with
// ERROR_ACCESS_DENIED, IfEmpty refuses either with ERROR_KEY_HAS_CHILDREN, and WithSubkeys removes
// the whole subtree.
LONG Hive::DeleteKey(KeyId key, DeleteRule rule) {
  return Write([&]() -> LONG {
    Statement parentOf(*this, "SELECT parent FROM keys WHERE id = ?");
    Statement subkeys(*this, "SELECT EXISTS(SELECT 1 FROM keys WHERE parent = ?1)");
    Statement values(*this, "SELECT EXISTS(SELECT 1 FROM vals WHERE key = ?1)");
    if (!parentOf || !subkeys || !values) return Failed(ERROR_CANTWRITE);
    sqlite3_bind_int64(parentOf.get(), 1, key);
    int rc = parentOf.Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTWRITE);
    // Read before the deletion, which removes the row that names the parent.
    const KeyId parent = sqlite3_column_int64(parentOf.get(), 0);

    auto holds = [&](Statement& query, bool* any) -> LONG {
      sqlite3_bind_int64(query.get(), 1, key);
      const int step = query.Step();
      if (step != SQLITE_ROW) return FromSqlite(step, ERROR_CANTWRITE);
      *any = sqlite3_column_int(query.get(), 0) != 0;
      return ERROR_SUCCESS;
    };
    if (rule != DeleteRule::WithSubkeys) {
      bool hasSubkeys = false;
      if (LONG result = holds(subkeys, &hasSubkeys); result != ERROR_SUCCESS) return result;
      if (hasSubkeys) return rule == DeleteRule::IfEmpty ? ERROR_KEY_HAS_CHILDREN : ERROR_ACCESS_DENIED;
    }
    if (rule == DeleteRule::IfEmpty) {
      bool hasValues = false;
      if (LONG result = holds(values, &hasValues); result != ERROR_SUCCESS) return result;
      if (hasValues) return ERROR_KEY_HAS_CHILDREN;
    }

    // Walks down from the key through the parent links: for key 5 with child 8, whose own child is
    // 9, the tree is 5, 8, 9. For a key without subkeys it is the key alone, so one pair of
    // statements serves all rules.
    constexpr const char* kTree =
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
    // Static so that the text keeps its address, which Prepare uses as the cache key.
    static const std::string eraseValues = std::string(kTree) + "DELETE FROM vals WHERE key IN tree";
    static const std::string eraseKeys = std::string(kTree) + "DELETE FROM keys WHERE id IN tree";
    // Values must go first: the tree is computed from the key rows, so once those are gone the
    // values could no longer be found.
    for (const std::string* sql : {&eraseValues, &eraseKeys}) {
      Statement erase(*this, sql->c_str());
      if (!erase) return Failed(ERROR_CANTWRITE);
      sqlite3_bind_int64(erase.get(), 1, key);
      if (LONG result = FromSqlite(erase.Step(), ERROR_CANTWRITE); result != ERROR_SUCCESS) return result;
    }
    return Touch(parent);
  });
}

// A missing row is reported as ERROR_KEY_DELETED, because the caller names the key by id, not by
// name.
LONG Hive::WriteTime(KeyId key, int64_t* time) {
  return Read([&]() -> LONG {
    Statement find(*this, "SELECT written FROM keys WHERE id = ?");
    if (!find) return Failed(ERROR_CANTREAD);
    sqlite3_bind_int64(find.get(), 1, key);
    const int rc = find.Step();
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
    *time = sqlite3_column_int64(find.get(), 0);
    return ERROR_SUCCESS;
  });
}

}  // namespace qvx::registry
