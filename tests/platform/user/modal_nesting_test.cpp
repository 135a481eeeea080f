// Modal loops inside modal loops: a dialog from the resource script that opens another and a
// message box; the owner takes no input while the dialog above it runs.
#include <gtest/gtest.h>
#include <winuser.h>

#include <string>

#include "modal_run.h"
#include "test_dialogs_ids.h"
#include "user/window_testing.h"

namespace drive = qvx::user::testing;

namespace {

// One instance per run, reached by both dialog procedures through a pointer and written on the
// dialog's thread. The test reads its fields after Result has returned, when the nested calls that
// fill them are over.
struct Answers {
  INT_PTR inner = 0;
  int box = 0;
  std::u16string typed;
};

INT_PTR CALLBACK InnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The pointer arrives with WM_INITDIALOG alone, so it is stored in the dialog for the
    // WM_COMMAND messages that follow.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* answers = reinterpret_cast<Answers*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (LOWORD(wParam) == IDOK) {
    char16_t text[64] = {};
    GetDlgItemTextW(dialog, IDC_ANSWER, text, 64);
    // Stored before the question is asked, and stored again at each OK, so the text kept is the
    // one last confirmed.
    answers->typed = text;
    // A message box above the inner dialog: a third loop.
    answers->box = MessageBoxW(dialog, u"Keep this answer?", nullptr, MB_YESNO | MB_ICONQUESTION);
    // After No nothing ends the dialog: it stays open, and the next OK reads the text and asks
    // again, overwriting box.
    if (answers->box == IDYES) EndDialog(dialog, IDOK);
  }
  if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return TRUE;
}

INT_PTR CALLBACK OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* answers = reinterpret_cast<Answers*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (LOWORD(wParam) == IDC_MORE) {
    // Blocks inside this WM_COMMAND until InnerProc calls EndDialog. Passing this dialog as the
    // parent makes it the owner, which is disabled meanwhile, and the same Answers pointer is
    // handed on.
    answers->inner = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_INNER), dialog, InnerProc,
                                     reinterpret_cast<LPARAM>(answers));
    // Must come after the call above, since InnerProc fills typed while that call runs.
    SetDlgItemTextW(dialog, IDC_ANSWER, answers->typed.c_str());
  }
  // The button's identifier becomes the result of DialogBoxParamW, and so of the whole run.
  if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

TEST(ModalNesting, EachLoopEndsInTurnAndItsOwnerTakesInputAgain) {
  Answers answers;
  // Declared after answers, so it is destroyed first: its destructor joins the thread that still
  // writes through the pointer.
  ModalRun run([&] {
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_OUTER), nullptr, OuterProc, reinterpret_cast<LPARAM>(&answers));
  });
  const HWND outer = drive::WaitForWindow(u"Outer");
  ASSERT_NE(outer, nullptr);
  ASSERT_TRUE(drive::PressKey(outer, 'M', false, true));  // Alt+M: "&More..."
  const HWND inner = drive::WaitForWindow(u"Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(drive::ReadWindow(outer).enabled);
  EXPECT_EQ(GetWindow(inner, GW_OWNER), outer);
  // Input to the disabled owner is refused: its Cancel button does nothing.
  ASSERT_TRUE(drive::Click(drive::FindControlByName(outer, u"Cancel")));
  EXPECT_FALSE(run.Ended(50));

  ASSERT_TRUE(drive::Type(drive::FindControlByName(inner, u"Answer:", "edit"), u"forty-two"));
  // Enter presses the default button, which reaches InnerProc as IDOK and opens the message box
  // from inside that handler.
  ASSERT_TRUE(drive::PressKey(inner, VK_RETURN));
  const HWND box = drive::WaitForWindow(u"Error");  // a message box without a caption is "Error"
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(drive::ReadWindow(inner).enabled);
  EXPECT_EQ(drive::ReadControl(drive::FindControl(box, 0xFFFF)).text, u"Keep this answer?");
  ASSERT_TRUE(drive::Click(drive::FindControlByName(box, u"No")));
  EXPECT_TRUE(IsWindow(inner)) << "No keeps the inner dialog open";
  // MessageBoxW has returned IDNO by now, and the inner dialog, its owner, is enabled again.
  EXPECT_TRUE(drive::ReadWindow(inner).enabled);
  ASSERT_TRUE(drive::PressKey(inner, VK_RETURN));
  const HWND again = drive::WaitForWindow(u"Error");
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(drive::PressKey(again, 'Y', false, true));
  EXPECT_FALSE(IsWindow(inner));
  // The inner DialogBoxParamW has returned inside OuterProc, which is what enables the outer
  // dialog.
  EXPECT_TRUE(drive::ReadWindow(outer).enabled);
  EXPECT_EQ(drive::ReadControl(GetDlgItem(outer, IDC_ANSWER)).text, u"forty-two");
  ASSERT_TRUE(drive::PressKey(outer, VK_RETURN));
  // Result waits for the thread's call to return, so the fields of answers checked next have their
  // final values.
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(answers.inner, IDOK);
  EXPECT_EQ(answers.box, IDYES);
}

