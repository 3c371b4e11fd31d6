// The form layer with the headless widgetset: reading descriptions, binding, the event loop
// and the error box.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "TestForm.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/headless/HeadlessExtCtrls.h"
#include "vcl/headless/HeadlessWidgetSet.h"

namespace {

// Each test deletes its form in TearDown, before the application member is destroyed, and the
// pointer starts null so that a test creating no form can still be torn down. A test that deletes
// the form itself must set the pointer back to null, or TearDown would delete it twice. The
// description text and the recorded message boxes are reset here because they live outside the
// fixture.
struct FormFixture : ::testing::Test {
  TApplication application;  // each test runs a fresh program
  void SetUp() override {
    TTestForm::text = kTestDescription;
    Headless().MessageBoxes.clear();
  }
  void TearDown() override { delete form; }
  TTestForm* form = nullptr;
};

// Reads back, through the form and its fields, what the description gave. ASSERT guards each
// pointer that later lines dereference, while EXPECT lets the remaining values be reported
// together.
TEST_F(FormFixture, DescriptionSetsEveryProperty) {
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Application->MainForm, form);
  EXPECT_EQ(form->Name, "TestForm");
  // The apostrophe and the # must both arrive as plain characters of the caption, though outside a
  // string # starts a character code.
  EXPECT_EQ(form->Caption(), "It's a #test form!");
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 20);
  EXPECT_EQ(form->ClientWidth(), 240);
  EXPECT_EQ(form->ClientHeight(), 120);
  EXPECT_EQ(form->Position(), poDesigned);
  EXPECT_EQ(form->Font.Name, "Tahoma");
  EXPECT_EQ(form->Font.Height, -11);

  ASSERT_NE(form->Box, nullptr);
  ASSERT_NE(form->Slider, nullptr);
  ASSERT_NE(form->Field, nullptr);
  ASSERT_NE(form->Go, nullptr);
  ASSERT_NE(form->Note, nullptr);
  EXPECT_EQ(form->ControlCount(), 5);
  for (int i = 0; i < form->ControlCount(); ++i) EXPECT_EQ(form->Controls(i)->Parent(), form);
  EXPECT_EQ(form->FindComponent("Go"), form->Go);

  EXPECT_EQ(form->Slider->Min(), 0);
  EXPECT_EQ(form->Slider->Max(), 100);
  EXPECT_EQ(form->Slider->Position(), 95);
  EXPECT_EQ(form->Slider->Frequency(), 10);
  EXPECT_EQ(form->Slider->LineSize(), 1);
  EXPECT_EQ(form->Slider->PageSize(), 2);
  EXPECT_EQ(form->Slider->Height(), 37);
  EXPECT_EQ(form->Field->Text(), "05");
  EXPECT_EQ(form->Go->Caption(), "Go");
  EXPECT_FALSE(form->Go->Default());
  EXPECT_FALSE(form->Go->Cancel());
  EXPECT_EQ(form->Note->Caption(), "Two  spaces");
  EXPECT_FALSE(form->Note->CanFocus());
  EXPECT_EQ(form->Note->FocusControl(), form->Field);
  EXPECT_EQ(form->Box->Width(), 30);
  EXPECT_EQ(form->Box->Height(), 20);

  // Tab order follows TabOrder, and only controls that take the focus are in it.
  const auto tabs = form->TabList();
  // Three of the five controls are listed: the paint box and the label take no focus.
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], form->Field);
  EXPECT_EQ(tabs[1], form->Go);
  EXPECT_EQ(tabs[2], form->Slider);
}

