// Web peers' common part: the registry that routes page events to peers, and bounds.
#include "WebControls.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <cstdio>
#include <unordered_map>

#include "vcl/Controls.h"
#include "vcl/Forms.h"

using emscripten::val;

namespace {

// Peers by id. Page listeners hold ids, not pointers: an event that comes after its peer
// has gone (a listener the browser still runs) finds nothing and is dropped.
std::unordered_map<int, TWebPeer*>& Registry() {
  static std::unordered_map<int, TWebPeer*> peers;
  return peers;
}
int nextId = 1;

// clang-format off
EM_JS(void, WebListen, (emscripten::EM_VAL target, const char* type, int id), {
  Emval.toValue(target).addEventListener(UTF8ToString(type), function(event) {
    Module["WebPeerEvent"](id, event);
  });
});

EM_JS(void, WebRequestFrame, (int id), {
  requestAnimationFrame(function(time) { Module["WebPeerEvent"](id, {type: "frame", time: time}); });
});
// clang-format on

}  // namespace

TWebPeer::TWebPeer(TControl& control, val element)
    : control_(control), element_(std::move(element)), id_(nextId++) {
  Registry()[id_] = this;
}

TWebPeer::~TWebPeer() {
  Registry().erase(id_);
  element_.call<void>("remove");
}

void TWebPeer::HandleEvent(const std::string&, const val&) {}

void TWebPeer::Dispatch(int id, const val& event) {
  const auto found = Registry().find(id);
  if (found == Registry().end()) return;
  TWebPeer* peer = found->second;
  const std::string type = event["type"].as<std::string>();
  if (type == "frame") peer->frameRequested_ = false;
  SafeCall(&peer->control_, [peer, &type, &event] { peer->HandleEvent(type, event); });
}

void TWebPeer::Listen(const char* type) { Listen(element_, type); }

void TWebPeer::Listen(const val& target, const char* type) {
  WebListen(target.as_handle(), type, id_);
}

void TWebPeer::RequestFrame() {
  if (frameRequested_) return;
  frameRequested_ = true;
  WebRequestFrame(id_);
}

void TWebPeer::ApplyBounds() {
  val style = element_["style"];
  style.set("left", std::to_string(control_.Left()) + "px");
  style.set("top", std::to_string(control_.Top()) + "px");
  style.set("width", std::to_string(control_.Width()) + "px");
  style.set("height", std::to_string(control_.Height()) + "px");
  element_.set("hidden", !control_.Visible());
  // (A property of buttons and inputs; on other elements an unused one.)
  element_.set("disabled", !control_.Enabled());
  // The hint is the browser's own tooltip: the title, shown while the pointer rests.
  const String hint = control_.ShowHint() ? GetShortHint(control_.Hint()) : String();
  const std::pair<const char*, String> attributes[] = {
      {"aria-label", control_.AccessibleName()},
      {"aria-description", control_.AccessibleDescription()},
      {"title", hint}};
  for (const auto& [attribute, text] : attributes) {
    if (text.empty()) {
      element_.call<void>("removeAttribute", std::string(attribute));
    } else {
      element_.call<void>("setAttribute", std::string(attribute), text);
    }
  }
}

val CreateElement(const char* tag) {
  return val::global("document").call<val>("createElement", std::string(tag));
}

val ParentContainer(const TControl& control) {
  auto* parent = control.Parent() ? dynamic_cast<TWebPeer*>(control.Parent()->Peer()) : nullptr;
  if (!parent) throw Exception(control.Name + " has no parent on the page");
  return parent->Container();
}

std::string ElementId(const TControl& control) { return control.Name; }

std::string CssColor(TColor color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color),
                GetBValue(color));
  return text;
}

EMSCRIPTEN_BINDINGS(vcl_web_peers) { emscripten::function("WebPeerEvent", &TWebPeer::Dispatch); }
