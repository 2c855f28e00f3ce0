/*
 * Checks the clock, executor, device paths, program runner and file replacement through their
 * public calls. The clock tests change the clock's own state and then observe threads that sleep
 * or wait on it, while the path tests change ADAS_ROOT, which belongs to the whole process. Order
 * matters in the threaded tests: a thread must be known to be asleep or idle before time moves or
 * its progress is read.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/device.h"
#include "platform/executor.h"
#include "platform/files.h"
#include "platform/testing.h"

namespace zq::platform {
namespace {

// Bounds how long a test waits for other threads, so that a stuck one gives a failure instead of a
// hang.
constexpr uint32_t kPatienceMs = 60000;

TEST(Clock, AHeldClockEndsSleepsAndTimeOutsOnlyWhenAdvanced) {
  HoldClock();
  // The clock is set in microseconds and read in milliseconds. The 32-bit count wraps:
  // 5,000,000,000 - 4,294,967,296 = 705,032,704.
  SetClock(5'000'000'000'000);
  EXPECT_EQ(osal::get_tickcount64(), 5'000'000'000u);
  EXPECT_EQ(osal::get_tickcount32(), 705'032'704u);

  osal::zq_semaphore semaphore;
  std::atomic<int> stage{0};
  std::thread sleeper([&] {
    osal::sleep_ms(60000);
    stage = 1;
    stage = semaphore.Wait(10) ? -1 : 2;
    stage = semaphore.Wait(10) ? 3 : -1;
  });
  // Reading the stage only once the threads are idle avoids a race with the sleeper; a timeout
  // gives -1, which no expectation accepts.
  const auto stage_when_idle = [&] { return WaitUntilIdle(kPatienceMs) ? stage.load() : -1; };
  // If time moved before the sleeper had begun, its 60 s would count from the later time and the
  // steps below would be off.
  EXPECT_TRUE(WaitForSleepers(1, kPatienceMs));
  // One microsecond short of the 60,000 ms sleep, so the stage must still be 0.
  AdvanceClock(59'999'999);
  EXPECT_EQ(stage_when_idle(), 0);
  AdvanceClock(1);
  EXPECT_EQ(stage_when_idle(), 1);
  // These 10 ms let the first Wait time out. The second is then ended by Post alone, with no time
  // passing.
  AdvanceClock(10'000);
  EXPECT_EQ(stage_when_idle(), 2);
  semaphore.Post();
  EXPECT_EQ(stage_when_idle(), 3);
  sleeper.join();
}

TEST(Clock, AFastClockSleepsAnHourWithinTheTestsTime) {
  // At this rate an hour takes about 36 ms of real time.
  SetClockRate(1e5);
  const uint64_t start_ms = osal::get_tickcount64();
  osal::sleep_ms(3'600'000);
  EXPECT_GE(osal::get_tickcount64() - start_ms, 3'600'000u);
}

// A host may have used up the process's thread-specific keys before the clock is first used. The
// clock then has none of its own: it must leave the host's keys alone and say that it cannot tell
// when the threads are idle. The check runs in a fork, so that the keys come back.
TEST(Clock, WithoutAThreadKeyOfItsOwnLeavesTheOtherKeysAlone) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) {
    GTEST_SKIP() << "needs a process in which the clock has not run yet, as ctest gives each test";
  }
  const auto exhaust_keys_and_exit = [] {
    pthread_key_t key;
    while (pthread_key_create(&key, nullptr) == 0) pthread_setspecific(key, &key);
    // This thread's value of every key, the host's and those of the libraries it loaded.
    std::vector<const void*> values(PTHREAD_KEYS_MAX);
    for (pthread_key_t k = 0; k < PTHREAD_KEYS_MAX; ++k) values[k] = pthread_getspecific(k);
    // The sleep, Post and Wait exercise the clock while no thread key is left for it to create.
    osal::sleep_ms(1);
    osal::zq_semaphore semaphore;
    semaphore.Post();
    semaphore.Wait();
    bool kept = true;
    for (pthread_key_t k = 0; k < PTHREAD_KEYS_MAX; ++k) {
      kept = kept && pthread_getspecific(k) == values[k];
    }
    const bool told_idle = WaitUntilIdle(kPatienceMs);
    // The exit code tells the failures apart: 1 for a changed key value, 2 for a claim of
    // idleness, 3 for both. _exit leaves without running the exit handlers that the fork
    // inherited.
    _exit((kept ? 0 : 1) | (told_idle ? 2 : 0));
  };
  EXPECT_EXIT(exhaust_keys_and_exit(), ::testing::ExitedWithCode(0), "");
}

class Grumpy : public osal::zq_executor {
 public:
  // Linux limits a thread name to 15 characters; Run is expected to succeed with this longer one,
  // and although OnThreadInit returns false.
  Grumpy() : zq_executor("a_name_longer_than_linux_takes", false) {}
  std::string heard;

 private:
  bool OnThreadInit() override { return false; }
  int OnException(const std::exception& error) override {
    heard += error.what();
    return 1;
  }
};

TEST(Executor, KeepsOrderThroughFailuresAndLetsGoOfUnrunWork) {
  const auto executor = std::make_shared<Grumpy>();
  std::promise<bool> on_its_thread;
  // Posted before Run, so the executor has to keep work until its thread starts.
  executor->Post([&] { executor->heard += "early "; });
  executor->Post([] { throw std::runtime_error("thrown"); });
  executor->Post([&] {
    // This task is queued behind the running one, and Quit comes before its turn, so " late" must
    // never be heard.
    executor->Post([executor] { executor->heard += " late"; });
    executor->Quit();
    on_its_thread.set_value(executor->IsThisThread());
  });
  ASSERT_TRUE(executor->Run());
  EXPECT_TRUE(on_its_thread.get_future().get());
  executor->Join();
  EXPECT_FALSE(executor->Post([executor] {}));
  EXPECT_EQ(executor->heard, "early thrown");
  // The unrun task and the refused one each captured the shared pointer. A count of 1 shows that
  // both were destroyed; a task left in the queue would keep the executor alive through itself.
  EXPECT_EQ(executor.use_count(), 1);
}

TEST(Device, PathsAreMovedBelowTheRootOnce) {
  // The scratch device's root comes back after, so that no later test reaches the machine's own.
  const std::string scratch_root = std::getenv("ADAS_ROOT");
  // The root has a space and a trailing slash, which must not be doubled in the result.
  setenv("ADAS_ROOT", "/some root/", 1);
  EXPECT_EQ(DevicePath("/appset/a"), "/some root/appset/a");
  EXPECT_EQ(DevicePath("/some root/appset/a"), "/some root/appset/a");
  // Shares its first characters with the root but is not below it, so a plain prefix comparison
  // would wrongly leave it alone.
  EXPECT_EQ(DevicePath("/some rooted"), "/some root/some rooted");
  EXPECT_EQ(DevicePath("/tmp/../../etc/a"), "/some root/etc/a");
  // Starts with the root yet resolves to /etc/a, so the dots have to be resolved before the root
  // is looked for.
  EXPECT_EQ(DevicePath("/some root/../etc/a"), "/some root/etc/a");
  EXPECT_EQ(DevicePath("dsm.ini"), "dsm.ini");
  unsetenv("ADAS_ROOT");
  EXPECT_EQ(DevicePath("/appset/a"), "/appset/a");
  setenv("ADAS_ROOT", scratch_root.c_str(), 1);
}

TEST(Device, AProgramGetsItsArgumentsAsTheyAre) {
  std::string output;
  // The semicolon and $HOME come back unchanged, which shows that no shell interprets the
  // arguments.
  EXPECT_EQ(RunProgram({"echo", "a; b $HOME"}, &output), 0);
  EXPECT_EQ(output, "a; b $HOME\n");
  // The program prints 588,895 bytes and the caller asks for none; if they went to a pipe that
  // nobody read, it would block.
  EXPECT_EQ(RunProgram({"seq", "100000"}), 0) << "more than a pipe holds";
  EXPECT_EQ(RunProgram({"false"}), 1);
  EXPECT_NE(RunProgram({"no-such-program"}), 0);
}

TEST(Files, AFailedReplacementLeavesTheOldFile) {
  ASSERT_TRUE(ReplaceFile("/appset/a", "old"));
  testing::Fail(testing::Call::kFileWrite);
  EXPECT_FALSE(ReplaceFile("/appset/a", "new content"));
  EXPECT_EQ(ReadTextFile("/appset/a"), "old");
  EXPECT_FALSE(FileExists("/appset/a.tmp"));
  EXPECT_FALSE(ReplaceFile("/missing/a", "new"));

  // mkfifo is a plain system call, so the path has to be moved below the root by hand. Opening a
  // FIFO that has no writer normally blocks, so ReadFile must refuse it without waiting.
  ASSERT_EQ(mkfifo(DevicePath("/appset/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadFile("/appset/fifo"));
}

}  // namespace
}  // namespace zq::platform
