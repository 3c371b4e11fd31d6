// Web peers' common part: the page's table of held objects, the registry that routes page
// events to peers, bounds, and the plain steps every peer uses.
#include "WebControls.h"

#include <emscripten.h>

#include <cstdio>
#include <unordered_map>

#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace {

// Peers by id. Page listeners hold ids, not pointers: an event that comes after its peer
// has gone (a listener the browser still runs) finds nothing and is dropped.
std::unordered_map<int, TWebPeer*>& Registry() {
  // Being local to the function, the map is built on first use, whatever order the program's
  // globals are set up in.
  static std::unordered_map<int, TWebPeer*> peers;
  return peers;
}
// Counts up only, so a peer's id is not given out again, unlike the page's object numbers. A late
// event for a peer that has gone therefore cannot reach a newer one.
int nextId = 1;

// clang-format off
// The page's side: held objects by number (0 is none; numbers let go are used again), and an
// event held while the program handles it. Kept on Module, so that a second start finds it.
EM_JS(int, WebStartPage, (const char* styleSheet), {
  if (typeof document === "undefined") return 0;
  if (!Module["vclPage"]) {
    // Slot 0 is taken from the start, so hold never returns 0 and 0 can mean "none". With A held
    // as 1 and B as 2, releasing 1 puts it on the free list, and the next object held gets 1
    // again.
    var objects = [null], free = [];
    var hold = function(object) {
      var number = free.length ? free.pop() : objects.length;
      objects[number] = object;
      return number;
    };
    // A number must be released once only, and not used afterwards: released twice, it would be on
    // the free list twice and two objects would share it.
    var release = function(number) { objects[number] = null; free.push(number); };
    Module["vclPage"] = {
      get: function(number) { return objects[number]; },
      hold: hold,
      release: release,
      deliver: function(id, event) {
        // The event has a number only while the program handles it. The finally gives the number
        // back even when the call throws, so the table does not grow with failed events.
        var number = hold(event);
        try { Module["_WebPeerEvent"](id, number); } finally { release(number); }
      }
    };
  }
  if (!document.getElementById("vcl-style")) {
    var style = document.createElement("style");
    style.id = "vcl-style";
    style.textContent = UTF8ToString(styleSheet);
    document.head.append(style);
  }
  return 1;
});

EM_JS(int, WebCreateElement, (const char* tag, const char* id, const char* className,
                              int parent), {
  var page = Module["vclPage"];
  var element = document.createElement(UTF8ToString(tag));
  var name = UTF8ToString(id), classes = UTF8ToString(className);
  if (name) element.id = name;
  if (classes) element.className = classes;
  if (parent) page.get(parent).append(element);
  return page.hold(element);
});

// An element that already has a place on the page is moved, not copied.
EM_JS(void, WebAppendElement, (int parent, int element), {
  var page = Module["vclPage"];
  page.get(parent).append(page.get(element));
});

EM_JS(void, WebRemoveElement, (int element), {
  var page = Module["vclPage"];
  page.get(element).remove();
  page.release(element);
});

// The name of the global target counts only where target is 0: "fonts" is document.fonts, anything
// else the window. The listener is not removed with the peer, and on the window it outlives it; it
// captures just the id, which Dispatch then no longer finds.
EM_JS(void, WebListen, (int target, const char* global, const char* type, int id), {
  var page = Module["vclPage"];
  var on = target ? page.get(target) : UTF8ToString(global) === "fonts" ? document.fonts : window;
  on.addEventListener(UTF8ToString(type), function(event) { page.deliver(id, event); });
});

EM_JS(void, WebRequestFrame, (int id), {
  requestAnimationFrame(function(time) {
    // A plain object stands in for an event: Dispatch reads its type the same way as that of a
    // real one.
    Module["vclPage"].deliver(id, {type: "frame", time: time});
  });
});

EM_JS(void, WebPlace, (int element, int left, int top, int width, int height, int hidden,
                       int disabled, const char* label, const char* description,
                       const char* title), {
  var e = Module["vclPage"].get(element), style = e.style;
  style.left = left + "px";
  style.top = top + "px";
  style.width = width + "px";
  style.height = height + "px";
  e.hidden = !!hidden;
  e.disabled = !!disabled;
  var attributes = [["aria-label", label], ["aria-description", description], ["title", title]];
  for (var i = 0; i < attributes.length; ++i) {
    // An empty text removes the attribute instead of leaving an empty one, so a cleared hint or
    // name leaves nothing behind on the element.
    var text = UTF8ToString(attributes[i][1]);
    if (text) e.setAttribute(attributes[i][0], text);
    else e.removeAttribute(attributes[i][0]);
  }
});

