// The Qt 6 Widgets widgetset: real windows, the event loop and the error box.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class QApplication;
class QWidget;

class TQtWidgetSet : public TWidgetSet {
 public:
  TQtWidgetSet();
  ~TQtWidgetSet() override;

  // Raises Exception when no display can be reached; never lets Qt abort the process.
  void Initialize() override;
  String ExecutableFileName() const override;
  std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override;
  void RunLoop(TForm& mainForm) override;
  void Terminate() override;
  void ShowErrorBox(const String& text, const String& caption) override;

  // The Qt widget showing a control, or nullptr when it has no peer yet.
  static QWidget* WidgetOf(const TControl& control);

 private:
  std::unique_ptr<QApplication> app_;
};
