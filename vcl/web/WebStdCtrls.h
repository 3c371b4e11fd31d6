// The peers of the standard controls on the page: button, edit and label.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TButton;
class TEdit;
class TLabel;

std::unique_ptr<TControlPeer> MakeWebButtonPeer(TButton& button);
std::unique_ptr<TControlPeer> MakeWebEditPeer(TEdit& edit);
std::unique_ptr<TControlPeer> MakeWebLabelPeer(TLabel& label);
