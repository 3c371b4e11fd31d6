// The paint box's peer on the page.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TPaintBox;

std::unique_ptr<TControlPeer> MakeWebPaintBoxPeer(TPaintBox& box);
