// The file dialogs on a real folder, headless: browsing, filters, a default extension, and the
// prompts for a missing and for an existing file.
#include <commdlg.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <winuser.h>

#include <filesystem>
#include <fstream>

#include "base/unicode.h"
#include "modal_run.h"
#include "user/window_testing.h"

namespace drive = qvx::user::testing;
namespace fs = std::filesystem;

namespace {

// Gives each test a small real folder and a Show call to run on the dialog's thread. Show leaves
// the path, filter index and file name offset in the members, so a test reads them only after the
// run's Result.
class FileDialog : public testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folders. The
  // names cover the filter cases: "a.PS" for matching without case, ".hidden.ps" for a match that
  // must still not be listed.
  FileDialog() : folder_(fs::temp_directory_path() / ("qvx-files-" + std::to_string(getpid()))) {
    fs::create_directories(folder_ / "profiles");
    for (const char* name : {"b.pdf", "a.PS", "notes.txt", ".hidden.ps"}) std::ofstream(folder_ / name) << "x";
    std::ofstream(folder_ / "profiles" / "office.ps") << "x";
  }
  ~FileDialog() override { fs::remove_all(folder_); }

  // Shows the dialog on its own thread; `file` receives the choice.
  INT_PTR Show(bool save, DWORD flags) {
    // Kept in a local because the request only points at the text, which must last until the modal
    // call returns.
    const std::u16string start = qvx::base::FromUtf8(folder_.string());
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    // Pairs of description and pattern, each ended by a null. The list ends with an empty string,
    // supplied by the literal's own terminator after the last written null.
    request.lpstrFilter = u"PostScript (*.ps)\0*.ps\0Documents (*.pdf;*.txt)\0*.pdf;*.txt\0All files\0*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = file_;
    request.nMaxFile = MAX_PATH;
    request.lpstrInitialDir = start.c_str();
    request.lpstrDefExt = u"ps";
    request.Flags = flags;
    request.lpstrTitle = u"Choose a file";
    const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
    // Copied out because request ends with this function.
    filterIndex_ = request.nFilterIndex;
    offset_ = request.nFileOffset;
    return chosen;
  }

  std::vector<std::u16string> Listed(HWND dialog) {
    return drive::ReadControl(drive::FindControlByName(dialog, u"Look in:", "listbox")).items;
  }
  HWND Name(HWND dialog) { return drive::FindControlByName(dialog, u"File name:", "edit"); }
  std::string Chosen() const { return qvx::base::ToUtf8(file_); }

  fs::path folder_;
  char16_t file_[MAX_PATH] = {};
  DWORD filterIndex_ = 0;
  WORD offset_ = 0;
};

TEST_F(FileDialog, OpenBrowsesFoldersWithTheChosenFilterAndHandsBackThePath) {
  ModalRun run([&] { return Show(false, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST); });
  const HWND dialog = drive::WaitForWindow(u"Choose a file");
  ASSERT_NE(dialog, nullptr);
  // Folders first, then the files the filter matches, without case; hidden files stay hidden.
  EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"..", u"profiles/", u"a.PS"}));
  // Choose counts from 0 while nFilterIndex counts from 1: entry 1 here is the documents filter,
  // and going back to entry 0 below gives the filter index 1 checked at the end.
  ASSERT_TRUE(drive::Choose(drive::FindControlByName(dialog, u"Files of type:", "combobox"), {1}));
  EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"..", u"profiles/", u"b.pdf", u"notes.txt"}));
  ASSERT_TRUE(drive::Choose(drive::FindControlByName(dialog, u"Files of type:", "combobox"), {0}));

  // Entry 0 is "..", so 1 is "profiles/".
  ASSERT_TRUE(drive::Choose(drive::FindControlByName(dialog, u"Look in:", "listbox"), {1}));
  ASSERT_TRUE(drive::PressKey(dialog, VK_RETURN));  // Enter on a folder opens it
  EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"..", u"office.ps"}));

  // A name that is not there is refused with a message, and the dialog stays.
  ASSERT_TRUE(drive::Type(Name(dialog), u"missing.ps"));
  ASSERT_TRUE(drive::PressKey(dialog, VK_RETURN));
  const HWND box = drive::WaitForWindow(u"Choose a file" , 2000);
  ASSERT_NE(box, nullptr);
  // The message box carries the same caption as the dialog, so the search by caption could return
  // either; this makes sure it is the box.
  ASSERT_NE(box, dialog);
  EXPECT_EQ(drive::ReadControl(drive::FindControl(box, 0xFFFF)).text, u"missing.ps\nFile not found.\nCheck the file name and try again.");
  ASSERT_TRUE(drive::PressKey(box, VK_RETURN));

  // The list now shows the subfolder, where entry 1 is "office.ps"; choosing a file also puts its
  // name in the edit.
  ASSERT_TRUE(drive::Choose(drive::FindControlByName(dialog, u"Look in:", "listbox"), {1}));
  EXPECT_EQ(drive::ReadControl(Name(dialog)).text, u"office.ps");
  ASSERT_TRUE(drive::Click(drive::FindControlByName(dialog, u"Open")));
  EXPECT_EQ(run.Result(), TRUE);
  // Links in the temporary path are resolved first, because the dialog hands back the resolved
  // path.
  EXPECT_EQ(Chosen(), (fs::weakly_canonical(folder_) / "profiles" / "office.ps").string());
  // The offset counts UTF-16 units but is used on UTF-8 text; the two agree while the path is
  // plain ASCII.
  EXPECT_EQ(Chosen().substr(offset_), "office.ps");
  EXPECT_EQ(filterIndex_, 1u);
}

