// The dynamic variables dialog (template 101) on a sheet's context: the sorted descriptions, where
// "Add" puts a token (the end of the text, or over the selection), the 127-character room, and
// the text handed back on OK only.
#include <gtest/gtest.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "dynamic_variables_dialog.h"
#include "panelkit_ids.h"
#include "watermark_editor_fixture.h"

namespace {

namespace drive = qvx::user::testing;

class DynamicVariables : public ui_test::WatermarkDialogs {
 protected:
  // Clears the whole buffer first, because copy writes no terminator and an earlier, longer text
  // would show through. dialogResult is set to 0 so that a 1 or 2 found later must come from this
  // run.
  void Open(const std::u16string& text) {
    std::fill(std::begin(context_->dynamicTextBuffer), std::end(context_->dynamicTextBuffer), 0);
    text.copy(context_->dynamicTextBuffer, 127);
    context_->dialogResult = 0;
    Run(IDD_DYNAMIC_VARIABLES, panelkit::DynamicVariablesDlgProc, context_.get(), u"Configure Dynamic Watermarks");
  }
  // The choice has to come first: the Add button is disabled until a description is selected.
  void Add(const std::u16string& description) {
    Choose(IDC_VARIABLES_LIST, description);
    Click(IDC_VARIABLES_ADD);
  }
  std::u16string Text() { return State(IDC_VARIABLES_TEXT).text; }
};

TEST_F(DynamicVariables, ListsTheDescriptionsSortedAndStartsWithOkAndAddDisabled) {
  Open(u"Page ");
  EXPECT_EQ((std::vector<std::u16string>{u"Date (dd/mm/yyyy format)", u"Date (long format)", u"Date (short format)",
                                         u"Host/computer name", u"Page number", u"Percent (%) symbol",
                                         u"Printer model name", u"Printer name", u"Time (hh:mm format)",
                                         u"Time (military format)", u"Time (standard format)", u"User name"}),
            State(IDC_VARIABLES_LIST).items);
  // OK follows changes to the text, not its presence. It is off with the text handed in, comes on
  // with the first typed character and goes off again when the field is emptied.
  EXPECT_FALSE(State(IDOK).enabled) << "even with a text";
  EXPECT_FALSE(State(IDC_VARIABLES_ADD).enabled);
  ASSERT_TRUE(drive::Type(Control(IDC_VARIABLES_TEXT), u"x"));
  EXPECT_TRUE(State(IDOK).enabled);
  Paste(IDC_VARIABLES_TEXT, u"");
  EXPECT_FALSE(State(IDOK).enabled);
  Paste(IDC_VARIABLES_TEXT, u"Page ");
  Add(u"Page number");
  EXPECT_TRUE(State(IDC_VARIABLES_ADD).enabled);
  EXPECT_EQ(u"Page %pagenumber%", Text());
  Add(u"Percent (%) symbol");
  // The percent symbol is inserted as two percent signs, so together with the one closing
  // %pagenumber% the text ends in three.
  EXPECT_EQ(u"Page %pagenumber%%%", Text());
  Click(IDOK);
  // The run's result is 1 for Cancel as well. Only dialogResult tells the two apart: 1 for OK, 2
  // for Cancel.
  EXPECT_EQ(1, run_->Result());
  EXPECT_EQ(1, context_->dialogResult);
  EXPECT_EQ(u"Page %pagenumber%%%", std::u16string(context_->dynamicTextBuffer));
}

TEST_F(DynamicVariables, AddAppendsWithoutASelectionAndReplacesOne) {
  Open(u"Draft copy");
  // Start and end are equal, so this is a caret without a selection. The token must go to the end
  // of the text and not to the caret.
  SendMessageW(Control(IDC_VARIABLES_TEXT), EM_SETSEL, 3, 3);
  Add(u"Time (standard format)");
  EXPECT_EQ(u"Draft copy%time%", Text()) << "the caret in the middle";
  // Selects the five characters of Draft, which the token then replaces while the rest stays.
  SendMessageW(Control(IDC_VARIABLES_TEXT), EM_SETSEL, 0, 5);
  Add(u"User name");
  EXPECT_EQ(u"%Username% copy%time%", Text());

  // The field has room for 127 characters, so only two of the six in %time% still fit behind 125:
  // the percent sign and the t.
  Paste(IDC_VARIABLES_TEXT, std::u16string(125, u'a'));
  SendMessageW(Control(IDC_VARIABLES_TEXT), EM_SETSEL, 125, 125);
  Add(u"Time (standard format)");
  EXPECT_EQ(std::u16string(125, u'a') + u"%t", Text()) << "cut to 127 characters";

  // Cancel after additions leaves the text handed in, and still ends with 1.
  Click(IDCANCEL);
  EXPECT_EQ(1, run_->Result());
  EXPECT_EQ(2, context_->dialogResult);
  EXPECT_EQ(u"Draft copy", std::u16string(context_->dynamicTextBuffer));
}

TEST_F(DynamicVariables, InsertVariableTokenMatchesDescriptionsInAnyCase) {
  struct Case {
    const char16_t* description;
    const char16_t* appended;
  };
  // Case is ignored, but the description must match as a whole: User is only the beginning of User
  // name and appends nothing, like the empty text.
  for (const Case& c : {Case{u"USER NAME", u"%Username%"}, Case{u"date (long format)", u"%datelong%"},
                        Case{u"Printer name", u"%printer%"}, Case{u"", u""}, Case{u"User", u""}}) {
    WCHAR text[128] = u"A ";
    panelkit::InsertVariableToken(text, c.description);
    EXPECT_EQ(std::u16string(u"A ") + c.appended, std::u16string(text)) << psdriver_test::Narrow(c.description);
  }
  // A null description must leave the text as it was.
  WCHAR text[128] = u"A ";
  panelkit::InsertVariableToken(text, nullptr);
  EXPECT_EQ(u"A ", std::u16string(text));
}

}  // namespace
