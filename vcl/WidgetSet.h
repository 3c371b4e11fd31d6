// The boundary between the class library and a toolkit: peers for controls, the event loop
// and the error box. The core calls only this; a widgetset library implements it.
#pragma once
#include <memory>

#include "SysUtils.h"

class TControl;
class TForm;

// The toolkit object that shows one control.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  // The control's properties changed: mirror them.
  virtual void Changed() = 0;
  // The control's picture changed: repaint it when the toolkit next paints.
  virtual void Invalidate() {}
};

enum class TMessageIcon { Error, Warning, Information };

class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;
  // Connects to the display. Raises Exception when that is impossible.
  virtual void Initialize() = 0;
  // Disconnects from the display once every peer is gone; Initialize may connect again.
  virtual void Finalize() {}
  // A peer for the control, created under its parent's peer (which exists already).
  virtual std::unique_ptr<TControlPeer> CreatePeer(TControl& control) = 0;
  // Shows the form and dispatches events until it is closed.
  virtual void RunLoop(TForm& mainForm) = 0;
  // Ends a running loop.
  virtual void Terminate() = 0;
  // A modal box with one OK button.
  virtual void ShowMessageBox(const String& text, const String& caption, TMessageIcon icon) = 0;
};

// Made by whichever widgetset library the program links (headless or Qt).
std::unique_ptr<TWidgetSet> CreateWidgetSet();