// The picture belongs to the paint box and not to its window peer. The test follows one red pixel
// through a move, the loss of the peer and a resize; only the resize may discard it.
TEST_F(FormFixture, PaintBoxKeepsWhatWasDrawnAndStartsInTheFormsColour) {
  Application->CreateForm(form);
  const TPixelSurface& surface = form->Box->Surface();
  ASSERT_EQ(surface.Width(), 30);
  ASSERT_EQ(surface.Height(), 20);
  EXPECT_EQ(surface.Pixel(0, 0), clBtnFace);
  // The far corner of a 30 by 20 surface, so the whole area was filled and not just its start.
  EXPECT_EQ(surface.Pixel(29, 19), clBtnFace);

  form->Show();
  // The invalidation counter exists only on the headless peer, hence the cast from the general
  // peer type.
  const auto* peer = dynamic_cast<THeadlessPaintBoxPeer*>(form->Box->Peer());
  ASSERT_NE(peer, nullptr);
  // Showing the form may already have invalidated the box, so the count is compared with this
  // starting value and not with zero.
  const int before = peer->Invalidations;
  form->Box->Canvas->Brush->Color = clRed;
  form->Box->Canvas->Rectangle(0, 0, 10, 10);
  EXPECT_GT(peer->Invalidations, before);
  // The pixel (5, 5) lies well inside the 10 by 10 rectangle, so it shows the brush's colour and
  // not the outline.
  EXPECT_EQ(surface.Pixel(5, 5), clRed);
  // Moving the box, or losing its window and getting a new one, keeps the picture.
  form->Box->Left = 8;
  // The peer pointer taken above must not be used after this call; the new window made by Show has
  // a peer of its own.
  form->DestroyPeers();
  EXPECT_EQ(form->Box->Peer(), nullptr);
  form->Show();
  EXPECT_NE(form->Box->Peer(), nullptr);
  EXPECT_EQ(form->Box->Surface().Pixel(5, 5), clRed);
  // A new size starts a fresh picture in the form's colour.
  form->Box->Width = 40;
  EXPECT_EQ(form->Box->Surface().Width(), 40);
  // The red pixel would still fit in the 40 pixel wide surface, so finding the form's colour here
  // shows that the old picture was not copied over.
  EXPECT_EQ(form->Box->Surface().Pixel(5, 5), clBtnFace);
}

// The steps are queued before Run and handled in order, so each change of the text takes effect
// before the click that follows it. The first click succeeds, the second raises the library's own
// Exception and the third something else.
TEST_F(FormFixture, ClicksReachHandlersAndErrorsGoToTheBox) {
  Application->CreateForm(form);
  auto& ws = Headless();
  int afterwards = 0;
  ws.Post([&] { form->Go->Click(); });
  ws.Post([&] { form->Field->Text = "fail"; });
  ws.Post([&] { form->Go->Click(); });
  ws.Post([&] { form->Field->Text = "std"; });
  ws.Post([&] { form->Go->Click(); });
  ws.Post([&] { ++afterwards; });
  ws.Post([&] { form->Close(); });
  ws.Post([&] { afterwards += 100; });  // after Close: never runs
  Application->Run();

  // Clicks that end in an exception are counted too, so the handler ran all three times.
  EXPECT_EQ(form->clicks, 3);
  EXPECT_EQ(form->sender, form->Go);
  // One means that the loop went on after both errors and stopped at Close; 101 would mean that it
  // also ran the step posted after Close.
  EXPECT_EQ(afterwards, 1);
  ASSERT_EQ(ws.MessageBoxes.size(), 2u);
  EXPECT_EQ(ws.MessageBoxes[0].Text, "'fail' is not a valid integer value.");
  EXPECT_EQ(ws.MessageBoxes[0].Caption, Application->Title);
  // What is not one of ours shows as an empty message.
  EXPECT_EQ(ws.MessageBoxes[1].Text, "");
}

