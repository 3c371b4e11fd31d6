// What the page's experiment form asks of deterrence-batch's own code instead of writing it
// again: each setting's default (TBatchOptions as the program starts), a word of a command
// line as the program's metadata quotes it, and a byte count as the program writes it.
// The page puts its items in Module.pageAsk, calls one of these, and reads the answers from
// Module.pageTold, one text each (app/web/experiments.js).
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "batch/cli/Options.h"
#include "batch/output/ByteCount.h"
#include "batch/output/Metadata.h"

namespace {

// clang-format off
// The i-th item the page asks about, as text, into buffer (of size bytes); its length in
// bytes, or -1 past the last item.
EM_JS(int, PageAskItem, (int i, char* buffer, int size), {
  var items = Module["pageAsk"] || [];
  if (i >= items.length) return -1;
  var text = String(items[i]);
  if (size > 0) stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});
EM_JS(void, PageTell, (const char* text), {
  Module["pageTold"].push(UTF8ToString(text));
});
// clang-format on

std::optional<std::string> Item(int i) {
  const int length = PageAskItem(i, nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  PageAskItem(i, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void Tell(const std::string& text) { PageTell(text.c_str()); }

}  // namespace

// Each setting the form has a field for, with the value the program takes without it: the
// option, then its default ("" where there is none), in turn.
extern "C" EMSCRIPTEN_KEEPALIVE void PageExperimentDefaults() {
  const TBatchOptions o;
  const auto tell = [](const char* option, const std::string& value) {
    Tell(option);
    Tell(value);
  };
  tell("--min", std::to_string(o.Min.At(0)));
  tell("--max", std::to_string(o.Max.At(0)));
  tell("--officers", std::to_string(o.Officers.At(0)));
  tell("--caught-change", std::to_string(o.CaughtChange.At(0)));
  tell("--not-caught-change", std::to_string(o.NotCaughtChange.At(0)));
  tell("--periods", std::to_string(o.Periods));
  tell("--repeats", std::to_string(o.Repeats));
  tell("--seed", o.Seed ? std::to_string(*o.Seed) : "");
  tell("--record", "");  // every period
  tell("--deterred-at", o.DeterredAt ? std::to_string(*o.DeterredAt) : "");
}

// Each word as a POSIX shell reads it back: bare where that is safe, else quoted.
extern "C" EMSCRIPTEN_KEEPALIVE void PageShellWords() {
  for (int i = 0; const auto word = Item(i); ++i) Tell(ShellWord(*word));
}

// Each byte count ("123456") as the program writes it ("123.5 kB").
extern "C" EMSCRIPTEN_KEEPALIVE void PageByteCounts() {
  for (int i = 0; const auto count = Item(i); ++i) {
    const double bytes = std::strtod(count->c_str(), nullptr);
    Tell(FormatBytes(std::isfinite(bytes) && bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0));
  }
}
