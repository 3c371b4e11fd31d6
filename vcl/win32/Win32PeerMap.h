// Which Win32 peer shows a control of which class.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TControl;

// The peer for the control: a form's top-level window, or a child window inside its form's
// (controls sit directly on a form: the library has no other container). Raises Exception
// naming the class of a control this widgetset has no peer for.
std::unique_ptr<TControlPeer> MakeWin32Peer(TControl& control);
