// The one place that maps a control class to its headless peer.
#include "HeadlessPeerMap.h"

#include "HeadlessComCtrls.h"
#include "HeadlessExtCtrls.h"
#include "HeadlessForms.h"
#include "HeadlessStdCtrls.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Tries the supported classes in turn with dynamic_cast and hands the control, as its own type, to
// that class's factory; the first match wins. A descendant of a listed class thus gets that
// class's peer, and a control matching none ends in an exception, not a null peer.
std::unique_ptr<TControlPeer> MakeHeadlessPeer(TControl& control) {
  if (auto* c = dynamic_cast<TForm*>(&control)) return MakeHeadlessFormPeer(*c);
  if (auto* c = dynamic_cast<TPaintBox*>(&control)) return MakeHeadlessPaintBoxPeer(*c);
  if (auto* c = dynamic_cast<TTrackBar*>(&control)) return MakeHeadlessTrackBarPeer(*c);
  if (auto* c = dynamic_cast<TEdit*>(&control)) return MakeHeadlessEditPeer(*c);
  if (auto* c = dynamic_cast<TButton*>(&control)) return MakeHeadlessButtonPeer(*c);
  if (auto* c = dynamic_cast<TLabel*>(&control)) return MakeHeadlessLabelPeer(*c);
  throw Exception("The headless widgetset has no peer for " + control.ClassName());
}
