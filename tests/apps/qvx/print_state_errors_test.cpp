// What qvx says when the state folder cannot take the job: read-only, or on a full disk. The
// folder is made so in a mount namespace of the run's own (as root), so the machine sees nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "print_watermark_support.h"

namespace {

const std::string kUnshare = "/usr/bin/unshare";

// qvx run with a shell command first, inside a mount namespace of its own; none when this
// process may not make one.
std::optional<qvx::test::RunResult> RunInOwnMounts(const std::filesystem::path& root, const std::string& prepare,
                                                   const std::vector<std::string>& args) {
  if (::geteuid() != 0 || ::access(kUnshare.c_str(), X_OK) != 0) return std::nullopt;
  std::string command = prepare + " && exec \"$0\"";
  for (size_t i = 0; i < args.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> all = {"--mount", "--propagation", "private", "/bin/sh", "-c", command, QVX_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return qvx::test::RunProgram(kUnshare, all, {{"QVX_ROOT", root.string()}});
}

TEST(PrintStateErrors, AReadOnlyStateFolderAndAFullDiskSaySo) {
  qvx::test::PrintTest test;
  const std::string root = test.root().string();
  const std::string document = test.TextDocument("long.txt", std::vector<std::string>(60, std::string(3000, 'x')));
  const std::optional<qvx::test::RunResult> readOnly =
      RunInOwnMounts(test.root(), "mount --bind \"$QVX_ROOT\" \"$QVX_ROOT\" && mount -o remount,bind,ro \"$QVX_ROOT\"",
                     {"print", "-P", "Demo", document});
  if (!readOnly) GTEST_SKIP() << "needs root and unshare to give the run its own mounts";
  EXPECT_EQ(readOnly->status, 1);
  EXPECT_EQ(readOnly->err, "qvx print: cannot use the state folder " + root + ": the file system is read-only\n");

  std::filesystem::create_directories(test.root() / "spool");
  const std::optional<qvx::test::RunResult> full =
      RunInOwnMounts(test.root(), "mount -t tmpfs -o size=64k qvxfull \"$QVX_ROOT/spool\"", {"print", "-P", "Demo", document});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 1);
  EXPECT_NE(full->err.find("the disk is full: free some space and try again"), std::string::npos) << full->err;
  EXPECT_TRUE(std::filesystem::is_empty(test.root() / "spool"));
}

}  // namespace
