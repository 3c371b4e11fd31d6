// The Qt peers of TEdit, TButton and TLabel.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class QWidget;
class TButton;
class TEdit;
class TLabel;

std::unique_ptr<TControlPeer> MakeQtEditPeer(TEdit& edit, QWidget* parent);
std::unique_ptr<TControlPeer> MakeQtButtonPeer(TButton& button, QWidget* parent);
std::unique_ptr<TControlPeer> MakeQtLabelPeer(TLabel& label, QWidget* parent);
