// What the page asks of a command line before it runs it: whether deterrence-batch accepts
// it (the program's own message when not), and how large its CSV would be, so that the page
// can refuse a sweep it could not keep before playing any of it.
#include <emscripten.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/output/OutputSize.h"

// args: argc arguments after the program's name. Returns the error message, empty when the
// command line is accepted; *bytes is then the CSV's estimated size. The text stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ExperimentCheck(int argc, char** argv,
                                                            double* bytes) {
  static std::string error;
  error.clear();
  *bytes = 0;
  try {
    const TBatchOptions options = ParseOptions(std::vector<std::string>(argv, argv + argc));
    *bytes = static_cast<double>(EstimateCsvBytes(options));
  } catch (const TOptionError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  }
  return error.c_str();
}
