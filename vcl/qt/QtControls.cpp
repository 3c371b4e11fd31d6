// What every Qt peer shares.
#include "QtControls.h"

#include "QtHints.h"

// Finds a control's widget through its peer, converts colours and copies the properties all
// widgets share. A null control, a missing or non-Qt peer, and a widget Qt has already deleted all
// give nullptr.
QWidget* WidgetOf(const TControl* control) {
  auto* peer = control ? dynamic_cast<TQtPeer*>(control->Peer()) : nullptr;
  return peer ? peer->Widget() : nullptr;
}

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void ApplyBounds(QWidget* w, const TControl& c) {
  w->setGeometry(c.Left(), c.Top(), c.Width(), c.Height());
  w->setVisible(c.Visible());
  w->setEnabled(c.Enabled());
  const QString name = Q(c.AccessibleName()), description = Q(c.AccessibleDescription());
  if (w->accessibleName() != name) w->setAccessibleName(name);
  if (w->accessibleDescription() != description) w->setAccessibleDescription(description);
  ApplyHint(w, c);
}
