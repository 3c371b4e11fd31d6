// Reading deterrence-hub's options: --name VALUE or --name=VALUE.
#include "Options.h"

#include <charconv>

#include <boost/asio/ip/address.hpp>

// Turns the command line into a THubOptions. ParseHubOptions goes through the arguments from left
// to right, one name with its value at a time; Listen splits and checks the address, while the
// other values are stored as given, without a look at the disk. A repeated option replaces the
// earlier one. The first wrong argument ends the parse with a THubOptionError.
const char* const HubUsage =
    "Usage: deterrence-hub [OPTION]...\n"
    "Serves the classroom page to a class on one port, gathers every student's periods on the\n"
    "teacher's page, and keeps them in a data folder.\n"
    "\n"
    "  --listen ADDR:PORT  where to listen (default 0.0.0.0:8734; [::]:8734 for IPv6;\n"
    "                      port 0 takes a free port)\n"
    "  --data DIR          the classes and the teacher's key (default\n"
    "                      $XDG_STATE_HOME/deterrence-hub, or ~/.local/state/deterrence-hub)\n"
    "  --web DIR           the classroom page's folder (default: the installed page)\n"
    "  --tls-cert FILE     serve HTTPS and WSS with this certificate (PEM, with its chain)\n"
    "  --tls-key FILE      ... and this private key (PEM)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "At start it prints the teacher's page (its address carries the teacher's key: keep it\n"
    "to yourself) and the address students join at.\n";

namespace {

void Listen(const std::string& value, THubOptions& o) {
  // The last colon splits, because an IPv6 address has colons of its own: "[::]:8734" gives "[::]"
  // and "8734".
  const std::size_t colon = value.rfind(':');
  if (colon == std::string::npos) throw THubOptionError{"--listen takes ADDR:PORT, not " + value};
  std::string host = value.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  boost::system::error_code ec;
  // Called only for its verdict; the host is kept as text. Nothing is looked up, so a name such as
  // localhost is refused.
  boost::asio::ip::make_address(host, ec);
  if (ec) throw THubOptionError{"--listen: " + host + " is no IP address"};
  const std::string port = value.substr(colon + 1);
  unsigned n = 0;
  const auto r = std::from_chars(port.data(), port.data() + port.size(), n);
  // from_chars stops at the first non-digit and still reports success for "80x", so the end
  // pointer is checked too. Reading into an unsigned lets 70000 be refused before the cast to 16
  // bits would turn it into 4464.
  if (port.empty() || r.ec != std::errc{} || r.ptr != port.data() + port.size() || n > 65535) {
    throw THubOptionError{"--listen: " + port + " is no port"};
  }
  o.ListenHost = host;
  o.ListenPort = static_cast<std::uint16_t>(n);
}

}  // namespace

THubOptions ParseHubOptions(const std::vector<std::string>& args) {
  THubOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // Splits at the first equals sign, so "--data=a=b" keeps "a=b" as its value.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    if (name == "--help" || name == "--version") {
      if (inlineValue) throw THubOptionError{name + " takes no value"};
      (name == "--help" ? o.Help : o.Version) = true;
      continue;
    }
    std::string* target = name == "--data"       ? &o.Data
                          : name == "--web"      ? &o.Web
                          : name == "--tls-cert" ? &o.TlsCert
                          : name == "--tls-key"  ? &o.TlsKey
                                                 : nullptr;
    // Past this point a null target means --listen.
    if (!target && name != "--listen") {
      throw THubOptionError{"unknown option " + name + " (see --help)"};
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw THubOptionError{name + " needs a value"};
      // Steps over the value so that the loop does not read it as an option. It is taken whatever
      // it looks like: "--data --web" names a folder "--web".
      value = args[++i];
    }
    // Catches "--data=" as well as an empty separate argument.
    if (value.empty()) throw THubOptionError{name + " needs a value"};
    if (target) {
      *target = value;
    } else {
      Listen(value, o);
    }
  }
  // Both empty or both given passes; one alone does not.
  if (o.TlsCert.empty() != o.TlsKey.empty()) {
    throw THubOptionError{"--tls-cert and --tls-key go together"};
  }
  return o;
}
