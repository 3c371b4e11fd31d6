// The one place that maps a control class to its Win32 peer.
#include "Win32PeerMap.h"

#include "Win32ComCtrls.h"
#include "Win32ExtCtrls.h"
#include "Win32Forms.h"
#include "Win32StdCtrls.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Picks the peer by trying one class after another with dynamic_cast, so an object of a derived
// class gets the peer of the first listed class it descends from.
std::unique_ptr<TControlPeer> MakeWin32Peer(TControl& control) {
  if (auto* c = dynamic_cast<TForm*>(&control)) return std::make_unique<TWin32FormPeer>(*c);
  // A form makes its own top-level window and is done by now; the others need their form's peer as
  // container, and its absence raises before their class is looked at.
  TWin32FormPeer* form = FormPeerOf(control);
  if (!form) throw Exception("no window to put " + control.Name + " in");
  if (auto* c = dynamic_cast<TPaintBox*>(&control)) return MakeWin32PaintBoxPeer(*c, *form);
  if (auto* c = dynamic_cast<TTrackBar*>(&control)) return MakeWin32TrackBarPeer(*c, *form);
  if (auto* c = dynamic_cast<TEdit*>(&control)) return MakeWin32EditPeer(*c, *form);
  if (auto* c = dynamic_cast<TButton*>(&control)) return MakeWin32ButtonPeer(*c, *form);
  if (auto* c = dynamic_cast<TLabel*>(&control)) return MakeWin32LabelPeer(*c, *form);
  throw Exception("The Win32 widgetset has no peer for " + control.ClassName());
}
