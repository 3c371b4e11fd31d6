// The Qt peer of TPaintBox.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class QWidget;
class TPaintBox;

std::unique_ptr<TControlPeer> MakeQtPaintBoxPeer(TPaintBox& box, QWidget* parent);
// Tells Qt's accessibility that a paint box is a picture; once, after QApplication.
void InstallPaintBoxAccessibility();
