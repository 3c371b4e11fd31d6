// The Qt error box: the message, an error icon and one OK button, readable whatever the text.
#pragma once
#include "vcl/WidgetSet.h"

class QWidget;

// Shows the box over owner (or centred on the screen when there is none) and waits until
// it is dismissed. message.Shown is shown in an area that wraps long text (anywhere in a run
// with no space) and scrolls, so the box never outgrows the screen's available area and its
// OK button stays in view; the text can be selected and copied. To assistive technology the
// box is an alert whose description, like the name of the static text inside, is
// message.Plain.
void ShowQtErrorBox(const TBoxMessage& message, const String& caption, QWidget* owner);

// Tells Qt's accessibility that the box is an alert; once, after QApplication.
void InstallErrorBoxAccessibility();
