// The Qt 6 Widgets widgetset: real windows, the event loop and the error box.
#pragma once
#include <memory>

#include "QtStartup.h"
#include "vcl/WidgetSet.h"

class QApplication;

class TQtWidgetSet : public TWidgetSet {
 public:
  TQtWidgetSet();
  ~TQtWidgetSet() override;

  // Raises Exception when no display can be reached; never lets Qt abort the process.
  void Initialize() override;
  String ExecutableFileName() const override;
  std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override;
  bool RunLoop(TForm& mainForm) override;
  void Terminate() override;
  void ShowErrorBox(const TBoxMessage& message, const String& caption) override;

 private:
  TQtArguments arguments_;  // before app_, which keeps references to it
  std::unique_ptr<QApplication> app_;
};
