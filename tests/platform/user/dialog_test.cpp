// Dialogs from templates in memory, driven headless as a person would: typing, ticking,
// choosing, Enter; what the dialog procedure reads; what a display is shown; bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <winerror.h>
#include <winuser.h>

#include <mutex>
#include <string>

#include "dialog_template_builder.h"
#include "modal_run.h"
#include "user/display_backend.h"
#include "user/window_testing.h"

namespace user = qvx::user;
namespace drive = qvx::user::testing;

namespace {

constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;
constexpr WORD kListBox = 0x83;
constexpr int kName = 101;
constexpr int kUrgent = 102;
constexpr int kPriority = 103;

// What the order dialog's procedure read when it ended.
struct Order {
  std::u16string name;
  // Starts at a value a two-state check box does not report, so a test can tell "never read" from
  // "unchecked".
  UINT urgent = BST_INDETERMINATE;
  std::u16string priority;
};

// Fills the list on WM_INITDIALOG, and on IDOK copies the three controls into the caller's Order
// before ending the dialog. IDCANCEL ends it without touching the Order. The Order pointer is
// followed only on IDOK, so a dialog that never gets there may be created with a zero lParam.
INT_PTR CALLBACK OrderProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The Order pointer arrives only with this message; keeping it in the dialog's own slot lets
      // the later WM_COMMAND find it without a global.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      for (const char16_t* entry : {u"Low", u"Normal", u"High"})
        SendDlgItemMessageW(dialog, kPriority, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* order = reinterpret_cast<Order*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // Serves both the edit and the list entry. GetDlgItemTextW cuts the text to 63 characters
        // plus the terminator, but LB_GETTEXT is given no size, so every list entry must fit; the
        // longest here, "Normal", needs 7.
        char16_t text[64];
        GetDlgItemTextW(dialog, kName, text, 64);
        order->name = text;
        order->urgent = IsDlgButtonChecked(dialog, kUrgent);
        const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kPriority, LB_GETCURSEL, 0, 0));
        // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is chosen; priority then stays
        // empty.
        if (chosen >= 0) {
          SendDlgItemMessageW(dialog, kPriority, LB_GETTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
          order->priority = text;
        }
        // Comes last because ending the dialog releases the waiting caller, which then reads the
        // Order.
        EndDialog(dialog, IDOK);
      }
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// Item order carries meaning here. Each label stands right before the control it names, which
// gives that control its accessible name and Alt key, and the tab order follows the same sequence.
// The display test also checks the seven items by position, so inserting or moving one means
// updating its table and the Tab steps.
DialogTemplateBuilder OrderTemplate() {
  DialogTemplateBuilder order(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 200, 120, u"New order");
  order.Control(kStatic, u"&Name:", 0xFFFF, SS_LEFT, 7, 9, 40, 8)
      .Control(kEdit, u"", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 140, 12)
      .Control(kButton, u"&Urgent", kUrgent, BS_AUTOCHECKBOX | WS_TABSTOP, 50, 24, 80, 10)
      .Control(kStatic, u"&Priority:", 0xFFFF, SS_LEFT, 7, 40, 40, 8)
      .Control(kListBox, u"", kPriority, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 50, 40, 140, 40)
      .Control(kButton, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 86, 100, 50, 14)
      .Control(kButton, u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 142, 100, 50, 14);
  return order;
}

// The order dialog shown modally from a template in memory, on a thread of its own.
struct OrderDialog {
  // Members are initialised in declaration order, whatever the order written here: bytes, then
  // run, then window. The template must exist before run starts, since the lambda reads it from
  // the other thread, and the window can only be found once run is under way. The Order passed in
  // must outlive the dialog. window may be null, so tests check it before use.
  explicit OrderDialog(Order* read)
      : run([this, read] {
          return DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(bytes.Bytes()), nullptr, OrderProc,
                                         reinterpret_cast<LPARAM>(read));
        }),
        window(drive::WaitForWindow(u"New order")) {}
  DialogTemplateBuilder bytes = OrderTemplate();
  ModalRun run;
  HWND window;
};