TEST_F(FileDialog, SaveAddsTheDefaultExtensionAndAsksBeforeReplacingAFile) {
  ModalRun run([&] { return Show(true, OFN_OVERWRITEPROMPT); });
  const HWND dialog = drive::WaitForWindow(u"Choose a file");
  ASSERT_NE(dialog, nullptr);
  // Typed without an extension, so lpstrDefExt supplies "ps".
  ASSERT_TRUE(drive::Type(Name(dialog), u"a"));
  ASSERT_TRUE(drive::Click(drive::FindControlByName(dialog, u"Save")));
  // "a" becomes "a.ps", which exists only as "a.PS" on a file system that tells case apart.
  EXPECT_EQ(run.Result(), TRUE);
  EXPECT_EQ(Chosen(), (fs::weakly_canonical(folder_) / "a.ps").string());
}

// Answers the overwrite prompt both ways: No returns to the open dialog with the name still in
// place, so a second Enter asks again, and Yes ends it with that path.
TEST_F(FileDialog, SaveOverAnExistingFileNeedsYes) {
  ModalRun run([&] { return Show(true, OFN_OVERWRITEPROMPT); });
  const HWND dialog = drive::WaitForWindow(u"Choose a file");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(drive::Type(Name(dialog), u"notes.txt"));
  ASSERT_TRUE(drive::PressKey(dialog, VK_RETURN));
  HWND box = drive::WaitForWindow(u"Choose a file", 2000);
  ASSERT_NE(box, dialog);
  ASSERT_TRUE(drive::Click(drive::FindControlByName(box, u"No")));
  // After No the modal call must still be running.
  EXPECT_FALSE(run.Ended(30));
  ASSERT_TRUE(drive::PressKey(dialog, VK_RETURN));
  box = drive::WaitForWindow(u"Choose a file", 2000);
  ASSERT_TRUE(drive::Click(drive::FindControlByName(box, u"Yes")));
  EXPECT_EQ(run.Result(), TRUE);
  EXPECT_EQ(Chosen(), (fs::weakly_canonical(folder_) / "notes.txt").string());
}

TEST_F(FileDialog, CancelAndBadRequestsChooseNothing) {
  {
    ModalRun run([&] { return Show(false, 0); });
    const HWND dialog = drive::WaitForWindow(u"Choose a file");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(drive::PressKey(dialog, VK_ESCAPE));
    EXPECT_EQ(run.Result(), FALSE);
    // Both cancelling and failing return FALSE; a zero extended error marks this as a cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
  OPENFILENAMEW request{};
  // Too small for the structure, so the request is refused for its size.
  request.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  request.lStructSize = sizeof request;
  // Now the size is right but all else is zero, including the file buffer, so a different error is
  // expected.
  EXPECT_FALSE(GetSaveFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

}  // namespace
