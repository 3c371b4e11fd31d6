// What the conformance suite asks of a widgetset's test adapter: press keys, click, type, read
// back what the toolkit shows, read the paint box's pixels on the screen, and look at the
// error box. Free of toolkit types: each widgetset's adapter (tests/vcl/<ws>/) implements it
// with its toolkit's own calls.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Forms.h"

namespace conformance {

// The keys the suite presses: the class library's own, which every adapter maps to its
// toolkit's.
using Key = TKey;

struct Rect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const Rect&) const = default;
};

// A track bar as the toolkit shows it.
struct Slider {
  int Min = 0, Max = 0, Position = 0, LineSize = 0, PageSize = 0;
  bool operator==(const Slider&) const = default;
};

// The error box as the toolkit shows it, read while it is up.
struct ShownBox {
  String Caption;
  String Text;                  // the message as the box shows it
  bool ErrorIcon = false;       // the toolkit's error icon
  std::vector<String> Buttons;  // the captions of its buttons
  bool FormTakesInput = true;   // whether the main form could take the user's input now
  bool FitsWorkArea = false;    // the box lies inside the screen's work area
  bool OkReachable = false;     // its OK button is inside the box and on the screen
};

class WidgetSetAdapter {
 public:
  virtual ~WidgetSetAdapter() = default;
  // How the widgetset names itself in its errors ("The Qt widgetset has no peer for TFoo").
  virtual String Name() const = 0;

  // Whether the toolkit has a screen (the headless one has none: nothing to fit on it).
  virtual bool HasScreen() const { return true; }
  // Lets the toolkit deliver what is pending (paints, layout), as its loop would.
  virtual void ProcessEvents() = 0;

  // Reading back. A control's bounds are in its form's client area; a form's are its client
  // area's size, placed where the window first appeared on the screen.
  virtual Rect Bounds(const TControl& control) = 0;
  // The text the toolkit shows: a form's title, a button's or label's caption, an edit's text.
  virtual String Text(const TControl& control) = 0;
  virtual Slider TrackBar(const TControl& bar) = 0;
  virtual bool Visible(const TControl& control) = 0;
  virtual bool Enabled(const TControl& control) = 0;
  // The form's background and text colours, its font's family and character height (pixels).
  virtual TColor FormColor(const TForm& form) = 0;
  virtual TColor FormTextColor(const TForm& form) = 0;
  virtual String FontName(const TControl& control) = 0;
  virtual int FontPixelHeight(const TControl& control) = 0;
  // The control that has the keyboard focus in the form, or nullptr.
  virtual const TControl* Focused(const TForm& form) = 0;
  // The control the toolkit takes the label to name (for assistive technology), or nullptr.
  virtual const TControl* NamedBy(const TControl& label) = 0;
  // The paint box's pixels on the screen, Width x Height, row after row.
  virtual std::vector<TColor> ScreenPixels(const TControl& box) = 0;

  // The user's input, delivered as the toolkit delivers it (keys to the focused control).
  virtual void PressKey(const TForm& form, Key key) = 0;
  virtual void Click(const TControl& control) = 0;
  // Replaces an edit's whole text as the user would (select all, type).
  virtual void Type(const TControl& edit, const String& text) = 0;
  // Replaces an edit's whole text with the clipboard's as the user would (put the text on
  // the system clipboard, select all, paste).
  virtual void Paste(const TControl& edit, const String& clipboard) = 0;
  virtual void Drag(const TControl& bar, int position) = 0;
  // Another window covers the form and goes away again.
  virtual void CoverAndUncover(const TForm& form) = 0;

  // Hints. The tooltip the toolkit holds for the control, the one it shows when the pointer
  // rests on it ("" when it has none).
  virtual String ToolTip(const TControl& control) = 0;
  // The pointer comes to rest on the control, and stays until the toolkit has shown its
  // tooltip (or long enough that it would have).
  virtual void RestPointerOn(const TControl& control) = 0;
  // The text of the tooltip showing now, a hint's or a track bar's position tip; "" when
  // none shows.
  virtual String ShownTip() = 0;
  // Lets time pass, with the loop running, until no tooltip shows; false when one still
  // shows after ms milliseconds.
  virtual bool TipGoes(int ms) = 0;
  // The user holds the track bar's thumb, drags it to a position, and lets it go after
  // whileHeld has run.
  virtual void DragHolding(const TControl& bar, int position, std::function<void()> whileHeld) = 0;

  // Arms a look at the next error box: look runs while it is up, then its OK is pressed.
  // Without a box, look never runs.
  virtual void OnNextErrorBox(std::function<void(const ShownBox&)> look) = 0;
  // Runs action from inside the application's loop (Application->Run), as an event.
  virtual void Post(std::function<void()> action) = 0;
};

// Made by the adapter the test binary links (one per widgetset).
std::unique_ptr<WidgetSetAdapter> MakeAdapter();

}  // namespace conformance
