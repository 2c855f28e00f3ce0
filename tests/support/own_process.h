#pragma once

#include <functional>

namespace test {

/// Runs `body` in a new run of this program that runs the current test alone, and fails when the
/// body fails there (its failures are printed by that run). For a test whose subject is state that
/// the library keeps for the life of its process, with no entry that starts it afresh (a request
/// made once per process, a window given for good): the body sees it as a fresh load does, and
/// the tests after it do not see what the body left. When this run runs the current test alone,
/// the body runs in it.
void RunInOwnProcess(const std::function<void()>& body);

}  // namespace test