// The text is read by its length: a NUL in it (typed into an edit) is a character like any
// other, not its end.
EM_JS(void, WebSetText, (int object, const char* name, const char* value, int length), {
  var o = Module["vclPage"].get(object), key = UTF8ToString(name);
  var text = new TextDecoder().decode(HEAPU8.subarray(value, value + length));
  if (o[key] !== text) o[key] = text;
});

EM_JS(void, WebSetNumber, (int object, const char* name, double value), {
  var o = Module["vclPage"].get(object), key = UTF8ToString(name);
  if (o[key] !== value) o[key] = value;
});

EM_JS(void, WebSetStyle, (int object, const char* name, const char* value), {
  Module["vclPage"].get(object).style[UTF8ToString(name)] = UTF8ToString(value);
});

EM_JS(void, WebSetAttribute, (int object, const char* name, const char* value), {
  var o = Module["vclPage"].get(object), text = UTF8ToString(value);
  if (text) o.setAttribute(UTF8ToString(name), text);
  else o.removeAttribute(UTF8ToString(name));
});

// Writes at most size bytes including the closing NUL, but returns the full length without it,
// which is how ReadPageText learns that the text was cut off.
EM_JS(int, WebGetText, (int object, const char* name, char* buffer, int size), {
  var text = String(Module["vclPage"].get(object)[UTF8ToString(name)]);
  stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});

// Number turns true and false into 1 and 0, so flags such as shiftKey can be read this way too.
EM_JS(double, WebGetNumber, (int object, const char* name), {
  return Number(Module["vclPage"].get(object)[UTF8ToString(name)]);
});

EM_JS(void, WebCallMethod, (int object, const char* name), {
  Module["vclPage"].get(object)[UTF8ToString(name)]();
});
// clang-format on

}  // namespace

// Called by the page's listeners (see WebStartPage).
extern "C" EMSCRIPTEN_KEEPALIVE void WebPeerEvent(int id, JsObject event) {
  TWebPeer::Dispatch(id, event);
}

// Must run before the first peer is made, since the other page functions look objects up in the
// table set up here.
void StartWebPage(const char* styleSheet) {
  if (!WebStartPage(styleSheet)) {
    throw Exception("this program runs in a web browser: open its page there");
  }
}

TWebPeer::TWebPeer(TControl& control, JsObject element)
    : control_(control), element_(element), id_(nextId++) {
  // Registered before the derived constructor runs, so that constructor can already call Listen
  // and RequestFrame, which need the id.
  Registry()[id_] = this;
}

TWebPeer::~TWebPeer() {
  // Unregistered before the element goes: the derived part is already destroyed here, and an event
  // set off by the removal must not find the peer.
  Registry().erase(id_);
  WebRemoveElement(element_);
}

void TWebPeer::HandleEvent(const std::string&, JsObject) {}

void TWebPeer::Dispatch(int id, JsObject event) {
  const auto found = Registry().find(id);
  if (found == Registry().end()) return;
  TWebPeer* peer = found->second;
  const std::string type = TextProperty(event, "type");
  // Cleared before the handler runs, so that a handler drawing one frame can ask for the next, and
  // so that an exception in it does not block later requests.
  if (type == "frame") peer->frameRequested_ = false;
  SafeCall(&peer->control_, [peer, &type, event] { peer->HandleEvent(type, event); });
}

void TWebPeer::Listen(const char* type) { Listen(element_, type); }

void TWebPeer::Listen(JsObject target, const char* type) { WebListen(target, "", type, id_); }

void TWebPeer::ListenToWindow(const char* type) { WebListen(0, "window", type, id_); }

void TWebPeer::ListenToFonts(const char* type) { WebListen(0, "fonts", type, id_); }

void TWebPeer::RequestFrame() {
  // Further requests before the frame arrives are folded into the one pending; Dispatch clears the
  // flag.
  if (frameRequested_) return;
  frameRequested_ = true;
  WebRequestFrame(id_);
}

