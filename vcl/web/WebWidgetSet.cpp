// The web widgetset: a page to show the form on, the browser's own event loop, the error box.
#include "WebWidgetSet.h"

#include <emscripten.h>

#include "WebControls.h"
#include "WebErrorBox.h"
#include "WebPeerMap.h"
#include "vcl/Forms.h"

namespace {

// How the controls look. Each control's element is placed by its own inline style; the
// form's font reaches them all from the client area.
constexpr const char* StyleSheet = R"(
.vcl-form { display: inline-block; vertical-align: top; margin: 16px;
  border: 1px solid #7a7a7a; box-shadow: 0 2px 10px rgba(0, 0, 0, 0.25); }
.vcl-form[hidden] { display: none; }
.vcl-caption, .vcl-error-caption { box-sizing: border-box; width: 0; min-width: 100%;
  padding: 6px 8px; background: #2b579a; color: #fff; font: 12px Tahoma, "Liberation Sans",
  Arial, sans-serif; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.vcl-client { position: relative; overflow: hidden; }
.vcl-client > * { position: absolute; margin: 0; box-sizing: border-box; font: inherit;
  color: inherit; }
.vcl-button { padding: 0 4px; }
.vcl-edit { padding: 1px 3px; border: 1px solid #7a7a7a; background: #fff; color: #000; }
.vcl-label { padding: 0; white-space: pre; overflow: hidden; line-height: normal;
  cursor: default; user-select: none; }
.vcl-trackbar { padding: 0; }
.vcl-client > .vcl-trackbar-tip { padding: 1px 4px; border: 1px solid #767676;
  background: #ffffe1; color: #000; white-space: nowrap; pointer-events: none; z-index: 1; }
.vcl-client > .vcl-trackbar-tip[hidden] { display: none; }
.vcl-paintbox { image-rendering: pixelated; }
.vcl-error { padding: 0; border: 1px solid #7a7a7a; background: #f0f0f0; color: #000;
  max-width: min(500px, calc(100vw - 32px)); max-height: calc(100vh - 32px);
  font: 11px Tahoma, "Liberation Sans", Arial, sans-serif;
  box-shadow: 0 4px 16px rgba(0, 0, 0, 0.35); }
.vcl-error::backdrop { background: rgba(0, 0, 0, 0.15); }
.vcl-error-form { display: flex; flex-direction: column; margin: 0;
  max-height: calc(100vh - 34px); }
.vcl-error-body { display: flex; align-items: flex-start; gap: 12px; padding: 16px 16px 8px;
  min-height: 0; overflow: auto; }
.vcl-error-icon { flex: none; width: 32px; height: 32px; }
.vcl-error-message { margin: 0; min-width: 120px; white-space: pre-wrap;
  overflow-wrap: anywhere; user-select: text; }
.vcl-error-buttons { flex: none; padding: 8px 16px 12px; text-align: center; }
.vcl-error-ok { min-width: 75px; height: 23px; font: inherit; }
)";

// clang-format off
EM_JS(int, WebProgramName, (char* buffer, int size), {
  stringToUTF8(thisProgram, buffer, size);
  return lengthBytesUTF8(thisProgram);
});

// A program built with Asyncify (the conformance tests, which expect Run to return) waits
// here, in the browser's loop, until Terminate, and returns 1; the page's program is built
// without it and gets 0 at once. Needs "WebWaitForTerminate" in ASYNCIFY_IMPORTS.
EM_JS(int, WebWaitForTerminate, (), {
  if (typeof Asyncify === "undefined") return 0;
  return Asyncify.handleSleep(function(wakeUp) {
    Module["vclEndLoop"] = function() { setTimeout(function() { wakeUp(1); }, 0); };
  });
});

// Ends that wait, from the browser's next task (Terminate runs inside an event's handler).
EM_JS(void, WebEndLoop, (), {
  var end = Module["vclEndLoop"];
  Module["vclEndLoop"] = null;
  if (end) end();
});
// clang-format on

}  // namespace

void TWebWidgetSet::Initialize() { StartWebPage(StyleSheet); }

String TWebWidgetSet::ExecutableFileName() const { return ReadPageText(WebProgramName); }

std::unique_ptr<TControlPeer> TWebWidgetSet::CreatePeer(TControl& control) {
  return MakeWebPeer(control);
}

// The browser runs the loop, once main has returned to it; main keeps the application for
// the page's life when Run comes back unterminated. (Unwinding main's stack instead, as
// emscripten_exit_with_live_runtime does, would run its destructors and catch blocks under
// WebAssembly's exceptions.) Only a program built with Asyncify can wait here for Terminate.
bool TWebWidgetSet::RunLoop(TForm& mainForm) {
  mainForm.Show();
  return WebWaitForTerminate() != 0;
}

void TWebWidgetSet::Terminate() { WebEndLoop(); }

void TWebWidgetSet::ShowErrorBox(const TBoxMessage& message, const String& caption) {
  ShowWebErrorBox(message, caption);
}

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<TWebWidgetSet>(); }
