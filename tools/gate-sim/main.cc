// brevlin-gate-sim: a login gate for trying the launcher's account dialogs, for tests and
// for checking a deployment. Prints {"event":"listening","port":N} once, then one JSON
// line per request it receives; connection events go to stderr.
//
//   brevlin-gate-sim --port 7000
//   brevlin-gate-sim --port 0 --reply 2002=505:7 --reply 2003=507:-1 --reply 2010=508:0:secret
//   brevlin-gate-sim --split 5 --noise "xx" --close-after 1
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include "gate_sim.h"
#include "listen_failure.h"

// Exits 0 after a signal stops the gate and 1 on a bad rule, a bind failure or any other
// exception; CLI11_PARSE returns early on bad arguments.
int main(int argc, char** argv) {
  CLI::App app{
      "A login gate that answers the launcher's account requests (create account, change and recover "
      "password) and prints each request as a JSON line."};
  // Options are --long only: on Windows "/path" stays a path, not an option.
  app.allow_windows_style_options(false);
  brevlin::gatesim::Options options;
  std::vector<std::string> rules;
  // Held as a plain int for parsing and turned into Options::split_delay only after parsing.
  int split_delay_ms = 50;
  app.add_option("--bind", options.bind, "Address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "TCP port; 0 picks a free one (printed first)")->required();
  app.add_option("--reply", rules,
                 "REQUEST=REPLY, repeatable. REQUEST: 2002, 2003, 2010 or 'connect' (sent on accepting). REPLY: "
                 "MSGID[:STATUS[:TEXT]] (TEXT is the payload, e.g. the password of 508), raw:TEXT (sent as is) or "
                 "none. Several rules for one request go out in one write. Requests without a rule get the answer "
                 "of the gate's in-memory accounts.");
  app.add_option("--noise", options.noise, "Text written before each batch of replies (before its first '#')");
  app.add_option("--split", options.split, "Write replies in pieces of this many bytes");
  app.add_option("--split-delay", split_delay_ms, "Milliseconds between pieces")->capture_default_str();
  app.add_option("--close-after", options.close_after,
                 "Close each connection after answering this many requests (0: right after accepting)");
  app.add_flag("--refuse", options.refuse, "Hold the port without listening, so connections are refused");
  CLI11_PARSE(app, argc, argv);

  try {
    for (const std::string& rule : rules) {
      // Each rule gets its own try so the message names the failing text, e.g. "--reply \"2002\":
      // reply rule \"2002\" needs REQUEST=REPLY".
      try {
        options.AddRule(rule);
      } catch (const std::exception& e) {
        throw std::runtime_error("--reply \"" + rule + "\": " + e.what());
      }
    }
    options.split_delay = std::chrono::milliseconds(split_delay_ms);
    asio::io_context io;
    // The optional lets the gate be built inside a try that catches only the bind error, while the
    // object lives on after it.
    std::optional<brevlin::gatesim::GateSim> listening;
    try {
      listening.emplace(
          io, options, [](const brevlin::gatesim::Json& request) { std::cout << request.dump() << std::endl; },
          [](std::string_view event) { std::cerr << "brevlin-gate-sim: " << event << std::endl; });
    } catch (const std::system_error& e) {
      // The text keeps the port as given, so with --port 0 it reads ":0".
      throw std::runtime_error(brevlin::tools::ListenFailureText(options.bind, options.port, e.code(), "--bind"));
    }
    brevlin::gatesim::GateSim& sim = *listening;
    // Printed only after binding, so with --port 0 it carries the port the system chose;
    // "refusing" when bound without listening.
    std::cout
        << brevlin::gatesim::Json{{"event", options.refuse ? "refusing" : "listening"}, {"port", sim.port()}}.dump()
        << std::endl;
    asio::signal_set signals(io, SIGINT, SIGTERM);
    // Stopping the gate first closes its connections; stopping the io_context then makes run
    // return, so main returns 0.
    signals.async_wait([&](std::error_code, int) {
      sim.Stop();
      io.stop();
    });
    io.run();
  } catch (const std::exception& e) {
    std::cerr << "brevlin-gate-sim: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
