/*
 * Tests DispatchInput, which turns one JSON message into one call on the window system. The
 * recording seam takes the place of that system: its input functions append a line of text to a
 * global list and report success. Shown tells the dispatcher which windows and controls the
 * display knows. Accepted messages must leave exactly one expected line in the list, refused ones
 * none. The list is shared by all cases, so each must clear it before dispatching.
 */
#include "input_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvx::display {
namespace {

using nlohmann::json;

// What reached the window system, one line per call.
std::vector<std::string> calls;

// The handles are plain numbers that are never dereferenced; N turns H(12) back into the text 12.
HWND H(uintptr_t value) { return reinterpret_cast<HWND>(value); }
std::string N(HWND window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); }

// The functions are matched to the seam's members by position. Several have the same signature,
// such as those for click, close and focus, so swapping two would still compile and record the
// wrong word. The comma in the return statements records the line first and then yields true.
const user::DisplaySeam kRecordingSeam{
    [](user::DisplayBackend*) {},
    [](int, int) {},
    [](HWND, user::WindowState*) { return false; },
    [](HWND c) { return calls.push_back("click " + N(c)), true; },
    [](HWND c, const std::u16string& text) { return calls.push_back("text " + N(c) + " " + std::to_string(text.size())), true; },
    [](HWND c, UINT vk, bool shift, bool alt) {
      return calls.push_back("key " + N(c) + " " + std::to_string(vk) + (shift ? " shift" : "") + (alt ? " alt" : "")), true;
    },
    [](HWND c, const std::vector<int>& indices) {
      std::string line = "select " + N(c);
      for (int i : indices) line += " " + std::to_string(i);
      return calls.push_back(line), true;
    },
    [](HWND top, int x, int y) { return calls.push_back("move " + N(top) + " " + std::to_string(x) + " " + std::to_string(y)), true; },
    [](HWND top) { return calls.push_back("close " + N(top)), true; },
    [](HWND c) { return calls.push_back("focus " + N(c)), true; },
    [](HWND c, int item) { return calls.push_back("dblclick " + N(c) + " " + std::to_string(item)), true; },
    [](HWND c, int from, int to) { return calls.push_back("sel " + N(c) + " " + std::to_string(from) + " " + std::to_string(to)), true; },
};

// Window 8 was shown with its controls 12 and 16.
bool Shown(HWND top, HWND control) { return top == H(8) && (control == H(8) || control == H(12) || control == H(16)); }

TEST(InputDispatch, TurnsEachInputIntoItsCall) {
  const struct {
    const char* message;
    const char* call;
  } cases[] = {
      {R"({"t":"click","top":8,"h":12})", "click 12"},
      {R"({"t":"text","top":8,"h":12,"s":"Adé"})", "text 12 3"},
      {R"({"t":"key","top":8,"h":16,"vk":9,"shift":true,"alt":false})", "key 16 9 shift"},
      {R"({"t":"key","top":8,"h":16,"vk":85,"alt":true})", "key 16 85 alt"},
      {R"({"t":"select","top":8,"h":16,"i":[0,2]})", "select 16 0 2"},
      {R"({"t":"select","top":8,"h":8,"i":[1]})", "select 8 1"},
      {R"({"t":"move","top":8,"x":-20,"y":40})", "move 8 -20 40"},
      {R"({"t":"close","top":8})", "close 8"},
      {R"({"t":"focus","top":8,"h":16})", "focus 16"},
      {R"({"t":"dblclick","top":8,"h":16,"i":2})", "dblclick 16 2"},
      {R"({"t":"dblclick","top":8,"h":12})", "dblclick 12 -1"},
      {R"({"t":"sel","top":8,"h":12,"from":0,"to":3})", "sel 12 0 3"},
  };
  // The table also fixes the defaults: a missing shift or alt means false, and a missing dblclick
  // item becomes -1. The text case records 3 because the length is counted in UTF-16 units, where
  // the accented letter takes one, not in its two UTF-8 bytes.
  for (const auto& c : cases) {
    calls.clear();
    EXPECT_TRUE(DispatchInput(json::parse(c.message), kRecordingSeam, Shown)) << c.message;
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.message;
  }
}

TEST(InputDispatch, RefusesInputThatIsMalformedOrForWhatWasNotShown) {
  // Several cases sit just outside a range. Key codes 0 and 256 are refused, and 2147483648 is one
  // more than an int can hold. The index 4294967296 is 2^32 and would become 0 if it were cut to
  // 32 bits. An explicit dblclick item of -1 is refused, though leaving the item out produces that
  // same value.
  for (const char* message : {
           R"({"t":"click","top":8,"h":20})",            // a control the display was not shown
           R"({"t":"click","top":24,"h":12})",           // a window not shown
           R"({"t":"close","top":12})",                  // a control is no top-level window
           R"({"t":"click","h":12})",                    // no window
           R"({"t":"click","top":8,"h":-12})",
           R"({"t":"click","top":8,"h":"12"})",
           R"({"t":"text","top":8,"h":12,"s":5})",
           R"({"t":"key","top":8,"h":12,"vk":0})",
           R"({"t":"key","top":8,"h":12,"vk":256})",
           R"({"t":"key","top":8,"h":12})",
           R"({"t":"select","top":8,"h":16,"i":[1,"2"]})",
           R"({"t":"select","top":8,"h":16,"i":[4294967296]})",
           R"({"t":"select","top":8,"h":16,"i":1})",
           R"({"t":"dblclick","top":8,"h":16,"i":-1})",
           R"({"t":"dblclick","top":8,"h":16,"i":"1"})",
           R"({"t":"sel","top":8,"h":12,"from":-1,"to":3})",  // -1 would mean "no selection" or "to the end"
           R"({"t":"sel","top":8,"h":12,"from":0,"to":65535})",
           R"({"t":"sel","top":8,"h":12,"from":0})",
           R"({"t":"move","top":8,"x":1})",
           R"({"t":"move","top":8,"x":1,"y":2147483648})",
           R"({"t":"paint","top":8,"h":12})",
           R"({"top":8,"h":12})",
           R"([1,2])",
       }) {
    calls.clear();
    EXPECT_FALSE(DispatchInput(json::parse(message), kRecordingSeam, Shown)) << message;
    // Returning false is not enough, because a message must be checked completely before anything
    // is called. For the indices 1 and "2", item 1 must not be selected before the string is
    // noticed.
    EXPECT_TRUE(calls.empty()) << message;
  }
}

}  // namespace
}  // namespace qvx::display
