// The network: HTTP and WebSocket on one port (Boost.Beast over Asio, one event loop), plain
// or TLS. Serves the pages' files, the QR codes and the exports, and hands each WebSocket
// message to the sessions.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

class TSessions;

struct TServerConfig {
  boost::asio::ip::tcp::endpoint Listen;
  std::filesystem::path Web;    // the classroom page's folder
  std::filesystem::path Teach;  // the hub's own pages (hub/web/)
  boost::asio::ssl::context* Tls = nullptr;  // HTTPS and WSS when given
  int MaxConnectionsPerAddress = 800;  // a class behind one school router fits under it
  int IdleSeconds = 60;  // a WebSocket that answers no ping for this long is closed
  double MessagesPerSecond = 20, MessageBurst = 60;  // per connection
};

class TServer {
 public:
  TServer(boost::asio::io_context& io, TSessions& sessions, TServerConfig config);
  ~TServer();
  // The port it listens on (the one chosen when the configuration asked for port 0).
  std::uint16_t Port() const;

  struct TShared;

 private:
  std::shared_ptr<TShared> shared_;
};
