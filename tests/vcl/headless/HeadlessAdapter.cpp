// The conformance suite's adapter for the headless widgetset: it reads what the headless
// peers keep and simulates input at them.
#include "vcl/conformance/WidgetSetAdapter.h"
#include "vcl/headless/HeadlessComCtrls.h"
#include "vcl/headless/HeadlessExtCtrls.h"
#include "vcl/headless/HeadlessForms.h"
#include "vcl/headless/HeadlessStdCtrls.h"
#include "vcl/headless/HeadlessWidgetSet.h"

namespace conformance {
namespace {

// Finds the control's peer and casts it to P. A control without a peer and one whose peer is of
// another class both give null from the cast, so both end in the exception, which names the
// control.
template <class P>
P& PeerOf(const TControl& control) {
  auto* peer = dynamic_cast<P*>(control.Peer());
  if (!peer) throw Exception(control.Name + " has no headless peer of the expected class");
  return *peer;
}

// Keeps no state of its own: each call looks the peer up again and reads or drives it directly,
// while tips and error boxes go through the shared HeadlessTip() and Headless().
class HeadlessAdapter : public WidgetSetAdapter {
 public:
  String Name() const override { return "headless"; }
  bool HasScreen() const override { return false; }

  void ProcessEvents() override {
    // MainForm is tested on every pass, so without a main form nothing is painted.
    for (int i = 0; Application->MainForm && i < Application->MainForm->ControlCount(); ++i) {
      if (auto* box =
              dynamic_cast<THeadlessPaintBoxPeer*>(Application->MainForm->Controls(i)->Peer())) {
        box->PaintIfDue();
      }
    }
  }

  Rect Bounds(const TControl& control) override {
    if (auto* form = dynamic_cast<const TForm*>(&control)) {
      auto& peer = PeerOf<THeadlessFormPeer>(*form);
      // A form pairs its screen position with its client size; other controls report the four
      // bounds their peer keeps.
      return {peer.ScreenLeft, peer.ScreenTop, peer.ClientWidth, peer.ClientHeight};
    }
    auto& peer = PeerOf<THeadlessPeer>(control);
    return {peer.Left, peer.Top, peer.Width, peer.Height};
  }
  String Text(const TControl& control) override {
    if (auto* p = dynamic_cast<THeadlessFormPeer*>(control.Peer())) return p->Caption;
    if (auto* p = dynamic_cast<THeadlessEditPeer*>(control.Peer())) return p->Text;
    if (auto* p = dynamic_cast<THeadlessButtonPeer*>(control.Peer())) return p->Caption;
    // The last case goes through PeerOf so that a control of none of these kinds throws instead of
    // reading as empty text.
    return PeerOf<THeadlessLabelPeer>(control).Caption;
  }
  Slider TrackBar(const TControl& bar) override {
    auto& p = PeerOf<THeadlessTrackBarPeer>(bar);
    return {p.Min, p.Max, p.Position, p.LineSize, p.PageSize};
  }
  bool Visible(const TControl& control) override { return PeerOf<THeadlessPeer>(control).Visible; }
  bool Enabled(const TControl& control) override { return PeerOf<THeadlessPeer>(control).Enabled; }
  TColor FormColor(const TForm& form) override { return PeerOf<THeadlessFormPeer>(form).Color; }
  TColor FormTextColor(const TForm& form) override {
    return PeerOf<THeadlessFormPeer>(form).FontColor;
  }
  // Every control shows its form's font.
  String FontName(const TControl& control) override { return FormPeer(control).FontName; }
  int FontPixelHeight(const TControl& control) override {
    const int height = FormPeer(control).FontHeight;
    // The sign is dropped: heights of -13 and 13 both read as 13.
    return height < 0 ? -height : height;
  }
  const TControl* Focused(const TForm& form) override {
    THeadlessPeer* focus = PeerOf<THeadlessFormPeer>(form).Focus();
    return focus ? &focus->Control() : nullptr;
  }
  const TControl* NamedBy(const TControl& label) override {
    THeadlessPeer* buddy = PeerOf<THeadlessLabelPeer>(label).Buddy;
    return buddy ? &buddy->Control() : nullptr;
  }
  std::vector<TColor> ScreenPixels(const TControl& box) override {
    // Returns a copy, which later paints leave alone. Nothing is painted here, so a paint still
    // due must first run through ProcessEvents.
    return PeerOf<THeadlessPaintBoxPeer>(box).Screen;
  }

