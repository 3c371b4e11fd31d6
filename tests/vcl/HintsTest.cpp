// Hints in the class library's core: Hint, ShowHint and a track bar's PositionToolTip read
// from a description, and the short part of a hint that a tooltip shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestForm.h"
#include "vcl/headless/HeadlessWidgetSet.h"

namespace {

// The test form's description with lines added after the first line that has `after`.
std::string With(const std::string& after, const std::string& lines) {
  std::string text(kTestDescription);
  // The new lines start just past the newline that ends the matching line. `after` must occur in
  // the description with a newline somewhere behind it: otherwise find gives npos, npos + 1 wraps
  // to 0 and the lines land at the very front.
  const std::size_t at = text.find('\n', text.find(after)) + 1;
  return text.insert(at, lines);
}

// The number of the line after the first that has `after`: where With() puts its first line.
int LineAfter(const std::string& after) {
  const std::string text(kTestDescription);
  const auto upTo = text.begin() + static_cast<std::ptrdiff_t>(text.find(after));
  return static_cast<int>(std::count(text.begin(), upTo, '\n')) + 2;
}

struct Hints : ::testing::Test {
  TApplication application;
  TTestForm* form = nullptr;
  // A member, so that the text handed to TTestForm::text lives on after Read() returns.
  std::string description;
  void Read(std::string text) {
    description = std::move(text);
    TTestForm::text = description;
    Application->CreateForm(form);
  }
  // Runs before the fixture's members are destroyed, so the form goes while the application still
  // exists. The static text is put back because later tests share it.
  void TearDown() override {
    delete form;
    TTestForm::text = kTestDescription;
  }
};

TEST_F(Hints, AreOffUnlessTheDescriptionSetsThem) {
  Read(std::string(kTestDescription));
  for (int i = 0; i < form->ControlCount(); ++i) {
    EXPECT_FALSE(form->Controls(i)->ShowHint()) << form->Controls(i)->Name;
    EXPECT_EQ(form->Controls(i)->Hint(), "") << form->Controls(i)->Name;
  }
  EXPECT_FALSE(form->ShowHint());
  EXPECT_EQ(form->Slider->PositionToolTip(), ptNone);
}

TEST_F(Hints, ComeFromTheDescription) {
  // The value joins strings with + and writes CR and LF as #13#10 outside the quotes; the hint
  // must come out as one string.
  Read(With("object Box",
            "    Hint = 'Cells' + '|All the cells'#13#10'of it'\n    ShowHint = True\n"));
  EXPECT_EQ(form->Box->Hint(), "Cells|All the cells\r\nof it");
  EXPECT_TRUE(form->Box->ShowHint());
  EXPECT_FALSE(form->Go->ShowHint());
}

TEST_F(Hints, PositionToolTipTakesEachSide) {
  const std::pair<const char*, TPositionToolTip> sides[] = {{"ptNone", ptNone},
                                                            {"ptTop", ptTop},
                                                            {"ptLeft", ptLeft},
                                                            {"ptBottom", ptBottom},
                                                            {"ptRight", ptRight}};
  for (const auto& [name, side] : sides) {
    Read(With("Position = 95", std::string("    PositionToolTip = ") + name + "\n"));
    EXPECT_EQ(form->Slider->PositionToolTip(), side) << name;
    delete form;
    // Cleared so that TearDown() does not delete the last form a second time.
    form = nullptr;
  }
}

TEST_F(Hints, FaultyValuesNameTheirLine) {
  struct Case {
    const char* after;
    const char* line;
    const char* fragment;
  };
  // In turn: a string for a Boolean, a number for a string, an unknown name, a valid name wrongly
  // quoted, and a property the class lacks.
  const Case cases[] = {
      {"object Box", "    ShowHint = 'yes'\n", "ShowHint needs"},
      {"object Box", "    Hint = 3\n", "Hint needs a string"},
      {"Position = 95", "    PositionToolTip = ptMiddle\n", "has no value ptMiddle"},
      {"Position = 95", "    PositionToolTip = 'ptTop'\n", "PositionToolTip needs"},
      {"object Go", "    PositionToolTip = ptTop\n", "TButton has no property PositionToolTip"},
  };
  for (const Case& c : cases) {
    const std::string text = With(c.after, c.line);
    TTestForm::text = text;
    TTestForm* bad = nullptr;
    try {
      Application->CreateForm(bad);
      ADD_FAILURE() << c.line << ": no error";
    } catch (const Exception& e) {
      const std::string line = "line " + std::to_string(LineAfter(c.after)) + ":";
      EXPECT_NE(e.Message.find(line), String::npos) << c.line << e.Message;
      EXPECT_NE(e.Message.find(c.fragment), String::npos) << c.line << e.Message;
    }
    // A failed CreateForm must leave the caller's pointer null.
    EXPECT_EQ(bad, nullptr);
  }
}

TEST(GetShortHint, IsTheTextBeforeTheFirstBar) {
  // Without a bar the whole text is the short hint; with a leading bar it is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},           {"Board", "Board"}, {"Board|the long text", "Board"},
      {"|only long", ""}, {"a|b|c", "a"},     {"a||", "a"}};
  for (const auto& [hint, shortHint] : cases) EXPECT_EQ(GetShortHint(hint), shortHint) << hint;
}

}  // namespace
