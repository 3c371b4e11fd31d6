// The one place that maps a control class to its Qt peer.
#include "QtPeerMap.h"

#include "QtComCtrls.h"
#include "QtControls.h"
#include "QtExtCtrls.h"
#include "QtForms.h"
#include "QtStdCtrls.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Tries the control's run-time type against the supported classes in order and calls the first
// match's factory, so a descendant gets its ancestor's peer unless its own class is tested
// earlier.
std::unique_ptr<TControlPeer> MakeQtPeer(TControl& control) {
  QWidget* parent = WidgetOf(control.Parent());
  // The form's factory takes no parent widget, so the one looked up above is unused here.
  if (auto* c = dynamic_cast<TForm*>(&control)) return MakeQtFormPeer(*c);
  if (auto* c = dynamic_cast<TPaintBox*>(&control)) return MakeQtPaintBoxPeer(*c, parent);
  if (auto* c = dynamic_cast<TTrackBar*>(&control)) return MakeQtTrackBarPeer(*c, parent);
  if (auto* c = dynamic_cast<TEdit*>(&control)) return MakeQtEditPeer(*c, parent);
  if (auto* c = dynamic_cast<TButton*>(&control)) return MakeQtButtonPeer(*c, parent);
  if (auto* c = dynamic_cast<TLabel*>(&control)) return MakeQtLabelPeer(*c, parent);
  // An unlisted class raises, naming itself, instead of yielding a null peer.
  throw Exception("The Qt widgetset has no peer for " + control.ClassName());
}