  void PressKey(const TForm& form, Key key) override {
    PeerOf<THeadlessFormPeer>(form).PressKey(key);
  }
  void Click(const TControl& control) override { PeerOf<THeadlessPeer>(control).MouseClick(); }
  void Type(const TControl& edit, const String& text) override {
    PeerOf<THeadlessEditPeer>(edit).Type(text);
  }
  void Paste(const TControl& edit, const String& clipboard) override {
    PeerOf<THeadlessEditPeer>(edit).Paste(clipboard);
  }
  void Drag(const TControl& bar, int position) override {
    PeerOf<THeadlessTrackBarPeer>(bar).Drag(position);
  }
  void CoverAndUncover(const TForm& form) override {
    for (int i = 0; i < form.ControlCount(); ++i) {
      if (auto* box = dynamic_cast<THeadlessPaintBoxPeer*>(form.Controls(i)->Peer())) box->Cover();
    }
  }

  String ToolTip(const TControl& control) override {
    return PeerOf<THeadlessPeer>(control).ToolTip;
  }
  void RestPointerOn(const TControl& control) override {
    PeerOf<THeadlessPeer>(control).RestPointer();
  }
  String ShownTip() override { return HeadlessTip().Text; }
  bool TipGoes(int) override {
    // No real time is waited and the limit is ignored: the tip is told that time passed, then
    // checked for remaining text.
    HeadlessTip().TimePassed();
    return HeadlessTip().Text.empty();
  }
  void DragHolding(const TControl& bar, int position, std::function<void()> whileHeld) override {
    auto& peer = PeerOf<THeadlessTrackBarPeer>(bar);
    peer.Hold();
    peer.DragHeld(position);
    // Runs between DragHeld and Release so that it can read ShownTip while the thumb is held.
    whileHeld();
    peer.Release();
  }

  void OnNextErrorBox(std::function<void(const ShownBox&)> look) override {
    // Captures look by value because it runs after this method has returned. Arming again replaces
    // the earlier look.
    Headless().LookAtNextBox = [look](const THeadlessMessageBox& box) {
      // FitsWorkArea and OkReachable stay false, as there is no screen to measure; callers should
      // ask HasScreen before relying on them.
      ShownBox shown;
      shown.Caption = box.Caption;
      shown.Text = box.Shown;
      shown.ErrorIcon = box.Icon == "error";
      shown.Buttons = box.Buttons;
      const TForm* form = Application->MainForm;
      // Worked out while the box is up. A missing main form or peer gives false, not the struct's
      // default of true.
      shown.FormTakesInput = form && HeadlessPeerOf(form) && HeadlessPeerOf(form)->Reachable();
      look(shown);
    };
  }
  void Post(std::function<void()> action) override { Headless().Post(std::move(action)); }

 private:
  static THeadlessFormPeer& FormPeer(const TControl& control) {
    // Climbs to the topmost parent; a form, having none, is its own top. If the top has no form
    // peer, the exception names that top control.
    const TControl* top = &control;
    while (top->Parent()) top = top->Parent();
    return PeerOf<THeadlessFormPeer>(*top);
  }
};

}  // namespace

// The only way to the class, which is local to this file. Linking a second adapter would define
// this function twice.
std::unique_ptr<WidgetSetAdapter> MakeAdapter() { return std::make_unique<HeadlessAdapter>(); }

}  // namespace conformance