TEST_F(FormFixture, ShowExceptionAddsAFullStopOnlyAfterCharactersAboveIt) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // The last character is compared with the full stop, 0x2E. In "a/" the slash is 0x2F, so a stop
  // is added; in "a-" the hyphen is 0x2D, so none is. The exclamation mark (0x21) and the
  // apostrophe (0x27) are below it too, a stop itself is not above it, and an empty message stays
  // empty.
  const Case cases[] = {
      {"abc", "abc."}, {"abc.", "abc."}, {"", ""},     {"wow!", "wow!"},          {"a-", "a-"},
      {"a/", "a/."},   {"12", "12."},    {"x'", "x'"}, {"\xC3\xA9", "\xC3\xA9."},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the one box counted below belongs to this message.
    Headless().MessageBoxes.clear();
    const Exception e(c.message);
    Application->ShowException(&e);
    ASSERT_EQ(Headless().MessageBoxes.size(), 1u);
    EXPECT_EQ(Headless().MessageBoxes[0].Text, c.shown) << c.message;
  }
}

// A NUL in the message would end it where a toolkit takes a C string; the box shows U+2400
// in its place and everything after it, and the plain text keeps the NUL.
TEST(BoxMessage, ShowsEachNulAsTheSymbolForNullAndKeepsTheRest) {
  using namespace std::string_literals;
  struct Case {
    String message;
    String shown;
  };
  const String nul = "\xE2\x90\x80";
  const String in = "\xE2\x81\xA8", out = "\xE2\x81\xA9";  // the quoted text's isolates
  // The s suffix keeps the length of the literal; without it the string would end at the first
  // NUL. The first literal is split before the 2 because "\02" would be read as a single octal
  // escape. The messages without quotes get no isolates, only the symbol.
  const Case cases[] = {
      {"'1\0"
       "2' is not a valid integer value."s,
       "'" + in + "1" + nul + "2" + out + "' is not a valid integer value."},
      {"'\0\0' is not a valid integer value."s,
       "'" + in + nul + nul + out + "' is not a valid integer value."},
      {"\0"s, nul},
      {"a\0b\0"s, "a" + nul + "b" + nul},
  };
  for (const Case& c : cases) {
    const TBoxMessage box = BoxMessageFor(c.message);
    EXPECT_EQ(box.Shown, c.shown);
    EXPECT_EQ(box.Plain, c.message);
  }
}

TEST(Title, ComesFromTheExecutablesName) {
  // The folder is cut off at the last slash or backslash, then the name at its first dot, and all
  // but the first character is lower-cased: "/opt/x.y/MY.PROG.exe" gives "MY.PROG.exe", then "MY",
  // then "My". The literals with É are split before "COLE" because C is a hexadecimal digit and
  // would be read as part of the escape.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/x/Deterrence", "Deterrence"},
      {"/opt/x.y/MY.PROG.exe", "My"},
      {"deterrence", "deterrence"},  // the first character is kept as it is
      {"A", "A"},
      {"", ""},
      {"C:\\Program Files\\Deterrence.exe", "Deterrence"},
      {"C:\\x.y/DETERRENCE.EXE", "Deterrence"},
      {"/opt/D\xC3\x89"
       "COLE.exe",
       "D\xC3\xA9"
       "cole"},  // DÉCOLE: É lower-cased too
      {"\xC3\x89"
       "COLE.exe",
       "\xC3\x89"
       "cole"},  // ÉCOLE: a capital first stays
      {"\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91",
       "\xCE\x91\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1"},                  // ΑΘΗΝΑ
      {"\xD0\x9C\xD0\x98\xD0\xA0.exe", "\xD0\x9C\xD0\xB8\xD1\x80"},  // МИР
      {"AB\xFF\xC3.exe", "Ab\xFF\xC3"},                              // bytes that are not UTF-8
  };
  for (const auto& [file, title] : cases) EXPECT_EQ(TitleFromFileName(file), title) << file;
}

TEST(Title, OfTheApplicationComesFromTheWidgetsetsExecutable) {
  TApplication application;
  EXPECT_EQ(Application, &application);
  EXPECT_EQ(Application->Title, "Project1");
}

