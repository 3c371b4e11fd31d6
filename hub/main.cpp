// deterrence-hub: the classroom page served to a class, every student's periods gathered on
// the teacher's page and kept in a store.
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>

#include "DataFolder.h"
#include "Options.h"
#include "Server.h"
#include "Sessions.h"
#include "Store.h"

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "deterrence-hub: %s\n", message.c_str());
  return status;
}

// The page's and the hub's own folders: the build tree's when this program runs from it,
// else the installed ones.
struct TFolders {
  fs::path Web, Teach;
};

TFolders DefaultFolders() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const std::string build = DETERRENCE_HUB_BUILD_DIR;
  if (!ec && self.string().starts_with(build + "/")) {
    return {DETERRENCE_HUB_PAGE_BUILD, DETERRENCE_HUB_TEACH_BUILD};
  }
  return {DETERRENCE_HUB_PAGE_INSTALLED, DETERRENCE_HUB_TEACH_INSTALLED};
}

// The address students reach this machine at: the one listened on, or for all of them the
// first non-loopback IPv4 address (the room's network), else loopback.
std::string PublicHost(const asio::ip::address& listen) {
  if (!listen.is_unspecified()) {
    return listen.is_v6() ? "[" + listen.to_string() + "]" : listen.to_string();
  }
  std::string found = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
      const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      const asio::ip::address_v4 a(ntohl(in->sin_addr.s_addr));
      if (!a.is_loopback()) {
        found = a.to_string();
        break;
      }
    }
    freeifaddrs(list);
  }
  return found;
}

// A whole class needs more descriptors than the usual soft limit of 1024.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  THubOptions options;
  try {
    options = ParseHubOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const THubOptionError& e) {
    return Fail(e.Message, 2);
  }
  if (options.Help) {
    std::fputs(HubUsage, stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("deterrence-hub %s\n", DETERRENCE_VERSION);
    return 0;
  }
  signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  try {
    const fs::path data = options.Data.empty() ? DefaultDataFolder() : fs::path(options.Data);
    PrepareDataFolder(data);
    const std::string key = TeacherKey(data);
    TFolders folders = DefaultFolders();
    if (!options.Web.empty()) folders.Web = options.Web;
    if (!fs::is_regular_file(folders.Web / "index.html")) {
      std::fprintf(stderr,
                   "deterrence-hub: no classroom page in %s (build it with the web preset, or "
                   "give --web DIR)\n",
                   folders.Web.c_str());
    }

    std::unique_ptr<asio::ssl::context> tls;
    if (!options.TlsCert.empty()) {
      tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
      tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                       asio::ssl::context::no_tlsv1_1);
      tls->use_certificate_chain_file(options.TlsCert);
      tls->use_private_key_file(options.TlsKey, asio::ssl::context::pem);
    }

    TStore store((data / "hub.sqlite").string());
    asio::io_context io{1};
    const asio::ip::tcp::endpoint listen(asio::ip::make_address(options.ListenHost),
                                         options.ListenPort);
    const std::string scheme = tls ? "https" : "http";
    TSessionsConfig config;
    config.TeacherKey = key;
    config.Now = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
    TServerConfig serverConfig;
    serverConfig.Listen = listen;
    serverConfig.Web = folders.Web;
    serverConfig.Teach = folders.Teach;
    serverConfig.Tls = tls.get();
    if (const char* idle = std::getenv("DETERRENCE_HUB_IDLE_SECONDS")) {
      serverConfig.IdleSeconds = std::max(1, std::atoi(idle));
    }
    if (const char* most = std::getenv("DETERRENCE_HUB_MAX_PER_ADDRESS")) {
      serverConfig.MaxConnectionsPerAddress = std::max(1, std::atoi(most));
    }
    TSessions* flushing = nullptr;
    // A batch of acts is stored behind the messages already read: one write for all of them.
    config.RequestFlush = [&io, &flushing] {
      asio::post(io, [&flushing] { flushing->Flush(); });
    };
    TSessions sessions(store, config);
    flushing = &sessions;
    TServer server(io, sessions, serverConfig);
    // The join links' base is known once the port is (--listen ...:0 takes a free one).
    const std::string origin =
        scheme + "://" + PublicHost(listen.address()) + ":" + std::to_string(server.Port());
    sessions.SetPublicBase(origin);

    asio::signal_set stop(io, SIGINT, SIGTERM);
    stop.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });

    std::printf("Teacher page: %s/teach#key=%s\n", origin.c_str(), key.c_str());
    std::printf("Students join at: %s/join\n", origin.c_str());
    std::fflush(stdout);
    io.run();
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
  return 0;
}
