// The web widgetset: the program's form on a web page, through WebAssembly.
#pragma once
#include "vcl/WidgetSet.h"

class TWebWidgetSet : public TWidgetSet {
 public:
  // Raises Exception where there is no page (the program run outside a browser).
  void Initialize() override;
  // The address of the program's WebAssembly file, as the page names it.
  String ExecutableFileName() const override;
  std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override;
  // Shows the form and hands the page back to the browser, which delivers its events from
  // then on, after main has returned: false at once. A program built with Asyncify (the
  // conformance tests) waits instead until Terminate, and gets true (see the definition).
  bool RunLoop(TForm& mainForm) override;
  // The page has no loop to leave (the form has already been hidden by its Close); a wait in
  // RunLoop ends.
  void Terminate() override;
  void ShowErrorBox(const TBoxMessage& message, const String& caption) override;
};
