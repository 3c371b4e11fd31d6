// The headless widgetset: a loop over posted actions, and boxes kept in a list.
#include "HeadlessWidgetSet.h"

#include "HeadlessPeerMap.h"
#include "vcl/Forms.h"

// Runs posted actions one after another on the caller's thread and records error boxes without
// waiting for a user.
std::unique_ptr<TControlPeer> THeadlessWidgetSet::CreatePeer(TControl& control) {
  return MakeHeadlessPeer(control);
}

bool THeadlessWidgetSet::RunLoop(TForm& mainForm) {
  mainForm.Show();
  terminated_ = false;
  while (!terminated_ && !queue_.empty()) {
    // Taken off the queue before it runs, so an action may Post() more and this same loop runs
    // them.
    auto action = std::move(queue_.front());
    queue_.pop_front();
    SafeCall(&mainForm, action);
  }
  return true;
}

void THeadlessWidgetSet::ShowErrorBox(const TBoxMessage& message, const String& caption) {
  const auto look = std::move(LookAtNextBox);
  // A moved-from std::function need not be empty; cleared before the box is up, so look can set
  // the hook for the following box.
  LookAtNextBox = nullptr;
  ShowHeadlessErrorBox(message, caption, MessageBoxes, look);
}

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<THeadlessWidgetSet>(); }

THeadlessWidgetSet& Headless() {
  // The cast is unchecked: the application's widgetset must be the headless one.
  return static_cast<THeadlessWidgetSet&>(Application->WidgetSet());
}
