// Forms built from a form description, and the application object that runs them.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "Controls.h"
#include "FormReader.h"

class TButton;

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

  // The button a dialog key presses wherever the focus is in the form, except on a button
  // (which takes Enter itself): for Enter or keypad Enter the form's Default button, for
  // Escape its Cancel button; the first such one that is shown and enabled, in creation
  // order. nullptr for any other key, or when there is none: the key then does nothing.
  TButton* DialogButton(TKey key) const;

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
  return {name, [member](TComponent& form, TComponent* component) {
            auto* typed = dynamic_cast<C*>(component);
            if (!typed) return false;
            static_cast<F&>(form).*member = typed;
            return true;
          }};
}

template <class F>
TPublishedMethod PublishedMethod(const char* name, void (F::*method)(TObject*)) {
  return {name, [method](TComponent& form) -> TNotifyEvent {
            F* self = &static_cast<F&>(form);
            return [self, method](TObject* sender) { (self->*method)(sender); };
          }};
}

// The application object. main owns it: while it lives it is the process's Application,
// and its destruction ends the program's use of the toolkit (forms first, then the
// connection), on every path out of main.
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
  // Shows the main form and runs the event loop until it closes. In the browser it returns
  // at once, with Terminated false, and the page's loop goes on after main has returned.
  void Run();
  void Terminate();
  // Run has come back because the loop has ended.
  bool Terminated() const { return terminated_; }

  // Shows the exception being handled (call it from a catch block) and carries on.
  void HandleException(TObject* Sender);
  // The error box: the message, with "." added when its last character sorts above ".",
  // under the application's title, with an error icon and an OK button.
  void ShowException(const Exception* E);

  // The linked widgetset, connected to the display on first use.
  TWidgetSet& WidgetSet();

  // The executable's file name up to its first dot, lower case after the first character.
  String Title;
  TForm* MainForm = nullptr;

 private:
  std::unique_ptr<TWidgetSet> widgetSet_;
  bool initialized_ = false;
  bool terminated_ = false;
};

// The application object main has made, or nullptr outside its life.
extern TApplication* Application;

// Calls into control code from a widgetset go through here: any exception is handed to
// the application's error display instead of unwinding through the toolkit.
void SafeCall(TObject* sender, const std::function<void()>& action);

// The error box's message as every widgetset gets it: each NUL shown as U+2400, the quoted
// text bounded (BoundQuotedText) and isolated (IsolateQuotedText) for showing; and the text
// as it is.
TBoxMessage BoxMessageFor(const String& text);

// The title the platform gives an executable of this file name: its base name ('/' and
// '\\' both separate folders) up to the first dot, every character after the first in
// lower case.
String TitleFromFileName(const String& fileName);
