// Forms and their properties, and the application object that owns them.
#include "Forms.h"

#include <cassert>
#include <cstdio>

#include "BidiText.h"
#include "StdCtrls.h"

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner),
      Caption("", ChangeHook()),
      ClientWidth(300, ChangeHook()),
      ClientHeight(200, ChangeHook()),
      Color(clBtnFace, ChangeHook()),
      Position(poDefaultPosOnly, ChangeHook()) {
  TabStop = false;
  Visible = false;  // until Show
}

TForm::~TForm() {
  if (Application && Application->MainForm == this) Application->MainForm = nullptr;
}

const TPublished& TForm::Published() const {
  static const TPublished none;
  return none;
}

void TForm::ReadDescription() {
  BuildForm(*this, ParseFormDescription(Description()), Published());
}

bool TForm::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Caption") {
    Caption = TextValue(name, value);
  } else if (name == "ClientWidth") {
    ClientWidth = IntegerValue(name, value);
  } else if (name == "ClientHeight") {
    ClientHeight = IntegerValue(name, value);
  } else if (name == "Color") {
    Color = EnumValue(name, value,
                      {std::pair{"clBtnFace", clBtnFace}, std::pair{"clWhite", clWhite},
                       std::pair{"clBlack", clBlack}});
  } else if (name == "Position") {
    Position = EnumValue(name, value,
                         {std::pair{"poDesigned", poDesigned}, std::pair{"poDefault", poDefault},
                          std::pair{"poDefaultPosOnly", poDefaultPosOnly},
                          std::pair{"poDefaultSizeOnly", poDefaultSizeOnly},
                          std::pair{"poScreenCenter", poScreenCenter}});
  } else if (name == "Font.Name") {
    Font.Name = TextValue(name, value);
  } else if (name == "Font.Height") {
    Font.Height = IntegerValue(name, value);
  } else if (name == "Font.Color") {
    Font.Color = EnumValue(
        name, value, {std::pair{"clWindowText", clWindowText}, std::pair{"clBlack", clBlack}});
  } else if (name == "Font.Charset") {
    Font.Charset = EnumValue(name, value, {std::pair{"DEFAULT_CHARSET", 1}});
  } else if (name == "Font.Style") {
    if (value.Kind != TPropertyValue::Set) throw Exception("property Font.Style needs a set");
    Font.Style.clear();
    for (const String& item : value.Items) {
      TPropertyValue element;
      element.Kind = TPropertyValue::Identifier;
      element.Str = item;
      Font.Style.push_back(EnumValue(
          name, element,
          {std::pair{"fsBold", fsBold}, std::pair{"fsItalic", fsItalic},
           std::pair{"fsUnderline", fsUnderline}, std::pair{"fsStrikeOut", fsStrikeOut}}));
    }
  } else if (name == "PixelsPerInch") {
    PixelsPerInch = IntegerValue(name, value);
  } else if (name == "TextHeight") {
    TextHeight = IntegerValue(name, value);
  } else if (name == "OldCreateOrder") {
    BooleanValue(name, value);  // accepted for compatibility; creation order is fixed
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

void TForm::Show() {
  CreatePeers(Application->WidgetSet());
  Visible = true;
}

void TForm::Close() {
  if (Application->MainForm == this) Application->Terminate();
  Visible = false;
}

namespace {

// The first button inside parent, at any depth, that is shown and enabled (with everything
// around it) and that wanted says is the one.
TButton* FindButton(const TWinControl& parent, bool (*wanted)(const TButton&)) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* button = dynamic_cast<TButton*>(c); button && wanted(*button)) return button;
    if (auto* inner = dynamic_cast<const TWinControl*>(c)) {
      if (TButton* found = FindButton(*inner, wanted)) return found;
    }
  }
  return nullptr;
}

}  // namespace

TButton* TForm::DialogButton(TKey key) const {
  switch (key) {
    case TKey::Enter:
    case TKey::KeypadEnter:
      return FindButton(*this, [](const TButton& b) { return b.Default(); });
    case TKey::Escape:
      return FindButton(*this, [](const TButton& b) { return b.Cancel(); });
    default:
      return nullptr;
  }
}

// ---- the application object ----

String TitleFromFileName(const String& fileName) {
  const String base = fileName.substr(fileName.find_last_of("/\\") + 1);
  const String name = base.substr(0, base.find('.'));
  // The first character (one UTF-8 sequence) stays as it is.
  std::size_t first = name.empty() ? 0 : 1;
  while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) ++first;
  return name.substr(0, first) + AnsiLowerCase(name.substr(first));
}

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr), widgetSet_(CreateWidgetSet()) {
  assert(!Application && "one application object at a time");
  Application = this;
  Title = TitleFromFileName(widgetSet_->ExecutableFileName());
}

TApplication::~TApplication() {
  // Forms and their peers go before the widgetset that made the peers.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  MainForm = nullptr;
  widgetSet_.reset();
  Application = nullptr;
}

TWidgetSet& TApplication::WidgetSet() {
  if (!initialized_) Initialize();
  return *widgetSet_;
}

void TApplication::Initialize() {
  if (initialized_) return;
  widgetSet_->Initialize();
  initialized_ = true;
  // Some toolkits know the executable only once connected.
  if (Title.empty()) Title = TitleFromFileName(widgetSet_->ExecutableFileName());
}

void TApplication::Run() {
  terminated_ = !MainForm || WidgetSet().RunLoop(*MainForm);
}

void TApplication::Terminate() {
  if (initialized_) widgetSet_->Terminate();
}

void TApplication::HandleException(TObject*) {
  try {
    throw;
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (...) {
    // Anything that is not ours carries no message we can trust to show.
    const Exception empty("");
    ShowException(&empty);
  }
}

void TApplication::ShowException(const Exception* E) {
  String text = E ? E->Message : String();
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  if (initialized_) {
    widgetSet_->ShowErrorBox(BoxMessageFor(text), Title);
  } else {
    // Without a display the message can only go to standard error, as one line.
    const String line = Title + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

namespace {

// A NUL ends a text wherever a toolkit takes it as a C string (MessageBoxW; the page's
// UTF8ToString): the box shows the symbol for null, U+2400, in its place, and all that
// follows it.
String WithNulsShown(String text) {
  const String symbol = "\xE2\x90\x80";
  for (auto at = text.find('\0'); at != String::npos; at = text.find('\0', at)) {
    text.replace(at, 1, symbol);
  }
  return text;
}

}  // namespace

TBoxMessage BoxMessageFor(const String& text) {
  return {IsolateQuotedText(BoundQuotedText(WithNulsShown(text))), text};
}

void SafeCall(TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    Application->HandleException(sender);
  }
}
