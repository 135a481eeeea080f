/*
 * Tests how a Desktop carries messages between programs, which own windows, and pages, which show
 * them. Window reports enter through FromProgram and reach the pages with a key for each window.
 * Input enters through FromPage, is led by that key to one program and arrives there with the
 * program's own handle. RecordingPeer stands in at both ends and keeps what it is sent in order,
 * so the tests find messages by position.
 */
#include "desktop.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qvx::display {
namespace {

using nlohmann::json;

class RecordingPeer : public Peer {
 public:
  // Parsing throws on malformed text, so a message that is not JSON fails the test at once.
  void Send(std::shared_ptr<const std::string> message) override { messages.push_back(json::parse(*message)); }
  std::vector<json> messages;
};

// A program's report of a window, as the display module writes it.
std::string Shown(uint64_t handle, const char* caption, const char* type = "shown") {
  // The line is assembled by hand because a json object would print its keys sorted, with hwnd
  // before t. The position of the members matters: a line with w in front is among those refused
  // below.
  return std::string(R"({"t":")") + type + R"(","hwnd":)" + std::to_string(handle) + R"(,"w":)" +
         json{{"hwnd", handle}, {"caption", caption}}.dump() + "}";
}

class DesktopTest : public testing::Test {
 protected:
  Desktop desktop;
  std::shared_ptr<RecordingPeer> first = std::make_shared<RecordingPeer>();
  std::shared_ptr<RecordingPeer> second = std::make_shared<RecordingPeer>();
  std::shared_ptr<RecordingPeer> page = std::make_shared<RecordingPeer>();

  // A program connected, past the desktop's greeting.
  uint64_t Connect(const std::shared_ptr<RecordingPeer>& program) {
    const uint64_t id = desktop.AddProgram(program);
    program->messages.clear();
    return id;
  }
};

TEST_F(DesktopTest, APageOpenedLaterGetsEveryWindowInTheOrderShown) {
  const uint64_t a = desktop.AddProgram(first), b = desktop.AddProgram(second);
  ASSERT_TRUE(desktop.FromProgram(a, Shown(8, "Sheet")));
  ASSERT_TRUE(desktop.FromProgram(b, Shown(8, "Prompt")));
  ASSERT_TRUE(desktop.FromProgram(a, Shown(8, "Sheet, changed", "changed")));
  desktop.AddPage(page);
  // Three reports make two messages: the change replaces the first window's contents but keeps its
  // place before the second. Both windows have handle 8, so the handle alone cannot tell them
  // apart.
  ASSERT_EQ(page->messages.size(), 2u);
  EXPECT_EQ(page->messages[0]["w"]["caption"], "Sheet, changed");
  EXPECT_EQ(page->messages[1]["w"]["caption"], "Prompt");
  EXPECT_NE(page->messages[0]["key"], page->messages[1]["key"]) << "the same handle in two programs";
}

TEST_F(DesktopTest, InputReachesOnlyTheProgramOfItsWindow) {
  const uint64_t a = Connect(first), b = Connect(second);
  desktop.AddPage(page);
  desktop.FromProgram(a, Shown(12, "Sheet"));
  desktop.FromProgram(b, Shown(16, "Prompt"));
  // The page was there before both windows, so its second message announces the prompt and carries
  // that window's key.
  const std::string promptKey = page->messages[1]["key"];
  desktop.FromPage(*page, json{{"t", "click"}, {"key", promptKey}, {"h", 20}}.dump());
  ASSERT_EQ(second->messages.size(), 1u);
  // The page's key has become the handle of the top-level window, 16, while h is passed on as it
  // came.
  EXPECT_EQ(second->messages[0], (json{{"t", "click"}, {"top", 16}, {"h", 20}}));
  EXPECT_TRUE(first->messages.empty());
}

TEST_F(DesktopTest, IgnoresPageMessagesThatNameNoWindowOrNoInput) {
  const uint64_t a = Connect(first);
  desktop.AddPage(page);
  desktop.FromProgram(a, Shown(12, "Sheet"));
  const std::string key = page->messages[0]["key"];
  // The cases in turn are an unknown key, a type that is no input, a key that is not a string, a
  // type that is not a string, an array, and text that does not parse.
  for (const std::string& text : {json{{"t", "click"}, {"key", "9:12"}, {"h", 20}}.dump(),
                                 json{{"t", "shown"}, {"key", key}}.dump(), json{{"t", "click"}, {"key", 12}}.dump(),
                                 json{{"t", 1}}.dump(), std::string("[\"click\"]"), std::string("{not json")})
    desktop.FromPage(*page, text);
  EXPECT_TRUE(first->messages.empty());
  // The single message is the earlier report of the window, so the page gets no answer to bad
  // input.
  EXPECT_EQ(page->messages.size(), 1u);
}

TEST_F(DesktopTest, AnswersAPingOnTheSameConnection) {
  desktop.AddPage(page);
  desktop.FromPage(*page, R"({"t":"ping","id":7})");
  ASSERT_EQ(page->messages.size(), 1u);
  // The id comes back unchanged, which lets a page match the answer to its ping. No program needs
  // to be connected.
  EXPECT_EQ(page->messages[0], (json{{"t", "pong"}, {"id", 7}}));
}

TEST_F(DesktopTest, EveryProgramLearnsTheSizeOfTheDesktopAPageShows) {
  desktop.AddProgram(first);
  // Told at once that no page has shown a desktop yet, so it need not wait for one.
  EXPECT_EQ(first->messages, (std::vector<json>{json{{"t", "desktop"}}}));
  first->messages.clear();
  desktop.AddPage(page);
  // The refused sizes are zero, incomplete, too large or given as a string. The last width is 2^32
  // + 800 and would turn into a plausible 800 if it were cut to 32 bits.
  for (const char* refused : {R"({"t":"desktop","width":0,"height":600})", R"({"t":"desktop","width":800})",
                              R"({"t":"desktop","width":800,"height":1e9})", R"({"t":"desktop","width":"800","height":600})",
                              R"({"t":"desktop","width":4294968096,"height":600})"})
    desktop.FromPage(*page, refused);
  EXPECT_TRUE(first->messages.empty());
  desktop.FromPage(*page, R"({"t":"desktop","width":1280,"height":700})");
  desktop.AddProgram(second);
  const json size{{"t", "desktop"}, {"width", 1280}, {"height", 700}};
  // The connected program is told when the page reports its size, and the later one gets the size
  // as its greeting. Each has exactly one message, so no refused size was passed on or kept.
  EXPECT_EQ(first->messages, std::vector<json>{size});
  EXPECT_EQ(second->messages, std::vector<json>{size}) << "a program that connects later";
}

TEST_F(DesktopTest, WindowsLeaveWhenDestroyedOrWhenTheirProgramGoes) {
  const uint64_t a = desktop.AddProgram(first), b = desktop.AddProgram(second);
  desktop.AddPage(page);
  desktop.FromProgram(a, Shown(12, "Sheet"));
  desktop.FromProgram(a, Shown(16, "Child"));
  desktop.FromProgram(b, Shown(12, "Prompt"));
  ASSERT_TRUE(desktop.FromProgram(a, R"({"t":"destroyed","hwnd":16})"));
  desktop.RemoveProgram(b);
  std::vector<json> gone;
  for (const json& message : page->messages)
    if (message["t"] == "gone") gone.push_back(message["key"]);
  // The page's first three messages announce Sheet, Child and Prompt in that order. Child goes
  // because it was destroyed and Prompt because its program was removed. Sheet stays although it
  // has the same handle, 12, as Prompt.
  EXPECT_EQ(gone, (std::vector<json>{page->messages[1]["key"], page->messages[2]["key"]}));
  auto later = std::make_shared<RecordingPeer>();
  desktop.AddPage(later);
  ASSERT_EQ(later->messages.size(), 1u);
  EXPECT_EQ(later->messages[0]["w"]["caption"], "Sheet");
}

TEST_F(DesktopTest, RefusesProgramLinesOutsideTheProtocol) {
  const uint64_t a = desktop.AddProgram(first);
  // Many of these lines are close to valid: a missing or surplus brace, a member after w, a type
  // with one letter too many, a negative handle. The line with w before t is proper JSON and is
  // refused all the same, so a program must keep the order of members.
  for (const char* line : {"", "not json", "[1]", "{}", R"({"t":"shown"})", R"({"t":"shown","hwnd":-4,"w":{}})",
                           R"({"t":"shown","hwnd":4})", R"({"t":"shown","hwnd":4,"w":{"caption":"x"})",
                           R"({"t":"shown","hwnd":4,"w":[1]})", R"({"t":"shown","hwnd":4,"w":{"a":1}}})",
                           R"({"t":"shown","hwnd":4,"w":{"a":1},"x":{"b":2}})", R"({"t":"shownx","hwnd":4,"w":{}})",
                           R"({"w":{"hwnd":4},"t":"shown","hwnd":4})", R"({"t":"destroyed"})", R"({"t":"paint"})"})
    EXPECT_FALSE(desktop.FromProgram(a, line)) << line;
}

}  // namespace
}  // namespace qvx::display
