// The Qt peer of TForm.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TForm;

std::unique_ptr<TControlPeer> MakeQtFormPeer(TForm& form);
// Tells Qt's accessibility that a form's window is a window; once, after QApplication.
void InstallFormAccessibility();
