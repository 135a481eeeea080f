// Windows of a program's own class: creation, long values, relations, geometry, messages sent
// and posted (also across threads), timers, WM_QUIT, and wsprintfW.
#include <gtest/gtest.h>
#include <winerror.h>
#include <winuser.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "user/display_backend.h"

namespace {

// The window procedure's way to the running fixture's list; null between tests, when nothing is
// recorded.
std::vector<UINT>* seen = nullptr;

// Records the chosen messages in order of arrival. WM_USER + 7 is answered with the sum of its
// parameters and left out of the list, and a timer is stopped at its first tick.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (seen != nullptr && (message == WM_CREATE || message == WM_USER || message == WM_APP || message == WM_TIMER ||
                          message == WM_DESTROY))
    seen->push_back(message);
  if (message == WM_USER + 7) return static_cast<LRESULT>(wParam + lParam);
  if (message == WM_TIMER) KillTimer(window, wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

class OwnClass : public testing::Test {
 protected:
  void SetUp() override {
    // Set before any window exists, because WM_CREATE arrives inside CreateWindowExW. Every test's
    // list therefore starts with two of them, for top_ and child_.
    seen = &messages_;
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = RecordingProc;
    // Room for two pointer-sized values, at offsets 0 and 8.
    description.cbWndExtra = 16;
    description.lpszClassName = u"TestRecorder";
    atom_ = RegisterClassExW(&description);
    ASSERT_NE(atom_, 0);
    top_ = CreateWindowExW(0, u"TestRecorder", u"Top", WS_POPUP | WS_CAPTION | WS_BORDER, 100, 50, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    // The class name differs in case on purpose: class names are matched without regard to it. For
    // a child window the menu argument carries its identifier, here 42.
    child_ = CreateWindowExW(0, u"testrecorder", u"Child", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, top_,
                             reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_NE(child_, nullptr);
  }
  void TearDown() override {
    // Windows go before their class, which cannot be unregistered while one exists, and seen is
    // cleared last because WM_DESTROY is still recorded.
    DestroyWindow(top_);
    UnregisterClassW(u"TestRecorder", nullptr);
    seen = nullptr;
  }

  std::vector<UINT> messages_;
  ATOM atom_ = 0;
  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(OwnClass, LongValuesRelationsAndGeometry) {
  EXPECT_EQ(GetDlgCtrlID(child_), 42);
  EXPECT_EQ(GetDlgItem(top_, 42), child_);
  EXPECT_EQ(GetParent(child_), top_);
  EXPECT_EQ(GetAncestor(child_, GA_ROOT), top_);
  EXPECT_EQ(GetAncestor(top_, GA_PARENT), GetDesktopWindow());
  // SetWindowLongPtrW returns the value it replaces, 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(child_, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(child_, GWLP_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongPtrW(child_, 8, 77), 0);
  EXPECT_EQ(GetWindowLongPtrW(child_, 8), 77);
  SetLastError(0);
  // A value of 8 bytes at offset 8 ends exactly at 16; at offset 9 it would end at 17.
  EXPECT_EQ(GetWindowLongPtrW(child_, 9), 0) << "beyond the 16 extra bytes";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(RegisterClassExW(nullptr), 0);

  // The frame: a 1-pixel border and a caption around the client area.
  RECT client{};
  ASSERT_TRUE(GetClientRect(top_, &client));
  // The window is 300 wide, less one pixel of border on each side.
  EXPECT_EQ(client.right, 298);
  RECT child{};
  ASSERT_TRUE(GetWindowRect(child_, &child));
  POINT corner{0, 0};
  ClientToScreen(top_, &corner);
  EXPECT_EQ(child.left, corner.x + 10);
  EXPECT_EQ(child.top, corner.y + 20);
  POINT point{child.left, child.top};
  // From screen to child coordinates: the child has no border, so its own corner maps to 0,0.
  MapWindowPoints(nullptr, child_, &point, 1);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(top_, &placement));
  OffsetRect(&placement.rcNormalPosition, 40, 0);
  ASSERT_TRUE(SetWindowPlacement(top_, &placement));
  RECT moved{};
  GetWindowRect(top_, &moved);
  // The left edge was created at 100 and shifted by 40.
  EXPECT_EQ(moved.left, 140);

  std::vector<HWND> children;
  // TRUE asks for the next window; FALSE would stop the enumeration at the first child.
  EnumChildWindows(top_, [](HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children, std::vector<HWND>{child_});
  DestroyWindow(top_);
  EXPECT_FALSE(IsWindow(child_)) << "children go with their parent";
  EXPECT_EQ(messages_, (std::vector<UINT>{WM_CREATE, WM_CREATE, WM_DESTROY, WM_DESTROY}));
}

// The page tells the desktop's size after a program may have laid its windows out for a larger one.
TEST_F(OwnClass, ASmallerDesktopBringsShownWindowsBackOntoIt) {
  const HWND hidden = CreateWindowExW(0, u"TestRecorder", u"Hidden", WS_POPUP, 900, 900, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
  // SWP_NOSIZE makes the two zeros for the size count for nothing, so the window stays 300 by 200.
  // SWP_SHOWWINDOW matters too, as windows not shown are left alone.
  SetWindowPos(top_, nullptr, 900, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  qvx::user::SetDesktopSize(1000, 700);
  RECT shown{};
  RECT kept{};
  GetWindowRect(top_, &shown);
  GetWindowRect(hidden, &kept);
  qvx::user::SetDesktopSize(1280, 1024);
  DestroyWindow(hidden);
  // The window reached to 1200 by 800 on a desktop of 1000 by 700, so it moves back to 1000 - 300
  // = 700 and 700 - 200 = 500.
  EXPECT_EQ(shown.left, 700);
  EXPECT_EQ(shown.top, 500);
  EXPECT_EQ(shown.right - shown.left, 300) << "moved, not resized";
  EXPECT_EQ(kept.left, 900) << "a hidden window stays where it was put";
}

TEST_F(OwnClass, PostedMessagesComeInOrderAndSentOnesAnswerAcrossThreads) {
  PostMessageW(child_, WM_APP, 0, 0);
  PostMessageW(child_, WM_USER, 0, 0);
  MSG message{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    DispatchMessageW(&message);
  }
  // Skips the two WM_CREATE from SetUp.
  EXPECT_EQ(std::vector<UINT>(messages_.begin() + 2, messages_.end()), (std::vector<UINT>{WM_APP, WM_USER}));

  // Another thread's SendMessageW is answered while this thread waits in GetMessageW.
  std::atomic<LRESULT> answer{0};
  std::thread other([&] {
    answer = SendMessageW(child_, WM_USER + 7, 40, 2);
    // Posted after SendMessageW has returned, so once it arrives the answer is stored. It also
    // ends the wait below, since a sent message is handled inside GetMessageW without making it
    // return.
    PostMessageW(top_, WM_APP + 1, 0, 0);
  });
  ASSERT_TRUE(GetMessageW(&message, nullptr, WM_APP + 1, WM_APP + 1));
  other.join();
  EXPECT_EQ(message.message, static_cast<UINT>(WM_APP + 1));
  EXPECT_EQ(answer, 42);

  ASSERT_EQ(SetTimer(child_, 5, 10, nullptr), 5u);
  ASSERT_TRUE(GetMessageW(&message, child_, WM_TIMER, WM_TIMER));
  EXPECT_EQ(message.wParam, 5u);
  // RecordingProc kills the timer during this call, so KillTimer below finds none.
  DispatchMessageW(&message);
  EXPECT_FALSE(KillTimer(child_, 5)) << "the procedure killed it";

  PostQuitMessage(3);
  // GetMessageW returns 0 for WM_QUIT, which still fills the message with the exit code in wParam.
  EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

TEST(Wsprintf, FormatsAsThePlatformDoes) {
  // A width counts the sign and pads with zeros or spaces: -42 in "%05d" takes five characters,
  // "-0042". "%#X" writes its prefix in capitals as well.
  const struct {
    const char16_t* format;
    int value;
    const char16_t* expected;
  } cases[] = {
      {u"%d copies", 3, u"3 copies"}, {u"%05d", -42, u"-0042"}, {u"%-4d|", 7, u"7   |"},
      {u"%x", 255, u"ff"},           {u"%#X", 255, u"0XFF"},   {u"%u%%", 50, u"50%"},
  };
  for (const auto& each : cases) {
    char16_t out[64] = {};
    const int length = wsprintfW(out, each.format, each.value);
    EXPECT_EQ(std::u16string(out), each.expected) << std::u16string(each.format).size();
    // The length returned leaves out the terminator.
    EXPECT_EQ(length, static_cast<int>(std::u16string(each.expected).size()));
  }
  char16_t out[64] = {};
  // The precision cuts the string to its first three characters.
  wsprintfW(out, u"%s: %.3s", u"Name", u"Lovelace");
  EXPECT_EQ(std::u16string(out), u"Name: Lov");
}

}  // namespace
