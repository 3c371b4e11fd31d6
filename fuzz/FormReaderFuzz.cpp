// Fuzzes the form-description reader through the program's own form class with the headless
// widgetset: any text either builds a form or raises an Exception whose message names a line
// of that text. Anything else (another exception, a wrong line, a crash, a leak) traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "ui/Unit1.h"
#include "vcl/headless/HeadlessWidgetSet.h"

namespace {

// TForm1 exactly as the program has it (its published fields and handlers), but read from
// the fuzzer's text instead of the compiled-in Unit1.dfm.
class TFuzzedForm1 : public TForm1 {
 public:
  using TForm1::TForm1;
  static std::string_view text;

 protected:
  std::string_view Description() const override { return text; }
};
std::string_view TFuzzedForm1::text;

[[noreturn]] void Fail(std::string_view input, const std::string& what) {
  std::fprintf(stderr, "Form reader: %s\nInput (%zu bytes):\n%.*s\n", what.c_str(), input.size(),
               static_cast<int>(input.size()), input.data());
  __builtin_trap();
}

// The message must read "Form description, line N: what" with 1 <= N <= the text's lines.
void CheckNamesALine(std::string_view input, const String& message) {
  static constexpr std::string_view prefix = "Form description, line ";
  if (message.compare(0, prefix.size(), prefix) != 0) Fail(input, "no line in: " + message);
  std::size_t i = prefix.size();
  long long line = 0;
  while (i < message.size() && message[i] >= '0' && message[i] <= '9' && line <= 1'000'000'000) {
    line = line * 10 + (message[i++] - '0');
  }
  if (message.compare(i, 2, ": ") != 0 || i + 2 == message.size()) {
    Fail(input, "malformed message: " + message);
  }
  long long lines = 1;
  for (const char c : input) lines += c == '\n';
  if (line < 1 || line > lines) {
    Fail(input, "line " + std::to_string(line) + " is not among the text's " +
                    std::to_string(lines) + " lines: " + message);
  }
}

}  // namespace

// The fuzzing process is one long-lived program: its application object lives until the
// process exits, reachable through Application.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new TApplication;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A view straight onto the fuzzer's buffer: a read past its end is caught by ASan.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TFuzzedForm1::text = input;
  TFuzzedForm1* form = nullptr;
  try {
    Application->CreateForm(form);
  } catch (const Exception& e) {
    if (form) Fail(input, "the form was handed out although reading failed");
    CheckNamesALine(input, e.Message);
    return 0;
  } catch (const std::exception& e) {
    Fail(input, std::string("raised a non-Exception: ") + e.what());
  } catch (...) {
    Fail(input, "raised something that is not an exception");
  }
  if (!form || Application->MainForm != form) Fail(input, "built, but not the main form");
  // Give every control its peer, as showing the window does, then let it all go.
  form->Show();
  delete form;
  if (Application->MainForm) Fail(input, "the main form outlived its deletion");
  return 0;
}
