// The Qt peer of TTrackBar.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class QWidget;
class TTrackBar;

std::unique_ptr<TControlPeer> MakeQtTrackBarPeer(TTrackBar& bar, QWidget* parent);
