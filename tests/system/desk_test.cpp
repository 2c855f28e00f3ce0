// The desk host itself: what a scene or a test can rely on when the service or the process
// misbehaves.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "sim/desk/terminal.h"

namespace sim {
namespace {

// A thread that never blocks keeps the process from ever being seen settled: the step gives up
// and fails the drive instead of holding it for ever, and steps settle again once it stops.
TEST(Desk, AStepFailsWhileAThreadOfTheProcessKeepsRunning) {
  TerminalSetup setup;
  setup.functions = {"forward"};
  Terminal terminal(setup, Scene{});
  terminal.Boot();
  terminal.AwaitEveryResult();
  terminal.SetSettlePatience(std::chrono::milliseconds(500));

  std::atomic<bool> stop{false};
  std::thread busy([&stop] {
    while (!stop) continue;
  });
  EXPECT_THROW(terminal.Step(), std::runtime_error);
  stop = true;
  busy.join();
  EXPECT_NO_THROW(terminal.RunUntil(terminal.t_s() + 0.2));
}

}  // namespace
}  // namespace sim
