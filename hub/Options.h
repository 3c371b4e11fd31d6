// deterrence-hub's command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct THubOptions {
  std::string ListenHost = "0.0.0.0";
  std::uint16_t ListenPort = 8734;
  std::string Data;  // empty: the user's state folder
  std::string Web;   // empty: the installed page
  std::string TlsCert, TlsKey;
  bool Help = false, Version = false;
};

// The options, or a THubOptionError with the one line to print.
THubOptions ParseHubOptions(const std::vector<std::string>& args);

struct THubOptionError {
  std::string Message;
};

extern const char* const HubUsage;
