// The boundary between the class library and a toolkit: peers for controls, the event loop
// and the error box. The core calls only this; a widgetset library implements it. What a
// widgetset must do is written in WidgetSetContract.md, each rule with the conformance test
// (tests/vcl/conformance/) that checks it.
#pragma once
#include <memory>

#include "SysUtils.h"

class TControl;
class TForm;

// The error box's message as the core hands it to every widgetset, already made safe, so that
// no widgetset can forget it.
struct TBoxMessage {
  // What the box shows: the quoted text isolated from the words around it
  // (IsolateQuotedText), so that direction controls typed into a field reorder nothing else.
  String Shown;
  // The message as given, for what reads it out rather than lays it out (assistive
  // technology).
  String Plain;
};

// The toolkit object that shows one control.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  // The control's properties changed: mirror them.
  virtual void Changed() = 0;
  // The control's picture changed: repaint it when the toolkit next paints.
  virtual void Invalidate() {}
};

class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;
  // Connects to the display. Raises Exception when that is impossible. The destructor
  // disconnects; every peer is gone by then.
  virtual void Initialize() = 0;
  // The full path of the running executable (UTF-8), or "" where it cannot be known yet.
  virtual String ExecutableFileName() const = 0;
  // A peer for the control, created under its parent's peer (which exists already).
  virtual std::unique_ptr<TControlPeer> CreatePeer(TControl& control) = 0;
  // Shows the form and dispatches events until it is closed; true then. False where the
  // platform goes on dispatching them after this has returned (the browser, whose loop runs
  // once main has returned).
  virtual bool RunLoop(TForm& mainForm) = 0;
  // Ends a running loop.
  virtual void Terminate() = 0;
  // The modal error box: message.Shown under the caption, an error icon and one OK button.
  virtual void ShowErrorBox(const TBoxMessage& message, const String& caption) = 0;
};

// Made by the one widgetset library the program links (vcl/headless, vcl/qt, vcl/win32 or
// vcl/web).
std::unique_ptr<TWidgetSet> CreateWidgetSet();
