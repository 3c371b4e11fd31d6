// The form's peer on the page.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TForm;

std::unique_ptr<TControlPeer> MakeWebFormPeer(TForm& form);