// Drives the whole accepting path: find the controls by the names a person sees, type, tick,
// choose, press Enter, then compare what OrderProc stored.
TEST(DialogBoxIndirect, ReadsExactlyWhatAPersonTypedTickedAndChoseWhenEnterIsPressed) {
  Order read;
  OrderDialog order(&read);
  const HWND dialog = order.window;
  ASSERT_NE(dialog, nullptr);
  ModalRun& run = order.run;
  // Looked up by the label without its ampersand: the template's "&Name:" is found as "Name:".
  const HWND name = drive::FindControlByName(dialog, u"Name:", "edit");
  const HWND urgent = drive::FindControlByName(dialog, u"Urgent", "checkbox");
  const HWND priority = drive::FindControlByName(dialog, u"Priority:", "listbox");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(urgent, nullptr);
  ASSERT_NE(priority, nullptr);

  ASSERT_TRUE(drive::Type(name, u"Ada"));
  ASSERT_TRUE(drive::Click(urgent));
  // List positions count from zero, so 1 is "Normal", the second entry added in WM_INITDIALOG.
  ASSERT_TRUE(drive::Choose(priority, {1}));
  EXPECT_EQ(drive::ReadControl(priority).selected, std::vector<int>{1});
  // Enter is sent to the dialog, not to a button; it reaches IDOK because OK is the default push
  // button.
  ASSERT_TRUE(drive::PressKey(dialog, VK_RETURN));

  // Taken before looking at read, because OrderProc fills it on the dialog's thread and it is
  // complete only once the modal call has returned.
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(read.name, u"Ada");
  EXPECT_EQ(read.urgent, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(read.priority, u"Normal");
  EXPECT_FALSE(IsWindow(dialog));
}

TEST(DialogBoxIndirect, TabMovesThroughTheTabStopsAndEscapeCancels) {
  Order read;
  OrderDialog order(&read);
  const HWND dialog = order.window;
  ASSERT_NE(dialog, nullptr);
  ModalRun& run = order.run;
  // WM_INITDIALOG returned TRUE: the first tab stop has the focus.
  EXPECT_TRUE(drive::ReadControl(GetDlgItem(dialog, kName)).focused);
  // Each step starts from the focus the one before left. Five of the seven controls are tab stops,
  // so from the edit four Tabs reach Cancel, the fifth wraps round to the edit, and Shift+Tab from
  // there wraps back to Cancel.
  const struct {
    bool shift;
    int expected;
  } steps[] = {{false, kUrgent}, {false, kPriority}, {false, IDOK}, {false, IDCANCEL}, {false, kName}, {true, IDCANCEL}};
  for (const auto& step : steps) {
    ASSERT_TRUE(drive::PressKey(dialog, VK_TAB, step.shift));
    EXPECT_TRUE(drive::ReadControl(GetDlgItem(dialog, step.expected)).focused) << "expected control " << step.expected;
  }
  // Alt+U presses the check box from anywhere; Alt+N puts the focus in the edit after its label.
  ASSERT_TRUE(drive::PressKey(dialog, 'U', false, true));
  EXPECT_EQ(drive::ReadControl(GetDlgItem(dialog, kUrgent)).checked, BST_CHECKED);
  ASSERT_TRUE(drive::PressKey(dialog, 'N', false, true));
  EXPECT_TRUE(drive::ReadControl(GetDlgItem(dialog, kName)).focused);
  ASSERT_TRUE(drive::PressKey(dialog, VK_ESCAPE));
  EXPECT_EQ(run.Result(), IDCANCEL);
  // The cancel path writes nothing, so the Order still has its initial empty name.
  EXPECT_EQ(read.name, u"");
}

// A display that keeps the last state it was told of each window.
class RecordingDisplay : public user::DisplayBackend {
 public:
  void WindowShown(const user::WindowState& state) override { Keep(state, true); }
  void WindowChanged(const user::WindowState& state) override { Keep(state, false); }
  // Unlike Keep, this does not filter by caption: it records every window reported destroyed, so a
  // stray one would make the comparison with the single dialog fail.
  void WindowDestroyed(HWND window) override {
    std::lock_guard guard(lock_);
    destroyed_.push_back(window);
  }

  bool shown() {
    std::lock_guard guard(lock_);
    return shown_;
  }
  user::WindowState last() {
    std::lock_guard guard(lock_);
    return last_;
  }
  // The last state once it meets condition (a thread reports its changes once its queued input is
  // handled, within a frame), or the last state after two seconds.
  template <typename Condition>
  user::WindowState WaitFor(Condition condition) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      {
        // Held only for the check and released before the sleep; otherwise the reporting thread
        // would be kept out while this one waits. The call to last() below also needs it free, as
        // the mutex is not recursive.
        std::lock_guard guard(lock_);
        if (condition(last_)) return last_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return last();
  }
  std::vector<HWND> destroyed() {
    std::lock_guard guard(lock_);
    return destroyed_;
  }

 private:
  // Stores the newest state of the order dialog and ignores windows with other captions. Once
  // shown is set it stays set, so a later WindowChanged does not clear it.
  void Keep(const user::WindowState& state, bool shown) {
    std::lock_guard guard(lock_);
    if (state.caption != u"New order") return;
    shown_ = shown_ || shown;
    last_ = state;
  }
  std::mutex lock_;
  bool shown_ = false;
  user::WindowState last_;
  std::vector<HWND> destroyed_;
};

// Gives the first control with this id, or null. The pointer leads into the state passed in, so it
// is valid only while that state lives and its list is unchanged; do not pass a temporary.
const user::ControlState* ById(const user::WindowState& state, int id) {
  for (const user::ControlState& control : state.controls)
    if (control.id == id) return &control;
  return nullptr;
}

// Installs a recording display, gives input to the dialog, and checks the reported state against
// the template and the input.
TEST(DialogBoxIndirect, ADisplayIsShownEveryControlWithItsKindNameAndStateAfterEachInput) {
  RecordingDisplay display;
  user::SetDisplayBackend(&display);
  {
    // The inner block ends the life of the dialog objects before the backend is set back to null
    // and display goes out of scope.
    Order read;
    OrderDialog order(&read);
    const HWND dialog = order.window;
    ASSERT_NE(dialog, nullptr);
    ModalRun& run = order.run;
    ASSERT_TRUE(drive::Type(GetDlgItem(dialog, kName), u"Ada  Lovelace"));
    ASSERT_TRUE(drive::Click(GetDlgItem(dialog, kUrgent)));
    EXPECT_TRUE(display.shown());
    // Waits for the effect of the last input, the click, so the typed text has been handled too.
    // The null check matters because the recorded state has no controls until the first report.
    const user::WindowState state = display.WaitFor([](const user::WindowState& reported) {
      const user::ControlState* urgent = ById(reported, kUrgent);
      return urgent != nullptr && urgent->checked == BST_CHECKED && urgent->focused;
    });
    EXPECT_EQ(state.handle, dialog);
    ASSERT_EQ(state.controls.size(), 7u);
    // index is the position in the template. The edit and the list box have no text of their own
    // to be named by, so they are expected under the name of the label before them, and OK reports
    // a different kind from Cancel because it is the default button.
    const struct {
      int index;
      const char* kind;
      const char16_t* name;
    } expected[] = {{0, "static", u"Name:"},     {1, "edit", u"Name:"},       {2, "checkbox", u"Urgent"},
                    {3, "static", u"Priority:"}, {4, "listbox", u"Priority:"}, {5, "defbutton", u"OK"},
                    {6, "button", u"Cancel"}};
    for (const auto& control : expected) {
      EXPECT_EQ(state.controls[static_cast<size_t>(control.index)].kind, control.kind);
      EXPECT_EQ(state.controls[static_cast<size_t>(control.index)].accessibleName, control.name);
    }
    // The doubled space checks that text is reported exactly as typed, not collapsed.
    EXPECT_EQ(ById(state, kName)->text, u"Ada  Lovelace");
    EXPECT_EQ(ById(state, kUrgent)->checked, BST_CHECKED);
    EXPECT_TRUE(ById(state, kUrgent)->focused);
    EXPECT_EQ(ById(state, kPriority)->items, (std::vector<std::u16string>{u"Low", u"Normal", u"High"}));
    // Controls lie inside the client area, in pixels from its corner.
    const RECT client = state.client;
    for (const user::ControlState& control : state.controls) {
      EXPECT_GE(control.rect.left, 0);
      EXPECT_LE(control.rect.right, client.right - client.left);
      EXPECT_LE(control.rect.bottom, client.bottom - client.top);
    }
    // Closing the window ends the dialog the way Cancel does, hence IDCANCEL as the result.
    ASSERT_TRUE(drive::Close(dialog));
    EXPECT_EQ(run.Result(), IDCANCEL);
    EXPECT_EQ(display.destroyed(), std::vector<HWND>{dialog});
  }
  user::SetDisplayBackend(nullptr);
}

TEST(DialogBoxIndirect, BadInputFailsWithTheLastErrorAndNoWindow) {
  // A version of the extended form that does not exist.
  const WORD badVersion[] = {2, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Both faulty templates share the caption "Unknown", so one search after the loop can show that
  // neither left a window behind.
  DialogTemplateBuilder unknownClass(WS_POPUP, 0, 0, 100, 50, u"Unknown");
  unknownClass.Control(u"NoSuchClass", u"", 1, 0, 0, 0, 10, 10);
  DialogTemplateBuilder unknownOrdinal(WS_POPUP, 0, 0, 100, 50, u"Unknown");
  // 0x99 lies outside the predefined range of 0x80 to 0x85.
  unknownOrdinal.Control(0x99, u"", 1, 0, 0, 0, 10, 10);
  const struct {
    const char* what;
    const void* bytes;
    DWORD error;
  } cases[] = {
      {"no template", nullptr, ERROR_INVALID_PARAMETER},
      {"bad version", badVersion, ERROR_INVALID_DATA},
      {"unknown class name", unknownClass.Bytes(), ERROR_CANNOT_FIND_WND_CLASS},
      {"unknown class ordinal", unknownOrdinal.Bytes(), ERROR_CANNOT_FIND_WND_CLASS},
  };
  for (const auto& bad : cases) {
    // Cleared first so that an error left by the previous case cannot pass for this one's.
    SetLastError(0);
    // -1 means the dialog could not be created, which keeps it apart from any result given to
    // EndDialog here.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(bad.bytes), nullptr, OrderProc, 0), -1)
        << bad.what;
    EXPECT_EQ(GetLastError(), bad.error) << bad.what;
  }
  EXPECT_EQ(drive::WaitForWindow(u"Unknown", 0), nullptr);

  // A window handle that is gone.
  DialogTemplateBuilder order = OrderTemplate();
  // Created modeless so that the call returns at once with a handle this thread can destroy.
  const HWND gone = CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(order.Bytes()), nullptr, OrderProc, 0);
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  // The calls run while this array is being initialised, in the order listed; the loop below only
  // reports their outcomes. Reusing order is fine, since Bytes just writes the same count again.
  const struct {
    const char* what;
    bool failed;
  } calls[] = {
      {"SetWindowTextW", SetWindowTextW(gone, u"x") == FALSE},
      {"EndDialog", EndDialog(gone, IDOK) == FALSE},
      {"ShowWindow", ShowWindow(gone, SW_SHOW) == FALSE},
      {"GetWindowLongPtrW", GetWindowLongPtrW(gone, GWL_STYLE) == 0},
      {"DialogBoxIndirectParamW owned by it",
       DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(order.Bytes()), gone, OrderProc, 0) == -1},
      {"MessageBoxW owned by it", MessageBoxW(gone, u"text", nullptr, MB_OK) == 0},
  };
  for (const auto& call : calls) {
    EXPECT_TRUE(call.failed) << call.what;
  }
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(gone));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
