// What the classroom page around the window reads from the program, and the settings it
// gives it: after each Reset and Run, and each move of a setting, the page is told the facts
// the board shows (the same as its description); the history's rows are kept here. The
// window itself is not changed: its handlers run as they are, and the page is told after
// them (a click that fails tells nothing).
#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "PeriodHistory.h"
#include "model/ProbationModel.h"
#include "ui/GridView.h"
#include "ui/Unit1.h"

namespace {

TPeriodHistory history;
bool drawn = false;  // a Reset or a Run has painted the board
bool held = false;   // Reset and Run do nothing (the class's script says when)

// clang-format off
EM_JS(void, PageFacts, (const char* json), {
  if (Module["classroom"]) Module["classroom"].facts(JSON.parse(UTF8ToString(json)));
});
EM_JS(void, PagePlayed, (const char* json, int period), {
  if (Module["classroom"]) Module["classroom"].played(JSON.parse(UTF8ToString(json)), period);
});
EM_JS(void, PageText, (const char* kind, const char* text), {
  if (Module["classroom"]) Module["classroom"].text(UTF8ToString(kind), UTF8ToString(text));
});
EM_JS(void, PageBoard, (const void* bytes, int width, int height), {
  if (Module["classroom"]) {
    Module["classroom"].board(new Uint8ClampedArray(HEAPU8.slice(bytes, bytes + width * height * 4)),
                              width, height);
  }
});
// The value of the page address's parameter (UTF-8, at most size bytes with the closing
// NUL), given its length in bytes; -1 where the address has none.
EM_JS(int, PageAddressSetting, (const char* name, char* buffer, int size), {
  var value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return -1;
  stringToUTF8(value, buffer, size);
  return lengthBytesUTF8(value);
});
// Served by deterrence-hub at a class's join link (/join/CODE), or at its page for joining
// with a code to type (/join): the code, upper-cased ("" where it is to be typed), kept as
// Module.joinCode for the class's script; 1 where the page was opened so, else 0. (The hub
// serves the page there, at the top of its site, and its own files beside it under /join/.)
EM_JS(int, PageJoinLink, (), {
  var parts = location.pathname.split("/");
  var code = null;
  if (location.protocol.indexOf("http") === 0 && parts[1] === "join" && parts.length <= 3) {
    code = parts.length === 2 ? "" : parts[2].indexOf(".") < 0 ? parts[2] : null;
  }
  try { code = code && decodeURIComponent(code); } catch (malformed) {}
  Module["joinCode"] = code === null ? null : code.trim().toUpperCase();
  return code === null ? 0 : 1;
});
EM_JS(void, PageHeld, (const char* kind), {
  if (Module["hub"]) Module["hub"].held(UTF8ToString(kind));
});
EM_JS(void, PageActed, (const char* json), {
  if (Module["hub"]) Module["hub"].acted(JSON.parse(UTF8ToString(json)));
});
// clang-format on

// The parameter's text, or nothing where the address has none.
std::optional<std::string> AddressSetting(const char* name) {
  std::string text(63, '\0');
  const int size = PageAddressSetting(name, text.data(), static_cast<int>(text.size()) + 1);
  if (size < 0) return std::nullopt;
  if (static_cast<std::size_t>(size) > text.size()) {
    text.resize(static_cast<std::size_t>(size));
    PageAddressSetting(name, text.data(), size + 1);
  }
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// Settings from the page's address, as if the user had set them: a track bar takes a whole
// number (kept in its range; anything else leaves it as it is), a field takes the text as
// it is (a text that is no number gives the error box on Run, as when typed).
void ApplyAddressSettings() {
  const std::pair<const char*, TTrackBar*> bars[] = {{"min", Form1->TrackBarMinProb},
                                                     {"max", Form1->TrackBarMaxProb}};
  for (const auto& [name, bar] : bars) {
    const std::optional<std::string> text = AddressSetting(name);
    int value = 0;
    if (!text || text->empty()) continue;
    const char* end = text->data() + text->size();
    if (std::from_chars(text->data(), end, value).ptr == end) bar->SetPosition(value);
  }
  const std::pair<const char*, TEdit*> fields[] = {{"officers", Form1->EditNumberOfOfficers},
                                                   {"caught", Form1->EditCaughtProbChange},
                                                   {"notcaught", Form1->EditNotCaughtProbChange}};
  for (const auto& [name, edit] : fields) {
    if (const std::optional<std::string> text = AddressSetting(name)) edit->Text = String(*text);
  }
}

// "#rrggbb".
std::string CssColor(TColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  return out + '"';
}

// A label's caption as one line: its runs of spaces as one.
std::string OneLine(const std::string& caption) {
  std::string line;
  for (const char c : caption) {
    if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
    line += c;
  }
  if (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The facts: as the board's description tells them, with the settings of the window; with
// the board's red for 0, 10, ... 100 percent points and the window's labels of its five
// settings (min, max, officers, caught, not caught) where asked (for the key, the numbers
// and the history's table).
std::string Facts(bool withShades = false) {
  const auto& status = ProbationModel.ProbationerStatus;
  const auto violated = std::count_if(status.begin(), status.end(),
                                      [](std::int32_t s) { return s != StatusCompliant; });
  const auto caught = std::count(status.begin(), status.end(), StatusCaught);
  const auto [least, most] =
      std::minmax_element(ProbationModel.ViolationProb.begin(), ProbationModel.ViolationProb.end());
  const auto field = [](const char* name, long long value) {
    return std::string("\"") + name + "\":" + std::to_string(value) + ",";
  };
  std::string json = "{";
  json += std::string("\"drawn\":") + (drawn ? "true," : "false,");
  json += field("run", static_cast<long long>(history.Run()));
  json += field("period", history.Periods());
  json += field("violated", violated) + field("caught", caught);
  json += field("least", *least) + field("most", *most);
  json += "\"played_with\":[" + std::to_string(ProbationModel.MinProb) + "," +
          std::to_string(ProbationModel.MaxProb) + "," +
          std::to_string(ProbationModel.NumberOfOfficers) + "," +
          std::to_string(ProbationModel.CaughtProbChange) + "," +
          std::to_string(ProbationModel.NotCaughtProbChange) + "],";
  json += field("min", Form1->TrackBarMinProb->Position());
  json += field("max", Form1->TrackBarMaxProb->Position());
  json += "\"officers\":" + Quoted(Form1->EditNumberOfOfficers->Text) + ",";
  json += "\"caught_change\":" + Quoted(Form1->EditCaughtProbChange->Text) + ",";
  json += "\"not_caught_change\":" + Quoted(Form1->EditNotCaughtProbChange->Text) + ",";
  if (withShades) {
    json += "\"shades\":[";
    for (int p = 0; p <= 100; p += 10) {
      json += Quoted(CssColor(RGB(RedIntensity(p), 0, 0))) + (p < 100 ? "," : "],");
    }
    json += "\"labels\":[";
    for (const TLabel* label : {Form1->Label1, Form1->Label2, Form1->Label5, Form1->Label3,
                                Form1->Label4}) {
      json += Quoted(OneLine(label->Caption)) + (label != Form1->Label4 ? "," : "],");
    }
  }
  json += "\"description\":" + Quoted(Form1->PaintBox1->AccessibleDescription) + "}";
  return json;
}

// A Reset (period 0) or a Run played.
void Played() {
  drawn = true;
  PagePlayed(Facts().c_str(), history.Periods());
}

void SettingMoved(TObject*) { PageFacts(Facts().c_str()); }

// What a Reset or a Run just played with, as the window read it.
void Acted(bool run) {
  const TProbationModel& m = ProbationModel;
  const std::string json =
      run ? "{\"kind\":\"run\",\"officers\":" + std::to_string(m.NumberOfOfficers) +
                ",\"caught_change\":" + std::to_string(m.CaughtProbChange) +
                ",\"not_caught_change\":" + std::to_string(m.NotCaughtProbChange) + "}"
          : "{\"kind\":\"reset\",\"min\":" + std::to_string(m.MinProb) +
                ",\"max\":" + std::to_string(m.MaxProb) + "}";
  PageActed(json.c_str());
}

}  // namespace

// The page is ready for the program's facts: the settings in its address are applied and the
// handlers followed. Called once the window is built, before its first frame; the page asks
// for the first facts (PageSendFacts) once that frame is on the screen.
extern "C" EMSCRIPTEN_KEEPALIVE void PageAttach() {
  if (!Form1) return;
  ApplyAddressSettings();
  // Joining a class comes first: every click from the page's launch on is the class's.
  held = PageJoinLink() != 0;
  const TNotifyEvent run = Form1->ButtonRun->OnClick;
  Form1->ButtonRun->OnClick = [run](TObject* sender) {
    if (held) return PageHeld("run");
    if (run) run(sender);
    history.Add(ProbationModel);
    Played();
    Acted(true);
  };
  const TNotifyEvent reset = Form1->ButtonReset->OnClick;
  Form1->ButtonReset->OnClick = [reset](TObject* sender) {
    if (held) return PageHeld("reset");
    if (reset) reset(sender);
    history.Reset();
    Played();
    Acted(false);
  };
  for (TTrackBar* bar : {Form1->TrackBarMinProb, Form1->TrackBarMaxProb}) {
    bar->OnChange = SettingMoved;
  }
  for (TEdit* edit :
       {Form1->EditNumberOfOfficers, Form1->EditCaughtProbChange, Form1->EditNotCaughtProbChange}) {
    edit->OnChange = SettingMoved;
  }
}

// Reset and Run held (1) or played (0), as the class's script says.
extern "C" EMSCRIPTEN_KEEPALIVE void PageHold(int hold) { held = hold != 0; }

// Settings a class's teacher assigned, as if the user had set them: the track bars moved and
// the fields typed into (the window reads them on the next Reset or Run).
extern "C" EMSCRIPTEN_KEEPALIVE void PageAssign(int minProb, int maxProb, int officers,
                                                int caughtChange, int notCaughtChange) {
  if (!Form1) return;
  Form1->TrackBarMinProb->SetPosition(minProb);
  Form1->TrackBarMaxProb->SetPosition(maxProb);
  Form1->EditNumberOfOfficers->Text = String(std::to_string(officers));
  Form1->EditCaughtProbChange->Text = String(std::to_string(caughtChange));
  Form1->EditNotCaughtProbChange->Text = String(std::to_string(notCaughtChange));
}

// The facts now, with the board's reds for the key, to the page.
extern "C" EMSCRIPTEN_KEEPALIVE void PageSendFacts() {
  if (Form1) PageFacts(Facts(true).c_str());
}

// What the history's chart is drawn from, to the page, which has deterrence-batch draw it
// in a Web Worker (batch/chart/HistoryPlot.h): the page's own program carries no chart code.
extern "C" EMSCRIPTEN_KEEPALIVE void PageSendChart() {
  const std::string title = "Violated and caught in each period since the last Reset";
  PageText("chart", history.Periods() ? history.ChartText(title).c_str() : "");
}

// The history as deterrence-batch's CSV, to the page.
extern "C" EMSCRIPTEN_KEEPALIVE void PageSendCsv() { PageText("csv", history.Csv().c_str()); }

// The board's exact pixels, R, G, B, A, to the page.
extern "C" EMSCRIPTEN_KEEPALIVE void PageSendBoard() {
  if (!Form1) return;
  const TPixelSurface& s = Form1->PaintBox1->Surface();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(s.Width()) * s.Height() * 4);
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const TColor c = s.Pixel(x, y);
      bytes.insert(bytes.end(), {GetRValue(c), GetGValue(c), GetBValue(c), 255});
    }
  }
  PageBoard(bytes.data(), s.Width(), s.Height());
}
