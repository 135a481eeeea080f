// The hive files: owner-only, shared by processes writing at once, intact after a writer is killed.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/state_root.h"
#include "registry_fixture.h"

using Storage = RegistryTest;

namespace {

// Tests that hold one hive against several processes at once. Two of them fork children into
// SaveLoop, which names values with Numbered and fills them with Record(seed), so the parent can
// work out every expected value from its number alone. A child cannot report a gtest failure to
// the parent, so it ends with _exit and a status, which the parent collects with waitpid before
// the final checks. Handles opened before a fork are read again afterwards, to show that the other
// process's writes reach them.
std::u16string Numbered(const char16_t* prefix, unsigned number) {
  const std::string digits = std::to_string(number);
  return prefix + std::u16string(digits.begin(), digits.end());
}

// In a child: writes `count` records named prefix0, prefix1, ... below HKCU\path; exit status 0 when
// every write succeeded. After each write, reports its number on `progress` when that is open.
[[noreturn]] void SaveLoop(const std::u16string& path, const char16_t* prefix, unsigned seedBase, unsigned count,
                           int progress) {
  HKEY key = nullptr;
  // The exit status tells the failures apart: 2 for the key, 3 for a value, 4 for a report. _exit,
  // unlike exit or a return, keeps the child from running the test runner's exit handlers or the
  // rest of its tests.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    _exit(2);
  for (unsigned i = 0; i < count; ++i) {
    const std::vector<BYTE> record = Record(seedBase + i);
    if (RegSetValueExW(key, Numbered(prefix, i).c_str(), 0, REG_BINARY, record.data(), DWORD(record.size())) !=
        ERROR_SUCCESS)
      _exit(3);
    // The number goes out after the value's write has succeeded, so each number read from the pipe
    // vouches for a saved value.
    if (progress >= 0 && write(progress, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

}  // namespace

TEST_F(Storage, HiveFilesAndTheirFolderAreTheOwnersAlone) {
  SetDword(Create(u"Software"), u"v", 1);
  const std::filesystem::path folder = qvx::base::StateRoot() / "registry";
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
    ++files;
  }
  // Over an empty folder the loop above would pass without checking anything.
  EXPECT_GE(files, 1);
}

TEST_F(Storage, ProcessesSavingIntoOneHiveAtOnceLoseNothing) {
  const std::u16string path = u"Software\\Quorvex\\PSPlugIn\\Driver\\Watermarks";
  HKEY key = Create(path, KEY_READ);
  constexpr unsigned kWriters = 4, kEach = 60;
  std::vector<pid_t> writers;
  for (unsigned w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Writer 2 saves its record 5 as "w2-5" with seed 2005. With 60 records each, the seed ranges
    // 1000 apart do not overlap, so a value stored under another writer's name would show. The
    // temporary prefix outlives its use because SaveLoop does not return.
    if (pid == 0) SaveLoop(path, Numbered(u"w", w).append(u"-").c_str(), w * 1000, kEach, -1);
    writers.push_back(pid);
  }
  // Meanwhile this process reads: it sees whole values or none.
  for (int pass = 0; pass < 20; ++pass) {
    WCHAR name[32];
    DWORD length = 32, size = 0;
    // A null data pointer with a size asks for the size alone. The call overwrites length with the
    // name's length, so it must go back to 32 before the next index.
    for (DWORD index = 0; RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
         ++index, length = 32)
      ASSERT_EQ(size, 704u);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // 4 writers with 60 values each make 240; a save that overwrote another process's additions
  // would leave fewer.
  EXPECT_EQ(values, kWriters * kEach);
  for (unsigned w = 0; w < kWriters; ++w)
    for (unsigned i = 0; i < kEach; ++i) {
      const std::u16string name = Numbered(u"w", w) + Numbered(u"-", i);
      ASSERT_EQ(ReadValue(key, name.c_str()), Record(w * 1000 + i)) << w << " " << i;
    }
}

TEST_F(Storage, AWriterKilledMidSaveLeavesEveryEarlierValueIntact) {
  const std::u16string path = u"Software\\Killed";
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeEnds[0]);
    // The count is far above the 150 reports awaited below, so that the kill finds the child still
    // in its loop.
    SaveLoop(path, u"v", 0, 1000000, pipeEnds[1]);
  }
  // Reads report end of file once every write end is closed. With this copy left open, the
  // draining loop after the kill would wait forever.
  close(pipeEnds[1]);
  unsigned last = 0;
  for (unsigned seen = 0; seen < 150;) {
    ASSERT_EQ(read(pipeEnds[0], &last, sizeof last), ssize_t(sizeof last));
    // Numbers start at 0, so report 149 makes 150 values seen and ends the loop.
    seen = last + 1;
  }
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child that had stopped by itself on a failed write would have exited with a status instead.
  ASSERT_TRUE(WIFSIGNALED(status));
  // Saves the child finished after the last report it managed to send.
  for (unsigned more; read(pipeEnds[0], &more, sizeof more) == ssize_t(sizeof more);) last = more;
  close(pipeEnds[0]);

  HKEY key = nullptr;
  // Opened, not created: the key itself must have survived the kill.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  Keep(key);
  // last is a number, not a count, so it is checked too. A value saved just before the kill but
  // not yet reported lies beyond it and is left out.
  for (unsigned i = 0; i <= last; ++i) ASSERT_EQ(ReadValue(key, Numbered(u"v", i).c_str()), Record(i)) << i;
  // The hive takes writes again.
  SetDword(key, u"after", 1);
  EXPECT_EQ(ReadValue(key, u"after").size(), 4u);
}

TEST_F(Storage, AnOpenEnumerationSeesAnotherProcesssWrites) {
  HKEY key = Create(u"Software\\Shared");
  SetDword(key, u"mine", 1);
  EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"mine"});
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HKEY child = nullptr;
    const DWORD two = 2;
    // "MINE" differs from "mine" in case alone, so this write must change the parent's value and
    // not add a third.
    const bool ok =
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_WRITE, &child) == ERROR_SUCCESS &&
        RegSetValueExW(child, u"theirs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4) == ERROR_SUCCESS &&
        RegSetValueExW(child, u"MINE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4) == ERROR_SUCCESS;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"mine", u"theirs"}));
  WCHAR name[8];
  DWORD length = 8, value = 0, size = 4;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  // The 2 is what the child wrote as "MINE"; the parent itself had stored 1.
  EXPECT_EQ(value, 2u);
}
