// Qt's tooltips for the class library's hints: a control's Hint over its widget, and a track
// bar's position beside its handle while the user moves it.
#pragma once

class QSlider;
class QWidget;
class TControl;
class TTrackBar;

// Gives the widget the control's short hint as its tooltip, or none when ShowHint is off.
// A tooltip showing for it at the time takes the new text.
void ApplyHint(QWidget* widget, const TControl& control);

// Shows the slider's position (as the bar's PositionToolTip places it) each time the user
// moves it by keys, mouse or wheel; it goes when a drag ends, or shortly after a key.
void AttachPositionTip(QSlider* slider, const TTrackBar& bar);
