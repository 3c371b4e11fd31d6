// A widgetset with no display, for tests: peers keep what a toolkit would show (headless/
// Headless*.h) and take simulated keys and clicks, the event loop runs posted actions, and
// error boxes are kept in a list instead of shown.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "HeadlessErrorBox.h"
#include "HeadlessHints.h"
#include "vcl/WidgetSet.h"

class THeadlessWidgetSet : public TWidgetSet {
 public:
  THeadlessWidgetSet() { HeadlessTip() = {}; }  // a new toolkit shows no tooltip
  void Initialize() override {}
  // A headless program has no file of its own to be named after.
  String ExecutableFileName() const override { return "Project1.exe"; }
  std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override;
  // Runs the posted actions in order, each as the toolkit would deliver an event, until
  // none is left or the loop is ended.
  bool RunLoop(TForm& mainForm) override;
  void Terminate() override { terminated_ = true; }
  void ShowErrorBox(const TBoxMessage& message, const String& caption) override;

  // Queues an event for the loop.
  void Post(std::function<void()> action) { queue_.push_back(std::move(action)); }

  // Every error box shown, in order.
  std::vector<THeadlessMessageBox> MessageBoxes;
  // Runs while the next error box is up, before OK closes it; once.
  std::function<void(const THeadlessMessageBox&)> LookAtNextBox;

 private:
  std::deque<std::function<void()>> queue_;
  bool terminated_ = false;
};

// The headless widgetset of the process-wide application.
THeadlessWidgetSet& Headless();
