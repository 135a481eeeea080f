// The spool database, QVX_ROOT/spool.db: one SQLite connection per process, shared by the
// spooler's threads. Several processes use the file at once (WAL, busy timeout); every change is
// one transaction.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace qvx::spooler {

// One prepared statement; values are always bound, never spliced into the SQL text.
class Query {
 public:
  Query(sqlite3* db, const char* sql);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int index, std::u16string_view text);
  Query& Bind(int index, int64_t number);
  Query& BindBlob(int index, const std::vector<BYTE>& bytes);
  Query& BindNull(int index);

  // True while a row is there; false at the end or on failure (see ok()).
  bool Next();
  // Runs a statement that returns no rows.
  bool Run();
  bool ok() const { return ok_; }

  std::u16string Text(int column) const;
  int64_t Number(int column) const;
  std::vector<BYTE> Blob(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

// Runs `body(sqlite3*)` with the process's connection held; for writes inside one immediate
// transaction that commits when `body` returns ERROR_SUCCESS and rolls back otherwise. The result
// is body's, or an error code when the database cannot be used. Never call back into the spooler's
// public functions from `body`.
DWORD ReadSpool(const std::function<DWORD(sqlite3*)>& body);
DWORD WriteSpool(const std::function<DWORD(sqlite3*)>& body);
// A write whose commit is synced with the next synced one instead of on its own: for a record that
// must survive a crash of the process (the system keeps what was written) but not a power cut
// before the next synced commit, such as a job that is not reported spooled yet.
DWORD WriteSpoolSyncedLater(const std::function<DWORD(sqlite3*)>& body);

}  // namespace qvx::spooler

namespace qvx::spooler {

// QVX_ROOT/spool: the bytes of jobs the port has not taken yet. Created (0700) on first use.
std::filesystem::path SpoolFolder();
// QVX_ROOT/drivers: each installed driver's files, in a folder named after the driver.
std::filesystem::path DriversFolder();

}  // namespace qvx::spooler
