// Takes the single-instance lock the way the launcher does and says what it became:
// instance_probe <folder> <title> <activations>. "first" stays until it has been asked
// for its windows <activations> times (printing "activated" each time) or stdin closes.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/single_instance.h"

namespace {

struct Waiter {
  std::mutex lock;
  std::condition_variable changed;
  int activations = 0;
  bool stdin_closed = false;
};

// Answers the exit code: 0 when every wanted activation came.
int Run(const char* folder, const char* title, int wanted, Waiter& waiter) {
  using brevlin::platform::InstanceRole;
  brevlin::platform::SingleInstance instance(title, folder, [&] {
    std::lock_guard guard(waiter.lock);
    ++waiter.activations;
    std::printf("activated\n");
    std::fflush(stdout);
    waiter.changed.notify_all();
  });
  switch (instance.Role()) {
    case InstanceRole::kAlreadyRunning:
      std::printf("running\n");
      return 0;
    case InstanceRole::kUnguarded:
      std::printf("unguarded\n");
      return 0;
    case InstanceRole::kFirst:
      break;
  }
  std::printf("first\n");
  std::fflush(stdout);
  // The test closes our stdin when it gives up, so a lost activation cannot hang it.
  std::thread([&waiter] {
    while (std::getchar() != EOF) {
    }
    std::lock_guard guard(waiter.lock);
    waiter.stdin_closed = true;
    waiter.changed.notify_all();
  }).detach();
  std::unique_lock guard(waiter.lock);
  waiter.changed.wait(guard, [&] { return waiter.activations >= wanted || waiter.stdin_closed; });
  return waiter.activations >= wanted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: instance_probe <folder> <title> <activations>\n");
    return 2;
  }
  // _Exit skips static destructors, so the stdin reader may still use this as we end.
  static Waiter waiter;
  const int code = Run(argv[1], argv[2], std::atoi(argv[3]), waiter);
  std::fflush(stdout);
  std::_Exit(code);
}
