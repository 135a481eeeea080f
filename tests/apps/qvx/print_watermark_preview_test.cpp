// qvx watermark preview: a stored watermark drawn as the editor's preview box shows it, into a PNG.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::PrintTest;
using qvx::test::ReadFile;
using qvx::test::RunQvx;

// The tests here need only the Demo printer that the PrintTest constructor adds. They never render
// a job, so there is no skip for a missing Ghostscript.
class WatermarkPreviewCommand : public testing::Test, public PrintTest {};

TEST_F(WatermarkPreviewCommand, WritesAPictureOfAStoredWatermark) {
  const std::string png = (*this / "draft.png").string();
  const qvx::test::RunResult run =
      RunQvx(root(), {"watermark", "preview", "-P", "Demo", "Draft", "-o", png, "--size", "120x160"});
  ASSERT_EQ(0, run.status) << run.err;
  const std::string bytes = ReadFile(png);
  // The reads below reach byte 23: 8 bytes of signature, 4 of length and 4 of type put the width
  // at 16 and the height at 20.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), bytes.substr(0, 8));
  // The header's width and height, big-endian after the chunk's length and type.
  const auto be32 = [&](size_t at) {
    // The casts matter where char is signed: the 160 expected below is the byte 0xA0, which would
    // otherwise widen to -96 and spoil the sum.
    return (unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 | (unsigned char)bytes[at + 2] << 8 |
           (unsigned char)bytes[at + 3];
  };
  EXPECT_EQ(120, be32(16));
  EXPECT_EQ(160, be32(20));
}

// Status 1 means the command was understood but failed; status 2 means the arguments were wrong,
// whether -o is missing or the size is not accepted.
TEST_F(WatermarkPreviewCommand, UnknownNamesAndMissingArgumentsAreErrors) {
  const std::string png = (*this / "x.png").string();
  const qvx::test::RunResult unknown = RunQvx(root(), {"watermark", "preview", "-P", "Demo", "Secret", "-o", png});
  EXPECT_EQ(1, unknown.status);
  EXPECT_NE(std::string::npos, unknown.err.find("no watermark named 'Secret'")) << unknown.err;
  EXPECT_EQ(2, RunQvx(root(), {"watermark", "preview", "-P", "Demo", "Draft"}).status) << "no -o";
  EXPECT_EQ(2, RunQvx(root(), {"watermark", "preview", "-P", "Demo", "Draft", "-o", png, "--size", "9x9"}).status);
}

TEST_F(WatermarkPreviewCommand, OutputGoesIntoDevicesAndThroughLinksAndAFullDeviceIsAnError) {
  // A full device of the test's own when it may make one; the machine's, which it cannot replace.
  std::string full = (*this / "full").string();
  // Making a device node needs privileges, so an ordinary user falls back to the system's own.
  // Writing to either fails for lack of space.
  if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  const qvx::test::RunResult refused = RunQvx(root(), {"watermark", "preview", "-P", "Demo", "Draft", "-o", full});
  EXPECT_EQ(1, refused.status);
  EXPECT_NE(std::string::npos, refused.err.find("cannot write " + full + ": the disk is full")) << refused.err;
  struct stat info {};
  // lstat looks at the path itself, so neither a regular file nor a link left in the device's
  // place would pass.
  ASSERT_EQ(0, ::lstat(full.c_str(), &info));
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  qvx::test::WriteFile(*this / "real.png", "old");
  // The relative target resolves against the link's own folder, so it names the real.png written
  // just above. The picture must replace that file's contents and leave the link a link.
  std::filesystem::create_symlink("real.png", *this / "link.png");
  const qvx::test::RunResult linked =
      RunQvx(root(), {"watermark", "preview", "-P", "Demo", "Draft", "-o", (*this / "link.png").string()});
  ASSERT_EQ(0, linked.status) << linked.err;
  EXPECT_TRUE(std::filesystem::is_symlink(*this / "link.png"));
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), ReadFile(*this / "real.png").substr(0, 8));
}

}  // namespace
