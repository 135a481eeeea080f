// rundll32 found by CreateProcessW, calling a library's entry point; activation contexts.
#include <gtest/gtest.h>
#include <winbase.h>
#include <winerror.h>
#include <winuser.h>

#include <filesystem>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/unicode.h"

namespace {

// Returns the program's exit code, or 0xFFFF when it could not be started. A program still running
// after 20 s gives STILL_ACTIVE, which matches none of the expected codes.
DWORD RunProgram(const std::u16string& commandLine) {
  // CreateProcessW takes a writable command line, hence the copy.
  std::u16string line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 0xFFFF;
  WaitForSingleObject(process.hProcess, 20000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

TEST(Rundll32, CreateProcessWFindsItAndItCallsTheEntryWithAWindowAndTheArguments) {
  // The process id keeps test runs side by side from sharing a file. The path must hold no space,
  // because the entry point takes everything up to the first space as the file name.
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("rundll32-" + std::to_string(getpid()));
  const std::u16string module = qvx::base::FromUtf8(RUNNER_MODULE);
  const std::u16string file = qvx::base::FromUtf8(out.string());
  // The program is named with and without its extension and in either case. The library exports
  // WriteArgumentsW, so the plain name also checks that the runner finds the W form.
  const struct {
    const char16_t* program;
    const char16_t* entry;
    DWORD exitCode;
  } cases[] = {
      {u"rundll32", u"WriteArguments", 0},
      {u"RUNDLL32.EXE", u"WriteArguments", 0},
      {u"rundll32", u"NoSuchEntry", 1},
  };
  for (const auto& each : cases) {
    // Without this, a file left by the round before would pass for the output of this one.
    std::filesystem::remove(out);
    EXPECT_EQ(RunProgram(std::u16string(each.program) + u" " + module + u"," + each.entry + u" " + file + u" two  words"),
              each.exitCode);
    if (each.exitCode != 0) {
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    std::ifstream written(out);
    std::stringstream text;
    text << written.rdbuf();
    // The two spaces in "two  words" come back as one: the entry receives the arguments joined by
    // single spaces, with the file name first.
    EXPECT_EQ(text.str(), "window|" + out.string() + " two words");
  }
  std::filesystem::remove(out);
  EXPECT_EQ(RunProgram(u"rundll32 /no/such/library.so,Entry"), 1u);
}

TEST(ActivationContext, IsAcceptedKeptAndActivatedInNestedTurns) {
  const std::u16string self = qvx::base::FromUtf8(std::filesystem::canonical("/proc/self/exe").string());
  ACTCTXW description{};
  description.cbSize = sizeof description;
  // Without this flag lpResourceName would be ignored.
  description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.lpSource = self.c_str();
  description.lpResourceName = MAKEINTRESOURCEW(2);
  const HANDLE context = CreateActCtxW(&description);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);

  ULONG_PTR outer = 0;
  ULONG_PTR inner = 0;
  ASSERT_TRUE(ActivateActCtx(context, &outer));
  // A null context is a valid activation: it covers the outer one with no context until its own
  // cookie is given back.
  ASSERT_TRUE(ActivateActCtx(nullptr, &inner));
  SetLastError(0);
  EXPECT_FALSE(DeactivateActCtx(0, outer)) << "only the newest activation may end";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(DeactivateActCtx(0, inner));
  HANDLE current = nullptr;
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, context);
  // GetCurrentActCtx added a reference. Were it kept, the last ReleaseActCtx below would not free
  // the context and the "released" check would fail.
  ReleaseActCtx(current);
  EXPECT_TRUE(DeactivateActCtx(0, outer));
  ReleaseActCtx(context);
  ULONG_PTR cookie = 0;
  EXPECT_FALSE(ActivateActCtx(context, &cookie)) << "released";

  // The rows share one description that is valid apart from lpSource, which the loop sets anew, so
  // each error comes from the null pointer or from the source.
  const struct {
    const char* what;
    PCACTCTXW description;
    const char16_t* source;
    DWORD error;
  } bad[] = {
      {"no description", nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {"no source", &description, nullptr, ERROR_INVALID_PARAMETER},
      {"missing source", &description, u"/no/such/module.so", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& each : bad) {
    description.lpSource = each.source;
    SetLastError(0);
    EXPECT_EQ(CreateActCtxW(each.description), INVALID_HANDLE_VALUE) << each.what;
    EXPECT_EQ(GetLastError(), each.error) << each.what;
  }
}

}  // namespace