// Uses no fixture, because the fixture's own application would already exist at the first check.
TEST(Application, LivesExactlyAsLongAsTheObjectMainMakes) {
  EXPECT_EQ(Application, nullptr);
  // Never deleted here: the application destroys the form at the closing brace, and the pointer
  // must not be used after that.
  TTestForm* form = nullptr;
  {
    TApplication application;
    TTestForm::text = kTestDescription;
    Application->CreateForm(form);
    Application->Run();  // nothing posted: shows the form and returns
    EXPECT_TRUE(form->Visible());
    EXPECT_NE(form->Peer(), nullptr);
  }  // forms and peers go with it
  EXPECT_EQ(Application, nullptr);
  TApplication again;  // a second program in the same process starts afresh
  EXPECT_EQ(Application->MainForm, nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

// The test form's label block, and its description without it.
std::string LabelBlock() {
  const std::string text(kTestDescription);
  const auto from = text.find("  object Note: TLabel");
  // The 6 is the length of "  end\n", so the block includes its own closing line. The search takes
  // the first such line after the label's start, which is right only while the label holds no
  // nested object.
  return text.substr(from, text.find("  end\n", from) + 6 - from);
}
std::string MissingControl() {
  std::string text(kTestDescription);
  // The block must occur word for word in the description, since erase throws when given a
  // position that was not found.
  return text.erase(text.find(LabelBlock()), LabelBlock().size());
}

// The label written first, so that its FocusControl names a control further down, and
// given the names of other controls.
std::string LabelFirst(const std::string& focusControl) {
  std::string label = LabelBlock();
  const auto at = label.find("Field");
  // The 5 is the length of "Field", whose first occurrence in the block must be the value of
  // FocusControl. The argument goes in as it stands, so a caller can pass a quoted string to get a
  // value of the wrong kind.
  label.replace(at, 5, focusControl);
  std::string text = MissingControl();
  return text.insert(text.find("  object Box: TPaintBox"), label);
}

TEST_F(FormFixture, FocusControlMayNameAControlFurtherDown) {
  // None of these controls exists yet when the label is read, so the name can be resolved only
  // after they have been created.
  for (const char* name : {"Field", "Slider", "Go"}) {
    const std::string text = LabelFirst(name);
    TTestForm::text = text;
    Application->CreateForm(form);
    EXPECT_EQ(form->Controls(0), form->Note);  // created first
    EXPECT_EQ(form->Note->FocusControl(), form->FindComponent(name));
    delete form;
    form = nullptr;
  }
}

TEST_F(FormFixture, LabelLetsGoOfAFocusControlThatIsDestroyed) {
  // Written first, the label outlives its control when the form destroys its components
  // (the last created first), and must not keep a dangling pointer meanwhile.
  const std::string text = LabelFirst("Slider");
  TTestForm::text = text;
  Application->CreateForm(form);
  form->Show();
  ASSERT_EQ(form->Note->FocusControl(), form->Slider);
  // Deleting a control does not clear the form's field for it, so the test does that itself. The
  // label, however, must have dropped its pointer by the check below.
  delete form->Slider;
  form->Slider = nullptr;
  EXPECT_EQ(form->Note->FocusControl(), nullptr);
  form->Note->SetFocusControl(form->Field);
  EXPECT_EQ(form->Note->FocusControl(), form->Field);
  // Here the label still points at Field. Field was created later and so is destroyed first, which
  // takes the label through the same release during the form's own destruction.
  delete form;
  form = nullptr;
}

// OnChange of an edit and a track bar binds to a handler by name, and runs once for each
// change the program makes (none while the description is read).
TEST_F(FormFixture, OnChangeBindsFromTheDescription) {
  std::string text(kTestDescription);
  // Both lines must stand exactly like this in the test description, indentation included, for the
  // handler to land inside the right object.
  for (const char* after : {"    Text = '05'\n", "    Position = 95\n"}) {
    text.insert(text.find(after) + std::string(after).size(), "    OnChange = GoClick\n");
  }
  TTestForm::text = text;
  Application->CreateForm(form);
  EXPECT_EQ(form->clicks, 0);
  form->Field->Text = "7";
  EXPECT_EQ(form->clicks, 1);
  EXPECT_EQ(form->sender, form->Field);
  form->Slider->SetPosition(3);
  // The position went from 95 to 3 in the call before, so this one sets the value it already has.
  // With the edit's change the count is 2, not 3.
  form->Slider->SetPosition(3);  // no change, no call
  EXPECT_EQ(form->clicks, 2);
  EXPECT_EQ(form->sender, form->Slider);
}

// A faulty description, the line its error must name, counted from 1, and a piece of the message.
// Matching only a piece leaves the rest of the wording free to change.
struct BadCase {
  const char* what;
  std::string text;
  int line;
  const char* fragment;
};

TEST_F(FormFixture, FaultyDescriptionsNameTheLine) {
  const std::string head = "object TestForm: TTestForm\n";
  // An error is reported where the reader meets it: a missing value or 'end' is noticed only on
  // the line after, hence 3. A missing control has no line of its own and is reported at the
  // form's, 1. The 22 of the LabelFirst cases is the line of FocusControl once the label is moved
  // up, so it shifts when lines are added above it in the test description.
  const BadCase cases[] = {
      {"unknown class", head + "  object Go: TCheckBox\n  end\nend\n", 2,
       "unknown class TCheckBox"},
      {"unknown property", head + "  Colour = clBtnFace\nend\n", 2, "no property Colour"},
      {"unknown control property", head + "  object Go: TButton\n    Text = 'x'\n  end\nend\n", 3,
       "no property Text"},
      {"unknown field", head + "  object Other: TButton\n  end\nend\n", 2, "no field Other"},
      {"field of another class", head + "  object Go: TEdit\n  end\nend\n", 2, "not of class"},
      {"unknown handler", head + "  object Go: TButton\n    OnClick = Nope\n  end\nend\n", 3,
       "no method Nope"},
      {"handler given as text",
       head + "  object Go: TButton\n    OnClick = 'GoClick'\n  end\nend\n", 3, "OnClick"},
      {"wrong form class", "object TestForm: TOtherForm\nend\n", 1, "not TOtherForm"},
      {"missing end", head + "  Left = 1\n", 3, "missing 'end'"},
      {"missing =", head + "  Left 1\nend\n", 2, "expected '='"},
      {"missing value", head + "  Left =\n", 3, "missing value"},
      {"unterminated string", head + "  Caption = 'abc\nend\n", 2, "unterminated string"},
      {"integer for a string", head + "  Caption = 12\nend\n", 2, "Caption needs a string"},
      {"string for an integer", head + "  Left = 'x'\nend\n", 2, "Left needs an integer"},
      {"text after end", head + "end\nend\n", 3, "after the last 'end'"},
      {"not an object", "Left = 1\n", 1, "expected 'object'"},
      {"empty", "", 1, "expected 'object'"},
      {"binary data", head + "  Glyph.Data = {\n    0A0B}\nend\n", 2, "not supported"},
      {"unknown identifier", head + "  Position = poSomewhere\nend\n", 2, "poSomewhere"},
      {"number too large", head + "  Left = 99999999999\nend\n", 2, "too large"},
      {"bad character", head + "  Left = 1 ?\nend\n", 2, "unexpected character"},
      {"duplicate name", head + "  object Go: TButton\n  end\n  object Go: TButton\n  end\nend\n",
       4, "second"},
      {"paint box too large",
       head + "  object Box: TPaintBox\n    Width = 2000000000\n  end\nend\n", 3, "at most 8192"},
      {"a published control missing", MissingControl(), 1, "no control for the form's field Note"},
      {"FocusControl naming nothing", LabelFirst("Nobody"), 22,
       "Note: the form has no control named Nobody"},
      {"FocusControl naming a control that takes no focus", LabelFirst("Box"), 22,
       "Note: FocusControl Box is not a control that takes the focus"},
      {"FocusControl given as text", LabelFirst("'Field'"), 22, "FocusControl needs the name"},
      {"FocusControl of a button",
       head + "  object Go: TButton\n    FocusControl = Go\n  end\nend\n", 3,
       "TButton has no property FocusControl"},
      {"a label holding a control",
       head + "  object Note: TLabel\n    object Go: TButton\n    end\n  end\nend\n", 3,
       "cannot hold"},
  };
  for (const BadCase& c : cases) {
    TTestForm::text = c.text;
    TTestForm* bad = nullptr;
    try {
      Application->CreateForm(bad);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& e) {
      const std::string expected = "line " + std::to_string(c.line) + ":";
      EXPECT_NE(e.Message.find(expected), std::string::npos) << c.what << ": " << e.Message;
      EXPECT_NE(e.Message.find(c.fragment), std::string::npos) << c.what << ": " << e.Message;
    }
    // A failed CreateForm must leave neither the caller's pointer nor MainForm set, even when the
    // fault comes after some controls were read. The next case relies on this, as all of them
    // share one application.
    EXPECT_EQ(bad, nullptr) << c.what;
    EXPECT_EQ(Application->MainForm, nullptr) << c.what;
  }
}

TEST(FormDescription, ParsesValuesOfEveryKind) {
  const TDescribedObject root = ParseFormDescription(
      "object A: TForm\n"
      "  I = -12\n  H = $FF\n  S = 'x''y'#13#10'z'\n  U = #233\n  B = True\n  F = false\n"
      "  E = []\n  L = [fsBold, fsItalic]\n  N = SomeName\n  D.Sub = 1\n"
      "  Long = 'one' +\n    ' two'\n"
      "  object B: TButton\n  end\n"
      "end\n");
  EXPECT_EQ(root.Name, "A");
  EXPECT_EQ(root.ClassName, "TForm");
  // An ASSERT, because the lines below index up to p[10].
  ASSERT_EQ(root.Properties.size(), 11u);
  const auto& p = root.Properties;
  EXPECT_EQ(p[0].Value.Int, -12);
  EXPECT_EQ(p[1].Value.Int, 255);
  // Inside quotes a doubled apostrophe stands for one, and #13#10 between the quoted pieces adds a
  // carriage return and a line feed to the same string.
  EXPECT_EQ(p[2].Value.Str, "x'y\r\nz");
  // A character code is a Unicode code point and is stored as UTF-8: 233 is U+00E9, which takes
  // the two bytes C3 A9.
  EXPECT_EQ(p[3].Value.Str, "\xC3\xA9");
  EXPECT_TRUE(p[4].Value.Bool);
  // The kind is checked as well, since a value that was never set could also read as false.
  EXPECT_EQ(p[5].Value.Kind, TPropertyValue::Boolean);
  EXPECT_FALSE(p[5].Value.Bool);
  EXPECT_EQ(p[6].Value.Kind, TPropertyValue::Set);
  EXPECT_TRUE(p[6].Value.Items.empty());
  EXPECT_EQ(p[7].Value.Items, (std::vector<String>{"fsBold", "fsItalic"}));
  EXPECT_EQ(p[8].Value.Kind, TPropertyValue::Identifier);
  EXPECT_EQ(p[8].Value.Str, "SomeName");
  // A dotted name stays one property name; the parser does not split it into an object and its
  // member.
  EXPECT_EQ(p[9].Name, "D.Sub");
  EXPECT_EQ(p[10].Value.Str, "one two");
  EXPECT_EQ(p[10].Value.Line, 12);
  ASSERT_EQ(root.Children.size(), 1u);
  EXPECT_EQ(root.Children[0].Line, 14);
}

}  // namespace
