// One hive: a tree of keys with their values, kept in one SQLite database file. Several processes
// use one file at once; every write is one transaction, so a reader never sees half of it and a
// process killed mid-write leaves every earlier write intact.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qvx::registry {

using KeyId = int64_t;
inline constexpr KeyId kRootKey = 1;

struct ValueEntry {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct SubkeyEntry {
  std::u16string name;
  int64_t writeTime = 0;  // 100 ns units since 1601, as FILETIME counts
};

// Changes whenever the hive's data changes, by this process or another.
struct HiveStamp {
  int64_t dataVersion = -1;
  uint64_t ownWrites = 0;
  bool operator==(const HiveStamp&) const = default;
};

enum class DeleteRule { IfNoSubkeys, IfEmpty, WithSubkeys };

// Every member returns a platform result code and expects Lock() to be held by the caller.
class Hive {
 public:
  explicit Hive(std::filesystem::path file);
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  // Serialises this process's threads on the hive's connection.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

  LONG Stamp(HiveStamp* stamp);
  // How many changes this process has made to the hive; no database access.
  uint64_t OwnWrites() const { return ownWrites_; }
  LONG KeyExists(KeyId key, bool* exists);
  // ERROR_FILE_NOT_FOUND when some key of the path is missing.
  LONG FindPath(KeyId base, const std::vector<std::u16string>& path, KeyId* key);
  // Creates what is missing of the path; `created` tells whether its last key is new.
  LONG CreatePath(KeyId base, const std::vector<std::u16string>& path, KeyId* key, bool* created);
  // In creation order.
  LONG ListSubkeys(KeyId key, std::vector<SubkeyEntry>* subkeys);
  // In the order the values were first written.
  LONG ListValues(KeyId key, std::vector<ValueEntry>* values);
  LONG FindValue(KeyId key, std::u16string_view name, ValueEntry* value);
  LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
  LONG DeleteValue(KeyId key, std::u16string_view name);
  LONG DeleteKey(KeyId key, DeleteRule rule);
  LONG WriteTime(KeyId key, int64_t* time);

 private:
  class Statement;
  LONG Connect();
  LONG OpenDatabase();
  void Abandon();
  sqlite3_stmt* Prepare(const char* sql);
  // Runs `body` in a write transaction, again while another process holds the hive.
  template <class Body>
  LONG Write(Body body);
  // Runs `body`, again while another process holds the hive.
  template <class Body>
  LONG Read(Body body);
  // The code for the connection's last failure: again later when the hive was busy.
  LONG Failed(LONG otherwise) const;
  LONG CheckKey(KeyId key, bool* exists);
  // ERROR_KEY_DELETED when the key is gone.
  LONG RequireKey(KeyId key);
  LONG Touch(KeyId key);
  LONG FindSubkey(KeyId parent, std::u16string_view name, KeyId* child);

  std::filesystem::path file_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  pid_t owner_ = 0;
  std::map<const char*, sqlite3_stmt*> statements_;
  uint64_t ownWrites_ = 0;
};

}  // namespace qvx::registry
