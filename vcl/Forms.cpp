// Forms and their properties, and the application object.
#include "Forms.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "FormReader.h"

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

// ---- the application object ----

String TitleFromFileName(const String& fileName) {
  String base = fileName.substr(fileName.find_last_of('/') + 1);
  base = base.substr(0, base.find('.'));
  for (std::size_t i = 1; i < base.size(); ++i) {
    base[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(base[i])));
  }
  return base;
}

namespace {
String ExecutableName() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? String(buffer, static_cast<std::size_t>(n)) : String();
}
}  // namespace

TApplication::TApplication() : TComponent(nullptr), Title(TitleFromFileName(ExecutableName())) {}

namespace {
// What a process exiting while connected leaves behind, reachable until the very end.
struct TAbandoned {
  std::vector<TComponent*> Forms;
  std::unique_ptr<TWidgetSet> WidgetSet;
};
[[maybe_unused]] TAbandoned* AbandonedAtExit = nullptr;
}  // namespace

TApplication::~TApplication() {
  if (initialized_) {
    // The process is exiting while still connected: after an error reached main, or when
    // the display went away and the toolkit called exit itself. The toolkit's own statics
    // may already be destroyed by now, so its objects must not be touched: the forms with
    // their windows and the toolkit are left to the operating system, kept reachable.
    AbandonedAtExit = new TAbandoned{ReleaseComponents(), std::move(widgetSet_)};
    MainForm = nullptr;
    return;
  }
  Shutdown();
}

void TApplication::Shutdown() {
  // Forms and their peers go before the widgetset that made the peers.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  MainForm = nullptr;
  Disconnect();
  widgetSet_.reset();
}

void TApplication::Disconnect() {
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(Components(i))) control->DestroyPeers();
  }
  if (initialized_) widgetSet_->Finalize();
  initialized_ = false;
}

TWidgetSet& TApplication::WidgetSet() {
  if (!initialized_) Initialize();
  return *widgetSet_;
}

void TApplication::Initialize() {
  if (initialized_) return;
  if (!widgetSet_) widgetSet_ = CreateWidgetSet();
  widgetSet_->Initialize();
  initialized_ = true;
}

void TApplication::Run() {
  if (!MainForm) return;
  WidgetSet().RunLoop(*MainForm);
  // The main form has closed and the program is ending. Let go of the toolkit now, while
  // everything it built for itself is still there; the forms stay, without windows.
  Disconnect();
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
    widgetSet_->ShowMessageBox(text, Title, TMessageIcon::Error);
  } else {
    // Without a display the message can only go to standard error.
    // (Through stdio rather than iostreams, whose start-up alone costs every run of the
    // program about 300 kB of resident memory.)
    const String line = Title + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

namespace {
TApplication& TheApplication() {
  static TApplication app;
  return app;
}
}  // namespace

TApplication* Application = &TheApplication();
