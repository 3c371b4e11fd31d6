// The program's entry point: create the main window and run until it is closed.
#include "ui/Unit1.h"
#include "vcl/Forms.h"

int main(int, char**) {
  // Owns the program's life: on every way out of main the forms and the toolkit go with it.
  TApplication application;
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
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
