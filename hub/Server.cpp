// The network layer: an acceptor, an HTTP session per connection (files, QR codes, exports),
// and a WebSocket session per page once it upgrades. Written once over the stream type, so
// that plain TCP and TLS share every line but the handshakes.
#include "Server.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>

#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "Protocol.h"
#include "Qr.h"
#include "Random.h"
#include "Sessions.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using TPlain = beast::tcp_stream;
using TTls = beast::ssl_stream<beast::tcp_stream>;

// Runs the hub's one port. Accept takes connections, counts them per peer address and starts an
// HTTP session, which answers request after request or moves its stream into a WebSocket session.
// That one passes the texts it admits to TSessions and queues what TSessions sends back. The work
// is done in callbacks that hold a shared_ptr to their session, so a session lives as long as it
// has an operation pending. TShared is held the same way and can outlive TServer, while Io and
// Sessions are plain references that must outlive the connections.
struct TServer::TShared {
  TShared(asio::io_context& io, TSessions& sessions, TServerConfig config)
      : Io(io), Sessions(sessions), Config(std::move(config)), Acceptor(io), Retry(io) {}
  asio::io_context& Io;
  TSessions& Sessions;
  TServerConfig Config;
  tcp::acceptor Acceptor;
  asio::steady_timer Retry;
  std::map<std::string, int> PerAddress;  // open connections per peer address
  bool Stopped = false;
};

namespace {

using TShared = TServer::TShared;

// One connection's place in its address's count, given back when the connection ends.
class TSlot {
 public:
  TSlot(std::shared_ptr<TShared> shared, std::string address)
      : shared_(std::move(shared)), address_(std::move(address)) {
    ++shared_->PerAddress[address_];
  }
  ~TSlot() {
    const auto it = shared_->PerAddress.find(address_);
    // The entry goes when its count reaches 0, so the map holds only addresses with open
    // connections.
    if (it != shared_->PerAddress.end() && --it->second <= 0) shared_->PerAddress.erase(it);
  }
  const std::string& Address() const { return address_; }

