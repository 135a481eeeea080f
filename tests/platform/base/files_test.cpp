/*
 * Runs file, attribute and heap calls against real files and real memory. FileTest gives each test
 * a folder below the directory named by QVX_ROOT, turns names in it into UTF-16 paths and reads a
 * file back through its open handle. Each test takes one file or heap through a chain of steps, so
 * a step relies on the state left by those before it: the file's length, its pointer, whether the
 * handle is still open.
 */
#include <gtest/gtest.h>
#include <winbase.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/unicode.h"

namespace {

class FileTest : public testing::Test {
 protected:
  // The test's files live in a folder of its own, gone again after the test.
  void SetUp() override { std::filesystem::create_directories(folder_); }
  // The overload with an error code keeps a failed removal from throwing out of the teardown.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // An empty name gives the folder itself, which the tests use as their example of a directory.
  std::u16string PathOf(const std::string& name) { return qvx::base::FromUtf8((folder_ / name).string()); }
  // Needs a handle opened for reading. It returns at most 64 bytes and leaves the file pointer
  // behind the last one read, so a caller that goes on writing has to move it first.
  std::string Contents(HANDLE file) {
    EXPECT_EQ(0u, SetFilePointer(file, 0, nullptr, FILE_BEGIN));
    std::string text(64, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, text.data(), 64, &got, nullptr));
    text.resize(got);
    return text;
  }

 private:
  // Built with the fixture, before SetUp, so QVX_ROOT has to be set when a test starts.
  const std::filesystem::path folder_ = std::filesystem::path(std::getenv("QVX_ROOT")) / "file-tests";
};

TEST_F(FileTest, CreationDispositions) {
  const std::u16string path = PathOf("out.prn");
  SetLastError(0);
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

  // The failed open has just left ERROR_FILE_NOT_FOUND, so the check for ERROR_SUCCESS shows that
  // creating a new file resets the last error.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "first job", 9, &written, nullptr));
  EXPECT_EQ(9u, written);
  ASSERT_TRUE(CloseHandle(file));

  // Appending the way the file output does: open the existing file and move to its end.
  file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // The return value is the new position, here the nine bytes already written. The five that
  // follow bring the size to 14.
  EXPECT_EQ(9u, SetFilePointer(file, 0, nullptr, FILE_END));
  ASSERT_TRUE(WriteFile(file, "+more", 5, &written, nullptr));
  EXPECT_EQ(14u, GetFileSize(file, nullptr));
  EXPECT_EQ("first job+more", Contents(file));
  EXPECT_TRUE(CloseHandle(file));

  // CREATE_ALWAYS over an existing file truncates it and reports that it existed.
  file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ(0u, GetFileSize(file, nullptr));
  EXPECT_TRUE(CloseHandle(file));

  // CREATE_NEW refuses the file although it is empty by now: existence decides, not content.
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
}

TEST_F(FileTest, PointerMovesAndRefusals) {
  HANDLE file = CreateFileW(PathOf("seek.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
  // The write left the pointer at 10, and 10 - 6 = 4.
  EXPECT_EQ(4u, SetFilePointer(file, -6, nullptr, FILE_CURRENT));
  // 10 - 11 would lie before the start. The refused move must leave the pointer at 4, which the
  // read of '4' below confirms.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -11, nullptr, FILE_END));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
  char byte = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, &byte, 1, &got, nullptr));
  EXPECT_EQ('4', byte);
  LONG high = 1;  // 4 GiB beyond the start: a sparse hole, reported through the high part
  // The high part is both input and output. The position is 1 * 2^32 + 0, so the low half returned
  // is 0 and is no sign of failure.
  EXPECT_EQ(0u, SetFilePointer(file, 0, &high, FILE_BEGIN));
  EXPECT_EQ(1, high);
  ASSERT_TRUE(CloseHandle(file));
  // A closed handle is refused by a second close and by a write.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
}

TEST_F(FileTest, AttributesAndDeletion) {
  const std::u16string path = PathOf("a\\b.txt");  // a backslash is part of the name
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  // Looks the file up without the calls under test, to show that the backslash was not turned into
  // a separator.
  EXPECT_TRUE(std::filesystem::exists(qvx::base::ToUtf8(path)));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), GetFileAttributesW(path.c_str()));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesW(PathOf("").c_str()));
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  // A missing folder on the way gives ERROR_PATH_NOT_FOUND, where a missing file in an existing
  // folder gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(PathOf("missing/dir/x").c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  // A directory is not a file.
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(PathOf("").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST(Heap, ZeroFillAndRefusedFrees) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(nullptr, heap);
  auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 300));
  ASSERT_NE(nullptr, block);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(0, block[i]);
  // The size is the one asked for, not one rounded up by the allocator.
  EXPECT_EQ(300u, HeapSize(heap, 0, block));
  // Another heap's block, and a block freed twice, are refused rather than corrupting memory.
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, block));
  // The refused free above must leave the block allocated, or this one would fail.
  EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_FALSE(HeapFree(heap, 0, block));
  // Destroying a heap releases what is still allocated in it.
  ASSERT_NE(nullptr, HeapAlloc(heap, 0, 64));
  EXPECT_TRUE(HeapDestroy(heap));
  // The handle of a destroyed heap yields no memory, and the process heap cannot be destroyed at
  // all.
  EXPECT_EQ(nullptr, HeapAlloc(heap, 0, 1));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

}  // namespace
