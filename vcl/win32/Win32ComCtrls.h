// The Win32 peer of TTrackBar.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TTrackBar;
class TWin32Container;

std::unique_ptr<TControlPeer> MakeWin32TrackBarPeer(TTrackBar& bar, TWin32Container& form);
