// The headless widgetset: a loop over posted actions, and boxes kept in a list.
#include "HeadlessWidgetSet.h"

#include "HeadlessPeerMap.h"
#include "vcl/Forms.h"

std::unique_ptr<TControlPeer> THeadlessWidgetSet::CreatePeer(TControl& control) {
  return MakeHeadlessPeer(control);
}

void THeadlessWidgetSet::RunLoop(TForm& mainForm) {
  mainForm.Show();
  terminated_ = false;
  while (!terminated_ && !queue_.empty()) {
    auto action = std::move(queue_.front());
    queue_.pop_front();
    SafeCall(&mainForm, action);
  }
}

void THeadlessWidgetSet::ShowErrorBox(const String& text, const String& caption) {
  const auto look = std::move(LookAtNextBox);
  LookAtNextBox = nullptr;
  ShowHeadlessErrorBox(text, caption, MessageBoxes, look);
}

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<THeadlessWidgetSet>(); }

THeadlessWidgetSet& Headless() {
  return static_cast<THeadlessWidgetSet&>(Application->WidgetSet());
}