TEST(MessageBox, ButtonsOfEachTypeAndWhatEscapeAnswers) {
  // Each row gives the buttons in the order expected on screen and the result of Escape. The two
  // rows with 0 are the types without a Cancel or a lone OK button.
  const struct {
    UINT type;
    std::vector<std::u16string> buttons;
    int escape;  // 0: Escape does nothing
  } cases[] = {
      {MB_OK, {u"OK"}, IDOK},
      {MB_OKCANCEL, {u"OK", u"Cancel"}, IDCANCEL},
      {MB_YESNO, {u"Yes", u"No"}, 0},
      {MB_YESNOCANCEL, {u"Yes", u"No", u"Cancel"}, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONERROR, {u"Retry", u"Cancel"}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {u"Abort", u"Retry", u"Ignore"}, 0},
  };
  for (const auto& each : cases) {
    // Joined at the end of each round, so the reference to each stays valid and the old box is
    // gone before the next one with the same caption is looked for.
    ModalRun run([&] { return static_cast<INT_PTR>(MessageBoxW(nullptr, u"Text", u"Question", each.type)); });
    const HWND box = drive::WaitForWindow(u"Question");
    ASSERT_NE(box, nullptr);
    std::vector<std::u16string> buttons;
    // The default button is reported with a kind of its own; accepting just "button" would lose
    // one entry from the list.
    for (const auto& control : drive::ReadWindow(box).controls)
      if (control.kind == "button" || control.kind == "defbutton") buttons.push_back(control.accessibleName);
    EXPECT_EQ(buttons, each.buttons) << each.type;
    ASSERT_TRUE(drive::PressKey(box, VK_ESCAPE));
    if (each.escape != 0) {
      EXPECT_EQ(run.Result(), each.escape) << each.type;
      continue;
    }
    EXPECT_FALSE(run.Ended(30)) << each.type;
    // Escape left the box open, so its last button ends it: No for MB_YESNO, Ignore for
    // MB_ABORTRETRYIGNORE.
    ASSERT_TRUE(drive::Click(drive::FindControlByName(box, each.buttons.back())));
    EXPECT_EQ(run.Result(), each.type == MB_YESNO ? IDNO : IDIGNORE);
  }
}

TEST(MessageBox, TheDefaultButtonIsTheOneTheTypeNames) {
  ModalRun run([] { return static_cast<INT_PTR>(MessageBoxW(nullptr, u"Replace it?", u"Confirm", MB_YESNO | MB_DEFBUTTON2)); });
  const HWND box = drive::WaitForWindow(u"Confirm");
  ASSERT_NE(box, nullptr);
  // MB_DEFBUTTON2 picks the second of Yes and No, so the focus starts on No and Enter below
  // answers IDNO.
  EXPECT_TRUE(drive::ReadControl(drive::FindControlByName(box, u"No")).focused);
  ASSERT_TRUE(drive::PressKey(box, VK_RETURN));
  EXPECT_EQ(run.Result(), IDNO);
}

}  // namespace
