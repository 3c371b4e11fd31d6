// The base of every web peer: the element that shows the control, the page's events that
// reach it, and what every control's element mirrors (place, size, state, accessible name).
//
// The program reaches the page through a few JavaScript functions (EM_JS) that each do one
// whole step (make an element with its id, class and parent; place it and give it its state),
// not one call per property: a page is built in a few dozen calls. The page's objects the
// program holds (elements, the event being delivered) are numbers, JsObject, that the page
// maps to the objects while they are held.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/WidgetSet.h"

class TControl;

// A page object held by the program; 0 is none.
using JsObject = int;

// Readies the page's side of the widgetset (its table of held objects, its style sheet).
// Raises Exception where there is no page.
void StartWebPage(const char* styleSheet);

class TWebPeer : public TControlPeer {
 public:
  // The element is the peer's from now on: it leaves the page when the peer goes.
  TWebPeer(TControl& control, JsObject element);
  ~TWebPeer() override;
  TWebPeer(const TWebPeer&) = delete;
  TWebPeer& operator=(const TWebPeer&) = delete;

  JsObject Element() const { return element_; }
  // The number the page's events for this peer are delivered under (see Dispatch).
  int PeerId() const { return id_; }
  // Where the elements of the control's children go.
  virtual JsObject Container() const { return element_; }
  // A page event the peer listens to, or "frame" before the next paint it asked for. It
  // runs inside SafeCall: an exception becomes the error box. The event is held only for
  // the call.
  virtual void HandleEvent(const std::string& type, JsObject event);

  // Delivers an event to the peer registered under id; one that has gone ignores it.
  static void Dispatch(int id, JsObject event);

 protected:
  // Events of this type on the target (the peer's element unless given), on the window, or
  // on the page's fonts (document.fonts) reach HandleEvent.
  void Listen(const char* type);
  void Listen(JsObject target, const char* type);
  void ListenToWindow(const char* type);
  void ListenToFonts(const char* type);
  // HandleEvent("frame") once before the browser next paints, however often it is asked.
  void RequestFrame();
  // Place, size, visibility, enabled state, accessible name and description, and the hint
  // as the element's title.
  void ApplyBounds();

 private:
  TControl& control_;
  JsObject element_;
  int id_;
  bool frameRequested_ = false;
};

// A new element of the page with the id and class given (none where empty), appended to
// parent (none where 0). Held until RemoveElement.
JsObject CreateElement(const char* tag, const std::string& id = std::string(),
                       const char* className = "", JsObject parent = 0);
// Moves the element to the end of parent's children.
void AppendElement(JsObject parent, JsObject element);
// Takes the element off the page and lets it go.
void RemoveElement(JsObject element);
// Where the control's own element goes: its parent peer's container.
JsObject ParentContainer(const TControl& control);
// The element's id: the control's name, which the form description makes unique.
std::string ElementId(const TControl& control);
// "#rrggbb".
std::string CssColor(TColor color);

// The page's side of a few plain steps. A property is set only where its value differs (so
// that the same text set again moves no caret and makes no new text node).
void SetProperty(JsObject object, const char* name, const std::string& value);
void SetProperty(JsObject object, const char* name, double value);
void SetStyle(JsObject object, const char* name, const std::string& value);
// Sets the attribute, or removes it where the value is empty.
void SetAttribute(JsObject object, const char* name, const std::string& value);
// A text the page writes into a buffer (UTF-8, at most size bytes with the closing NUL),
// given its full length in bytes by write: read again into a larger buffer where it did not
// fit.
std::string ReadPageText(const std::function<int(char* buffer, int size)>& write);
// The property as text, or as a number.
std::string TextProperty(JsObject object, const char* name);
double NumberProperty(JsObject object, const char* name);
// Calls the object's method that takes nothing (focus, preventDefault).
void CallMethod(JsObject object, const char* name);
// The key of a keydown event, where it is one the class library gives a meaning to.
std::optional<TKey> KeyOf(JsObject keyEvent);