 private:
  std::shared_ptr<TShared> shared_;
  std::string address_;
};

using TRequest = http::request<http::string_body>;

const char* ContentType(const std::filesystem::path& file) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"}};
  const std::string ext = file.extension().string();
  for (const auto& [e, type] : types) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

// The request's Host when it is a plain host[:port] (anything else is not echoed anywhere).
std::string SafeHost(const TRequest& req) {
  const std::string host(req[http::field::host]);
  // The allowed characters leave out spaces, quotes and semicolons, so a Host cannot add a
  // directive when SecurityPolicy puts it in a header. An empty result makes SecurityPolicy leave
  // the host out and SameOrigin refuse a request that has an Origin.
  if (host.empty() || host.size() > 255 ||
      host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") !=
          std::string::npos) {
    return {};
  }
  return host;
}

// The inline scripts' hashes of an HTML page, for its Content-Security-Policy: the page may
// run exactly the scripts it was served with, and nothing injected into it.
std::string InlineScriptHashes(const std::string& html) {
  std::string hashes;
  for (std::size_t at = 0; (at = html.find("<script", at)) != std::string::npos;) {
    const std::size_t open = html.find('>', at);
    if (open == std::string::npos) break;
    const std::size_t close = html.find("</script>", open);
    if (close == std::string::npos) break;
    const std::string tag = html.substr(at, open - at);
    // The hash must cover exactly the bytes between the tags, line breaks and spaces included, as
    // the browser hashes the same text and refuses the script if one differs.
    const std::string body = html.substr(open + 1, close - open - 1);
    if (tag.find(" src=") == std::string::npos && !body.empty()) {
      hashes += " 'sha256-" + Sha256Base64(body) + "'";
    }
    at = close;
  }
  return hashes;
}

std::string SecurityPolicy(const TRequest& req, const std::string& scriptHashes) {
  const std::string host = SafeHost(req);
  std::string connect = "'self'";
  if (!host.empty()) connect += " ws://" + host + " wss://" + host;
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" + scriptHashes +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src " +
         connect +
         "; worker-src 'self' blob:; object-src 'none'; base-uri 'none'; frame-ancestors "
         "'none'; form-action 'self'";
}

template <class Body>
void SetHeaders(http::response<Body>& res, const TRequest& req, const std::string& scriptHashes) {
  res.set(http::field::server, "deterrence-hub");
  res.set("Content-Security-Policy", SecurityPolicy(req, scriptHashes));
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  // Cross-origin isolated, as the page's threaded experiments need.
  res.set("Cross-Origin-Opener-Policy", "same-origin");
  res.set("Cross-Origin-Embedder-Policy", "require-corp");
  res.set("Cross-Origin-Resource-Policy", "same-origin");
  res.keep_alive(req.keep_alive());
}

http::message_generator Text(const TRequest& req, http::status status, std::string body,
                             const char* type = "text/plain; charset=utf-8",
                             const std::string& scriptHashes = {}) {
  http::response<http::string_body> res{status, req.version()};
  SetHeaders(res, req, scriptHashes);
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-cache");
  res.body() = req.method() == http::verb::head ? std::string() : std::move(body);
  res.prepare_payload();
  // For HEAD the body was not moved from, so its size is still the one a GET would send: a text of
  // 10 bytes gives 10, where prepare_payload had counted the empty body as 0.
  if (req.method() == http::verb::head) res.content_length(body.size());
  return res;
}

// A file below root named by a path of plain segments; nothing for anything else.
std::optional<std::filesystem::path> Below(const std::filesystem::path& root,
                                           std::string_view relative) {
  if (relative.empty() || relative.size() > 200) return std::nullopt;
  std::size_t begin = 0;
  // The loop runs while begin is at most the size, so that a trailing slash fails: for "a/" begin
  // reaches 2, the size, and the empty segment there is refused. For "a" begin becomes 2, past the
  // size of 1, and the loop ends.
  while (begin <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', begin), relative.size());
    const std::string_view segment = relative.substr(begin, end - begin);
    // A leading dot rules out . and .. as well as hidden files. Percent signs and backslashes are
    // not in the list, so an encoded path is refused rather than decoded.
    if (segment.empty() || segment.front() == '.' ||
        segment.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789._-") != std::string_view::npos) {
      return std::nullopt;
    }
    begin = end + 1;
  }
  // A symbolic link inside the folder that leads out of it is not followed: what is served
  // is, once every link is resolved, still below the folder.
  std::error_code ec;
  const std::filesystem::path file = root / std::filesystem::path(std::string(relative));
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path top = std::filesystem::canonical(root, ec);
  if (ec) return std::nullopt;
  // The paths are compared component by component, not as text: with a root of /srv/web, the file
  // /srv/web2/a stops at web against web2 and is refused. rootEnd reaches top.end() only when the
  // whole root has matched.
  const auto [rootEnd, realAt] = std::mismatch(top.begin(), top.end(), real.begin(), real.end());
  if (rootEnd != top.end()) return std::nullopt;
  // The resolved path is returned, so the path opened is the one compared with the root, and a
  // link's content type goes by its target's name.
  return real;
}

// An HTML page is read whole on each request, since its inline scripts must be hashed before the
// headers go out and an edited page needs new hashes. Other files are sent from disk by file_body.
http::message_generator File(const TRequest& req, const std::filesystem::path& file) {
  if (file.extension() == ".html") {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    return Text(req, http::status::ok, html, ContentType(file), InlineScriptHashes(html));
  }
  http::file_body::value_type body;
  beast::error_code ec;
  body.open(file.c_str(), beast::file_mode::scan, ec);
  if (ec) return Text(req, http::status::not_found, "Not found\n");
  const auto size = body.size();
  http::response<http::file_body> res{std::piecewise_construct, std::make_tuple(std::move(body)),
                                      std::make_tuple(http::status::ok, req.version())};
  SetHeaders(res, req, {});
  res.set(http::field::content_type, ContentType(file));
  res.set(http::field::cache_control, "no-cache");
  res.content_length(size);
  if (req.method() == http::verb::head) {
    http::response<http::empty_body> head{http::status::ok, req.version()};
    SetHeaders(head, req, {});
    head.set(http::field::content_type, ContentType(file));
    head.content_length(size);
    return head;
  }
  return res;
}

// Gives the part of text before suffix, as a view into text: ABC.csv with .csv gives ABC. An empty
// result stands for no match and also for a text that is only the suffix.
std::string_view Suffixed(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return {};
  return text.substr(0, text.size() - suffix.size());
}

// The answer to a request that is not a WebSocket upgrade.
http::message_generator Answer(const TShared& s, const TRequest& req) {
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    return Text(req, http::status::method_not_allowed, "Only GET here\n");
  }
  std::string_view path = req.target();
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path.front() != '/') return Text(req, http::status::bad_request, "Bad path\n");
  const auto notFound = [&] { return Text(req, http::status::not_found, "Not found\n"); };
  const auto file = [&](const std::filesystem::path& root, std::string_view name) {
    const auto found = Below(root, name);
    return found ? File(req, *found) : notFound();
  };
  // The order matters: the fixed paths and prefixes come first, and what none of them takes is
  // looked up at the end as a file of the classroom page.
  if (path == "/") return file(s.Config.Web, "index.html");
  if (path == "/teach" || path == "/teach/") return file(s.Config.Teach, "teach.html");
  if (path.starts_with("/hub/")) return file(s.Config.Teach, path.substr(5));
  if (path == "/join" || path == "/join/") return file(s.Config.Web, "index.html");
  if (path.starts_with("/join/")) {
    // The page at /join/CODE finds its files beside it, under /join/.
    const std::string_view rest = path.substr(6);
    // A name with a dot is taken as a file even if CanonicalCode would accept it, so the page's
    // own files stay reachable under /join/.
    if (CanonicalCode(rest) && rest.find('.') == std::string_view::npos) {
      return file(s.Config.Web, "index.html");
    }
    return file(s.Config.Web, rest);
  }
  if (path.starts_with("/class/")) {
    // The QR code of any well-formed code: it tells nothing of which classes exist.
    const std::string_view code = Suffixed(path.substr(7), "/qr.svg");
    const auto canonical = CanonicalCode(code);
    if (!canonical || *canonical != code) return notFound();
    const auto svg = QrSvg(s.Sessions.JoinLink(*canonical));
    return svg ? Text(req, http::status::ok, *svg, "image/svg+xml") : notFound();
  }
  if (path.starts_with("/teach/export/")) {
    const std::string_view name = path.substr(14);
    const std::string_view auth = req[http::field::authorization];
    const std::string_view key = auth.starts_with("Bearer ") ? auth.substr(7) : std::string_view();
    // The key is checked before the name is looked at, so without it an existing class and a
    // missing one get the same answer.
    if (!s.Sessions.TeacherKeyIs(key)) {
      return Text(req, http::status::unauthorized, "The teacher's key is needed\n");
    }
    const bool metadata = !Suffixed(name, "-metadata.json").empty();
    const std::string_view code = metadata ? Suffixed(name, "-metadata.json") : Suffixed(name, ".csv");
    const auto body = metadata ? s.Sessions.ClassMetadata(key, std::string(code))
                               : s.Sessions.ClassCsv(key, std::string(code));
    if (!body) return notFound();
    http::response<http::string_body> res{http::status::ok, req.version()};
    SetHeaders(res, req, {});
    res.set(http::field::content_type, metadata ? "application/csvm+json" : "text/csv; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
    // By now the name is the code of an existing class plus one of the two endings, so no other
    // request text enters the header.
    res.set(http::field::content_disposition,
            "attachment; filename=\"" + std::string(name) + "\"");
    res.body() = *body;
    res.prepare_payload();
    return res;
  }
  return file(s.Config.Web, path.substr(1));
}

