// A widgetset with no display, for tests: peers record what they were told, the event loop
// runs posted actions, and message boxes are recorded instead of shown.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "vcl/WidgetSet.h"

class THeadlessWidgetSet : public TWidgetSet {
 public:
  struct MessageBox {
    String Text;
    String Caption;
  };

  void Initialize() override {}
  // A headless program has no file of its own to be named after.
  String ExecutableFileName() const override { return "Project1.exe"; }
  std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override;
  // Runs the posted actions in order, each as the toolkit would deliver an event, until
  // none is left or the loop is ended.
  void RunLoop(TForm& mainForm) override;
  void Terminate() override { terminated_ = true; }
  void ShowErrorBox(const String& text, const String& caption) override {
    MessageBoxes.push_back({text, caption});
  }

  // Queues an event for the loop.
  void Post(std::function<void()> action) { queue_.push_back(std::move(action)); }

  int Invalidations = 0;
  std::vector<MessageBox> MessageBoxes;

 private:
  std::deque<std::function<void()>> queue_;
  bool terminated_ = false;
};

// The headless widgetset of the process-wide application.
THeadlessWidgetSet& Headless();
