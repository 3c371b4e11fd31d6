// The headless widgetset: peers that record, a loop over posted actions, boxes kept in a list.
#include "HeadlessWidgetSet.h"

#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace {
class HeadlessPeer : public TControlPeer {
 public:
  explicit HeadlessPeer(THeadlessWidgetSet& owner) : owner_(owner) {}
  void Changed() override {}
  void Invalidate() override { ++owner_.Invalidations; }

 private:
  THeadlessWidgetSet& owner_;
};
}  // namespace

std::unique_ptr<TControlPeer> THeadlessWidgetSet::CreatePeer(TControl&) {
  return std::make_unique<HeadlessPeer>(*this);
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

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<THeadlessWidgetSet>(); }

THeadlessWidgetSet& Headless() {
  return static_cast<THeadlessWidgetSet&>(Application->WidgetSet());
}
