// The child-process runner tells an answer from a crash and from a hang.

#include "tests/entries/refusal.h"

#include <gmock/gmock.h>

#include <csignal>
#include <stdexcept>
#include <thread>

namespace entries {
namespace {

TEST(AnswerInChild, TellsAnAnswerFromACrashAndAHang) {
  const Answer value = AnswerInChild([] { return -(int64_t{1} << 40); });
  EXPECT_TRUE(value.returned);
  EXPECT_EQ(value.value, -(int64_t{1} << 40));

  const Answer crash = AnswerInChild([]() -> int64_t {
    std::raise(SIGSEGV);
    return 0;
  });
  EXPECT_FALSE(crash.returned);
  // The address sanitizer catches the signal, reports it and exits.
  EXPECT_THAT(crash.death, testing::AnyOf("signal 11", "exit 1"));

  const Answer thrown = AnswerInChild([]() -> int64_t { throw std::runtime_error("inside"); });
  EXPECT_FALSE(thrown.returned);
  EXPECT_EQ(thrown.death, "an exception");

  const Answer hang = AnswerInChild(
      []() -> int64_t {
        std::this_thread::sleep_for(std::chrono::hours(1));
        return 0;
      },
      std::chrono::seconds(1));
  EXPECT_FALSE(hang.returned);
  EXPECT_EQ(hang.death, "no answer in 1 s");
}

}  // namespace
}  // namespace entries