// The Origin of a WebSocket upgrade, when present, is this hub's own as the page saw it.
bool SameOrigin(const TShared& s, const TRequest& req) {
  const auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;  // not a browser: no page of another site is behind it
  const std::string host = SafeHost(req);
  // With TLS on, the scheme must be https, and a port named in Host must be in the Origin too. A
  // Host that SafeHost rejects refuses the upgrade.
  return !host.empty() &&
         origin->value() == (s.Config.Tls ? "https://" : "http://") + host;
}

// One page's WebSocket, seen by TSessions as a TLink. open_ means the handshake is done and
// TSessions knows the link, closing_ that no new message is taken, shut_ that the close handshake
// has begun, and gone_ that the connection is over. TSessions keeps a bare pointer to the link, so
// Connected must be matched by Disconnected before the object goes.
template <class Stream>
class TWsSession : public TLink, public std::enable_shared_from_this<TWsSession<Stream>> {
 public:
  TWsSession(Stream&& stream, std::shared_ptr<TShared> shared, std::shared_ptr<TSlot> slot)
      : ws_(std::move(stream)), s_(std::move(shared)), slot_(std::move(slot)),
        tokens_(s_->Config.MessageBurst), at_(std::chrono::steady_clock::now()) {}

  void Accept(TRequest req) {
    // The WebSocket stream runs its own timeouts, set below; the HTTP deadline left on the TCP
    // stream would otherwise cut the connection.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(30);
    timeout.idle_timeout = std::chrono::seconds(s_->Config.IdleSeconds);
    timeout.keep_alive_pings = true;  // a ping at half the idle time; a pong keeps it open
    ws_.set_option(timeout);
    ws_.read_message_max(MaxMessageBytes);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "deterrence-hub"); }));
    ws_.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->open_ = true;
      self->s_->Sessions.Connected(*self);
      self->Read();
    });
  }

  void Send(const std::string& text) override {
    if (!open_ || closing_ || gone_) return;
    queued_ += text.size();
    // A page that does not read what it is sent is not kept up with for ever.
    if (queued_ > 8u << 20) {
      Close();
      return;
    }
    queue_.push_back(text);
    // Beast allows one write at a time. A queue of one means none is running; with more, the
    // handler in Write takes the next. Pushing at the back of a deque leaves the front message in
    // place, which the running write still reads.
    if (queue_.size() == 1) Write();
  }

  void Close() override {
    if (closing_) return;
    closing_ = true;
    if (queue_.empty()) Shut();
  }

  const std::string& Address() const override { return slot_->Address(); }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(beast::error_code ec) {
    if (ec) {  // closed, timed out, or a message over the limit (Beast closes with 1009)
      Gone();
      return;
    }
    const std::string_view text(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    if (!Allowed()) {
      // The 201st refusal in a row closes the connection. Only a text message within the budget
      // sets the count back.
      if (++refusedInARow_ > 200) {
        Close();
      } else {
        Send(ErrorText("slow-down", "too many messages: this one was not read"));
      }
    } else if (!ws_.got_text()) {
      Send(ErrorText("bad-message", "messages are text"));
    } else {
      refusedInARow_ = 0;
      s_->Sessions.Received(*this, text);
    }
    // async_read adds to what the buffer holds, so without this the next message would come joined
    // to this one.
    buffer_.consume(buffer_.size());
    if (!gone_) Read();
  }

  // The connection's message budget: a burst, then a steady rate.
  bool Allowed() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - at_).count();
    at_ = now;
    // With the default 20 a second and burst of 60, half a second adds 10 tokens and three seconds
    // fill an empty bucket; more is cut off.
    tokens_ = std::min(s_->Config.MessageBurst, tokens_ + seconds * s_->Config.MessagesPerSecond);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

  void Write() {
    ws_.text(true);
    // The buffer only points at the front message, so that message is popped in the handler and
    // not before.
    ws_.async_write(asio::buffer(queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      if (ec) {
                        self->Gone();
                        return;
                      }
                      self->queued_ -= self->queue_.front().size();
                      self->queue_.pop_front();
                      if (!self->queue_.empty()) {
                        self->Write();
                      } else if (self->closing_) {
                        self->Shut();
                      }
                    });
  }

  void Shut() {
    if (shut_ || gone_) return;
    shut_ = true;
    ws_.async_close(websocket::close_code::normal,
                    [self = this->shared_from_this()](beast::error_code) { self->Gone(); });
  }

  // The read, write and close handlers can each end here, but only the first one tells TSessions.
  // The object stays until the last of them lets go of its shared_ptr.
  void Gone() {
    if (gone_) return;
    // Set before Disconnected, which flushes the pending acts and may send this very link an
    // answer; Send then drops it.
    gone_ = true;
    if (open_) s_->Sessions.Disconnected(*this);
  }

  websocket::stream<Stream> ws_;
  std::shared_ptr<TShared> s_;
  // Shared with the HTTP session it came from, so the address's count does not drop during the
  // upgrade.
  std::shared_ptr<TSlot> slot_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::size_t queued_ = 0;
  double tokens_;
  std::chrono::steady_clock::time_point at_;
  int refusedInARow_ = 0;
  bool open_ = false, closing_ = false, shut_ = false, gone_ = false;
};

