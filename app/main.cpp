// The program's entry point: create the main window and run until it is closed.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ui/Unit1.h"
#include "vcl/Forms.h"

namespace {

const char* const kUsage =
    "Usage: Deterrence [--help | --version]\n"
    "Opens the window of the probation deterrence simulation: Reset draws 100\n"
    "probationers, Run plays one enforcement period.\n"
    "\n"
    "  --help     this text, then exit\n"
    "  --version  the version, then exit\n"
    "\n"
    "For many periods, sweeps of settings and numbers in CSV, see deterrence-batch --help.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before any window system is touched, so they work without a display.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("Deterrence %s\n", DETERRENCE_VERSION);
    return 0;
  }
  // Owns the program's life: on every way out of main the forms and the toolkit go with it,
  // except where the loop goes on after main has returned (the browser's page): Run comes
  // back unterminated, and the application stays for as long as the page.
  auto application = std::make_unique<TApplication>();
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    if (!Application->Terminated()) application.release();
  } catch (const Exception& exception) {
    Application->ShowException(&exception);
    return 1;  // the program did not run as it should: say so to whoever started it
  } catch (...) {
    const Exception exception("");
    Application->ShowException(&exception);
    return 1;
  }
  return 0;
}
