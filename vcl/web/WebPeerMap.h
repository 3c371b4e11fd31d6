// Which web peer shows a control of which class.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TControl;

// The peer for the control, its element placed in its parent's. Raises Exception naming the
// class of a control this widgetset has no peer for.
std::unique_ptr<TControlPeer> MakeWebPeer(TControl& control);