template <class Stream>
class THttpSession : public std::enable_shared_from_this<THttpSession<Stream>> {
 public:
  template <class... Args>
  THttpSession(std::shared_ptr<TShared> shared, std::shared_ptr<TSlot> slot, Args&&... args)
      : stream_(std::forward<Args>(args)...), s_(std::move(shared)), slot_(std::move(slot)) {}

  void Start() {
    if constexpr (std::is_same_v<Stream, TTls>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
      stream_.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->Read();
                              });
    } else {
      Read();
    }
  }

 private:
  void Read() {
    // A Beast parser serves one message, so each request gets a new one. buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(8192);
    parser_->body_limit(8192);
    // This deadline covers the wait for the request, its reading and the sending of its answer,
    // because Reply sets none of its own.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(60));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       self->OnRead(ec);
                     });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream) return Shutdown();
    // A timeout, a malformed request or one over the limits gets no answer here; with no operation
    // left, the session ends and its socket closes.
    if (ec) return;
    TRequest req = parser_->release();
    if (websocket::is_upgrade(req)) {
      std::string_view path = req.target();
      path = path.substr(0, path.find('?'));
      if (path != "/ws" || !SameOrigin(*s_, req)) {
        // Refused with an answer and the connection closed.
        auto res = Text(req, http::status::forbidden, "WebSocket refused\n");
        return Reply(std::move(res), false);
      }
      // The stream moves out, so this session must not touch it again. Returning without a new
      // operation lets the session end while the connection lives on.
      std::make_shared<TWsSession<Stream>>(std::move(stream_), s_, slot_)->Accept(std::move(req));
      return;
    }
    const bool keep = req.keep_alive();
    Reply(Answer(*s_, req), keep);
  }

  void Reply(http::message_generator res, bool keep) {
    beast::async_write(stream_, std::move(res),
                       [self = this->shared_from_this(), keep](beast::error_code ec, std::size_t) {
                         if (ec) return;
                         if (keep) {
                           self->Read();
                         } else {
                           self->Shutdown();
                         }
                       });
  }

  void Shutdown() {
    if constexpr (std::is_same_v<Stream, TTls>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
      // The handler only holds the session, so that the stream exists until the closing exchange
      // ends or the 5 seconds are up.
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
    } else {
      beast::error_code ec;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }
  }

  Stream stream_;
  std::shared_ptr<TShared> s_;
  std::shared_ptr<TSlot> slot_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void Accept(const std::shared_ptr<TShared>& s) {
  s->Acceptor.async_accept([s](beast::error_code ec, tcp::socket socket) {
    if (s->Stopped || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, for one: wait a little rather than spin.
      s->Retry.expires_after(std::chrono::milliseconds(100));
      s->Retry.async_wait([s](beast::error_code e) {
        if (!e) Accept(s);
      });
      return;
    }
    beast::error_code peerError;
    const auto peer = socket.remote_endpoint(peerError);
    const std::string address = peerError ? std::string("?") : peer.address().to_string();
    const auto count = s->PerAddress.find(address);
    // With the default of 800, an address with 800 open connections has its next one closed
    // without an answer. An address without an entry has none open.
    if (count != s->PerAddress.end() && count->second >= s->Config.MaxConnectionsPerAddress) {
      socket.close(peerError);
    } else {
      socket.set_option(tcp::no_delay(true), peerError);
      auto slot = std::make_shared<TSlot>(s, address);
      if (s->Config.Tls) {
        std::make_shared<THttpSession<TTls>>(s, slot, std::move(socket), *s->Config.Tls)->Start();
      } else {
        std::make_shared<THttpSession<TPlain>>(s, slot, std::move(socket))->Start();
      }
    }
    Accept(s);
  });
}

}  // namespace

TServer::TServer(asio::io_context& io, TSessions& sessions, TServerConfig config)
    : shared_(std::make_shared<TShared>(io, sessions, std::move(config))) {
  tcp::acceptor& a = shared_->Acceptor;
  // These calls take no error code and so throw: a port already in use makes the construction
  // fail. Connections are handled only once the io_context runs.
  a.open(shared_->Config.Listen.protocol());
  a.set_option(asio::socket_base::reuse_address(true));
  a.bind(shared_->Config.Listen);
  a.listen(asio::socket_base::max_listen_connections);
  Accept(shared_);
}

// Only the accepting stops: open connections go on with their own hold on TShared. Stopped covers
// an accept that has already succeeded and whose handler is still queued, which closing the
// acceptor cannot abort.
TServer::~TServer() {
  shared_->Stopped = true;
  beast::error_code ec;
  shared_->Acceptor.close(ec);
  shared_->Retry.cancel();
}

std::uint16_t TServer::Port() const { return shared_->Acceptor.local_endpoint().port(); }
