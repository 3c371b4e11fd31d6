// The track bar's peer on the page.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TTrackBar;

std::unique_ptr<TControlPeer> MakeWebTrackBarPeer(TTrackBar& bar);
