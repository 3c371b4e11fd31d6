// The base of every web peer: the element that shows the control, the page's events that
// reach it, and what every control's element mirrors (place, size, state, accessible name).
#pragma once
#include <emscripten/val.h>

#include <string>

#include "vcl/Graphics.h"
#include "vcl/WidgetSet.h"

class TControl;

class TWebPeer : public TControlPeer {
 public:
  // The element is the peer's from now on: it leaves the page when the peer goes.
  TWebPeer(TControl& control, emscripten::val element);
  ~TWebPeer() override;
  TWebPeer(const TWebPeer&) = delete;
  TWebPeer& operator=(const TWebPeer&) = delete;

  emscripten::val Element() const { return element_; }
  // Where the elements of the control's children go.
  virtual emscripten::val Container() const { return element_; }
  // A page event the peer listens to, or "frame" before the next paint it asked for. It
  // runs inside SafeCall: an exception becomes the error box.
  virtual void HandleEvent(const std::string& type, const emscripten::val& event);

  // Delivers an event to the peer registered under id; one that has gone ignores it.
  static void Dispatch(int id, const emscripten::val& event);

 protected:
  // Events of this type on the target (the peer's element unless given) reach HandleEvent.
  void Listen(const char* type);
  void Listen(const emscripten::val& target, const char* type);
  // HandleEvent("frame") once before the browser next paints, however often it is asked.
  void RequestFrame();
  // Place, size, visibility, enabled state, accessible name and description, and the hint
  // as the element's title.
  void ApplyBounds();

 private:
  TControl& control_;
  emscripten::val element_;
  int id_;
  bool frameRequested_ = false;
};

// A new element of the page, not yet in it.
emscripten::val CreateElement(const char* tag);
// Where the control's own element goes: its parent peer's container.
emscripten::val ParentContainer(const TControl& control);
// The element's id: the control's name, which the form description makes unique.
std::string ElementId(const TControl& control);
// "#rrggbb".
std::string CssColor(TColor color);
