// When the application as a whole becomes active, told from the focus events of its
// windows: a switch between its own windows is no activation, focus that comes back from
// elsewhere is, and the handler's own raises do not set it off again.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "kit_test_support.h"

namespace brevlin::kit::testing {
namespace {

class ActivationTest : public KitTest {
 protected:
  std::unique_ptr<Window> NewWindow() { return MakeWindow({60, 40}); }
};

struct FocusCase {
  const char* name;
  // "+A" A gains the focus, "-A" A loses it ("-A~": to another window of ours, as
  // Windows tells), "xA" A is destroyed (no loss reported), "." the loop handles what
  // is queued.
  const char* steps;
  // The steps' dots with a "*" wherever the activation handler ran.
  const char* trace;
};

TEST_F(ActivationTest, OnlyFocusFromOutsideActivatesTheApplication) {
  const FocusCase cases[] = {
      {"first focus", "+A .", "*."},
      {"switch between own windows", "+A . -A +B .", "*.."},
      {"focus left and came back", "+A . -A . +B .", "*..*."},
      {"gain while active", "+A . +B .", "*.."},
      {"loss and gain of one window in one batch", "+A . -A +A .", "*.."},
      {"focused window destroyed", "+A . xA . +B .", "*..*."},
      {"loss of a window that never had the focus", "+A . -B .", "*.."},
      {"loss reported after the gain", "+A . +B -A .", "*.."},
      {"switch told with the loss, gain in a later batch", "+A . -A~ . +B .", "*..."},
      {"after such a switch a plain loss deactivates", "+A . -A~ . +B . -B . +A .", "*....*."},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<char, std::unique_ptr<Window>> windows;
    windows['A'] = NewWindow();
    windows['B'] = NewWindow();
    Pump();
    std::string trace;
    loop.SetActivationHandler([&trace] { trace += '*'; });
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      if (step == ".") {
        Pump();
        trace += '.';
        continue;
      }
      auto& window = windows.at(step[1]);
      if (step[0] == 'x') {
        window.reset();
        continue;
      }
      Event ev;
      ev.type = step[0] == '+' ? EventType::kWindowFocusGained : EventType::kWindowFocusLost;
      ev.window = Id(*window);
      ev.focus_stays_in_app = step.ends_with('~');
      host.Post(ev);
    }
    EXPECT_EQ(trace, c.trace);
    // Leave the application inactive for the next case.
    for (auto& [name, window] : windows) {
      if (!window) continue;
      Event ev;
      ev.type = EventType::kWindowFocusLost;
      ev.window = Id(*window);
      host.Post(ev);
    }
    Pump();
    loop.SetActivationHandler({});
  }
}

TEST_F(ActivationTest, RaisesOfTheHandlerSettleWithoutActivatingAgain) {
  // A window system that reports every focus move, and a handler that raises two
  // windows in turn, as the launcher's does.
  host.SetFocusEvents(true);
  auto lower = NewWindow();
  auto upper = NewWindow();
  Pump();
  int activations = 0;
  loop.SetActivationHandler([&] {
    ++activations;
    lower->BringToFront();
    upper->BringToFront();
  });
  for (int round = 1; round <= 2; ++round) {
    host.MoveFocus(Id(*lower));  // the user clicks the lower window from another program
    for (int turn = 0; turn < 100 && host.pending() != 0; ++turn) loop.Turn(0);
    EXPECT_EQ(host.pending(), 0u) << "the raises keep setting each other off";
    EXPECT_EQ(activations, round);
    EXPECT_EQ(host.focused(), Id(*upper));
    EXPECT_EQ(host.stacking().back(), Id(*upper));
    host.MoveFocus(0);  // another program takes the focus
    Pump();
    EXPECT_FALSE(loop.application_active());
  }
}

}  // namespace
}  // namespace brevlin::kit::testing
