#include "tests/support/own_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test {

void RunInOwnProcess(const std::function<void()>& body) {
  // "threadsafe" runs the program anew, where "fast" would fork this process with all its state.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "")
      << "the body failed in a process of its own";
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace test
