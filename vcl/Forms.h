// Forms built from a form description, and the application object that runs them.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "Controls.h"

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFont {
 public:
  String Name = "Tahoma";
  int Height = -11;  // negative: the character height in pixels, without internal leading
  TColor Color = clWindowText;
  int Charset = 1;  // DEFAULT_CHARSET
  std::vector<TFontStyle> Style;
};

class TForm;

// What a form class publishes to its description: the fields that receive the created
// controls and the methods that event properties may name.
struct TPublishedField {
  String Name;
  std::function<bool(TForm& form, TComponent* component)> Bind;  // false: wrong class
};
struct TPublishedMethod {
  String Name;
  std::function<TNotifyEvent(TForm& form)> Make;
};
struct TPublished {
  std::vector<TPublishedField> Fields;
  std::vector<TPublishedMethod> Methods;
};

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  String ClassName() const override { return "TForm"; }
  bool SetProperty(const String& name, const TPropertyValue& value) override;
  TColor BackgroundColor() const override { return Color; }

  // Reads the form's description: sets its own properties, creates its controls and binds
  // them and their events to the published fields and methods. Raises Exception naming the
  // line on any fault.
  void ReadDescription();

  void Show();
  void Close();

  TProperty<String> Caption;
  TProperty<int> ClientWidth;
  TProperty<int> ClientHeight;
  TProperty<TColor> Color;
  TProperty<TPosition> Position;
  TFont Font;
  int PixelsPerInch = 96;
  int TextHeight = 13;

 protected:
  // A form class names its description and what it publishes.
  virtual std::string_view Description() const { return {}; }
  virtual const TPublished& Published() const;
};

// Entries of a form class's published table.
template <class F, class C>
TPublishedField PublishedField(const char* name, C* F::*member) {
  return {name, [member](TForm& form, TComponent* component) {
            auto* typed = dynamic_cast<C*>(component);
            if (!typed) return false;
            static_cast<F&>(form).*member = typed;
            return true;
          }};
}

template <class F>
TPublishedMethod PublishedMethod(const char* name, void (F::*method)(TObject*)) {
  return {name, [method](TForm& form) -> TNotifyEvent {
            F* self = &static_cast<F&>(form);
            return [self, method](TObject* sender) { (self->*method)(sender); };
          }};
}

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  String ClassName() const override { return "TApplication"; }

  // Connects to the display through the linked widgetset. Raises Exception if it cannot.
  void Initialize();
  // Creates a form of class F from its description and stores it in form; the first form
  // created becomes the main form. The application owns it.
  template <class F>
  void CreateForm(F*& form) {
    auto created = std::make_unique<F>(this);
    created->ReadDescription();
    form = created.release();
    if (!MainForm) MainForm = form;
  }
  // Shows the main form and runs the event loop until it closes; then disconnects from the
  // display (the forms remain, without windows).
  void Run();
  void Terminate();
  // Destroys every form and disconnects from the display. Runs by itself at exit when the
  // loop has ended normally; a process that exits still connected leaves both to the system.
  void Shutdown();
  // Destroys the windows of every form and the connection to the display.
  void Disconnect();

  // Shows the exception being handled (call it from a catch block) and carries on.
  void HandleException(TObject* Sender);
  // The error box: the message, with "." added when its last character sorts above ".",
  // under the application's title, with an error icon and an OK button.
  void ShowException(const Exception* E);

  TWidgetSet& WidgetSet();

  // The executable's file name up to its first dot, lower case after the first character.
  String Title;
  TForm* MainForm = nullptr;

 private:
  std::unique_ptr<TWidgetSet> widgetSet_;
  bool initialized_ = false;
};

// The program's one application object.
extern TApplication* Application;

// The title the platform gives an executable of this file name.
String TitleFromFileName(const String& fileName);