void TWebPeer::ApplyBounds() {
  // The hint is the browser's own tooltip: the title, shown while the pointer rests.
  const String hint = control_.ShowHint() ? GetShortHint(control_.Hint()) : String();
  // ("disabled" is a property of buttons and inputs; on other elements an unused one.)
  WebPlace(element_, control_.Left(), control_.Top(), control_.Width(), control_.Height(),
           !control_.Visible(), !control_.Enabled(), control_.AccessibleName().c_str(),
           control_.AccessibleDescription().c_str(), hint.c_str());
}

JsObject CreateElement(const char* tag, const std::string& id, const char* className,
                       JsObject parent) {
  return WebCreateElement(tag, id.c_str(), className, parent);
}

void AppendElement(JsObject parent, JsObject element) { WebAppendElement(parent, element); }

void RemoveElement(JsObject element) { WebRemoveElement(element); }

JsObject ParentContainer(const TControl& control) {
  // Null both where the control has no parent and where the parent has no web peer yet, so parents
  // need their peers before their children.
  auto* parent = control.Parent() ? dynamic_cast<TWebPeer*>(control.Parent()->Peer()) : nullptr;
  if (!parent) throw Exception(control.Name + " has no parent on the page");
  return parent->Container();
}

std::string ElementId(const TControl& control) { return control.Name; }

std::string CssColor(TColor color) {
  // Room for "#", six digits and the closing NUL. Red 255, green 128 and blue 0 give "#ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color),
                GetBValue(color));
  return text;
}

void SetProperty(JsObject object, const char* name, const std::string& value) {
  // Passes the length along, so a NUL inside the value survives; SetStyle and SetAttribute pass C
  // strings, which end at the first NUL.
  WebSetText(object, name, value.data(), static_cast<int>(value.size()));
}

void SetProperty(JsObject object, const char* name, double value) {
  WebSetNumber(object, name, value);
}

void SetStyle(JsObject object, const char* name, const std::string& value) {
  WebSetStyle(object, name, value.c_str());
}

void SetAttribute(JsObject object, const char* name, const std::string& value) {
  WebSetAttribute(object, name, value.c_str());
}

std::string ReadPageText(const std::function<int(char* buffer, int size)>& write) {
  // Short texts, such as event types and key names, fit at the first try: 63 characters plus the
  // string's own closing NUL make a buffer of 64 bytes.
  std::string text(63, '\0');
  const int size = write(text.data(), static_cast<int>(text.size()) + 1);
  // A text of 100 bytes returns 100, more than 63, so the string grows to 100 and write runs again
  // with 101 bytes. As write may run twice, it must give the same text both times.
  if (static_cast<std::size_t>(size) > text.size()) {
    text.resize(static_cast<std::size_t>(size));
    write(text.data(), size + 1);
  }
  // Drops the unused rest of the first buffer: a text of 5 bytes shrinks the string from 63 to 5.
  text.resize(static_cast<std::size_t>(size));
  return text;
}

std::string TextProperty(JsObject object, const char* name) {
  return ReadPageText(
      [object, name](char* buffer, int size) { return WebGetText(object, name, buffer, size); });
}

double NumberProperty(JsObject object, const char* name) { return WebGetNumber(object, name); }

void CallMethod(JsObject object, const char* name) { WebCallMethod(object, name); }

std::optional<TKey> KeyOf(JsObject keyEvent) {
  const std::string key = TextProperty(keyEvent, "key");
  const bool shift = NumberProperty(keyEvent, "shiftKey") != 0;
  // Both Enter keys report "Enter" as their key; only the code tells the keypad's apart.
  const bool keypad = TextProperty(keyEvent, "code") == "NumpadEnter";
  static const std::pair<const char*, TKey> keys[] = {
      {"Escape", TKey::Escape},    {" ", TKey::Space},           {"ArrowLeft", TKey::Left},
      {"ArrowRight", TKey::Right}, {"ArrowUp", TKey::Up},        {"ArrowDown", TKey::Down},
      {"PageUp", TKey::PageUp},    {"PageDown", TKey::PageDown}, {"Home", TKey::Home},
      {"End", TKey::End}};
  // Tab and Enter are settled before the table because they depend on more than the key's name.
  // For the keys in the table, shift makes no difference.
  if (key == "Tab") return shift ? TKey::ShiftTab : TKey::Tab;
  if (key == "Enter") return keypad ? TKey::KeypadEnter : TKey::Enter;
  for (const auto& [name, value] : keys) {
    if (key == name) return value;
  }
  // Letters, digits and the like have no TKey; a caller such as the track bar then leaves the
  // event to the browser.
  return std::nullopt;
}
