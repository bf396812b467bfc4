// The pieces under the gate connection: framing, the address test, host lookup, the
// record's short strings and the classification of socket errors.
#include <gtest/gtest.h>

#include <asio/error.hpp>

#include "base/frame.h"
#include "gate/gate_session.h"
#include "gate/ip_address.h"
#include "gate/user_entry.h"
#include "platform/resolve.h"

namespace brevlin {
namespace {

TEST(TakeFrame, SplitsOneMessageOffTheBuffer) {
  struct Case {
    const char* source;
    const char* body;
    const char* rest;
  };
  const Case cases[] = {
      {"", "", ""},
      {"#abc!", "abc", ""},
      {"#abc!#def!", "abc", "#def!"},
      {"noise#abc!tail", "abc", "tail"},  // text before the first "#" is dropped
      {"#abc", "", "#abc"},               // incomplete: waits for more data
      {"xx#ab", "", "#ab"},
      {"ab!", "", ""},  // "!" without "#": everything goes
      {"abc", "", ""},  // no marks at all
      {"#", "", "#"},   // a lone "#" stays
      {"x", "", ""},
      {"#!", "", ""},  // an empty message is consumed
      {"#!rest", "", "rest"},
      {"##ab!", "#ab", ""},  // a second "#" is part of the body
  };
  for (const Case& c : cases) {
    TFrameSplit split = TakeFrame(c.source);
    EXPECT_EQ(split.Body, c.body) << "source \"" << c.source << "\"";
    EXPECT_EQ(split.Rest, c.rest) << "source \"" << c.source << "\"";
  }
}

TEST(CapPendingInput, CutsALongBufferBackToItsLastStart) {
  const std::string partial = "#" + std::string(100, 'p');
  const std::string long_noise(kMaxPendingInput, 'x');
  struct Case {
    const char* what;
    std::string buffer;
    std::string left;
  };
  const Case cases[] = {
      {"at the limit nothing goes", long_noise, long_noise},
      {"a short buffer without a start stays", "xyz", "xyz"},
      {"beyond it the text before the last start goes", long_noise + "#ab#" + "cd", "#cd"},
      {"a message on its way stays", long_noise + partial, partial},
      {"without a start everything goes", long_noise + "yy", ""},
      {"a start that is itself too long goes", "#" + long_noise, ""},
  };
  for (const Case& c : cases) {
    std::string buffer = c.buffer;
    CapPendingInput(buffer);
    EXPECT_EQ(buffer, c.left) << c.what;
  }
}

TEST(IsIPAddress, FindsADottedQuadAnywhereInTheText) {
  struct Case {
    const char* text;
    bool address;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"255.255.255.255", true},
      {"0.0.0.0", true},
      {"10.20.30.40", true},
      {"gate-10.1.2.3.example.com", true},  // not anchored: contains a quad
      {"300.1.1.1", true},                  // "00.1.1.1" inside still matches
      {"1.2.3", false},
      {"localhost", false},
      {"gate.example.com", false},
      {"", false},
      {"1.2.3.x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsIPAddress(c.text), c.address) << c.text;
}

TEST(ResolveHost, GivesDottedTextOrTheNameItself) {
  EXPECT_EQ(platform::ResolveHost("localhost"), "127.0.0.1");
  EXPECT_EQ(platform::ResolveHost("127.0.0.9"), "127.0.0.9");
  // A label longer than 63 characters cannot be sent to a resolver, so this fails
  // locally, without asking any name server.
  std::string unresolvable = std::string(70, 'x') + ".invalid";
  EXPECT_EQ(platform::ResolveHost(unresolvable), unresolvable);
  EXPECT_EQ(platform::ResolveHost(""), "");
}

TEST(GateErrors, MapToTheThreeReports) {
  EXPECT_EQ(ClassifyGateError(asio::error::not_socket), gkSilent);
  EXPECT_EQ(ClassifyGateError(asio::error::timed_out), gkUnreachable);
  EXPECT_EQ(ClassifyGateError(asio::error::connection_refused), gkUnreachable);
  EXPECT_EQ(ClassifyGateError(asio::error::connection_reset), gkFailed);
  EXPECT_EQ(ClassifyGateError(asio::error::host_unreachable), gkFailed);
  EXPECT_EQ(ClassifyGateError(std::make_error_code(std::errc::invalid_argument)), gkFailed);
}

}  // namespace
}  // namespace brevlin
