// The one place that maps a control class to its web peer.
#include "WebPeerMap.h"

#include "WebComCtrls.h"
#include "WebExtCtrls.h"
#include "WebForms.h"
#include "WebStdCtrls.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Tests the control's run-time type against one class after another; the first match picks the
// factory. A cast also matches descendants, so a program's own TForm subclass gets the form's
// peer, and a subclass needing its own peer must be tested before its base.
std::unique_ptr<TControlPeer> MakeWebPeer(TControl& control) {
  if (auto* c = dynamic_cast<TForm*>(&control)) return MakeWebFormPeer(*c);
  if (auto* c = dynamic_cast<TPaintBox*>(&control)) return MakeWebPaintBoxPeer(*c);
  if (auto* c = dynamic_cast<TTrackBar*>(&control)) return MakeWebTrackBarPeer(*c);
  if (auto* c = dynamic_cast<TEdit*>(&control)) return MakeWebEditPeer(*c);
  if (auto* c = dynamic_cast<TButton*>(&control)) return MakeWebButtonPeer(*c);
  if (auto* c = dynamic_cast<TLabel*>(&control)) return MakeWebLabelPeer(*c);
  // Throwing here means callers never get a null peer for an unmapped class.
  throw Exception("The web widgetset has no peer for " + control.ClassName());
}
