#pragma once

#include <chrono>

namespace sim {

/// True when every other thread of this process is asleep and none ran while they were looked at.
///
/// The platform knows of threads that wait on its clock. This also sees one that waits for a lock
/// or a socket behind such a thread, which would wait for ever while the clock is held.
///
/// `watch` is how long they are watched: a thread that was woken a moment ago may not yet run, and
/// the longer the watch, the surer it is seen, on a loaded machine too.
bool AllOtherThreadsAreBlocked(std::chrono::microseconds watch = std::chrono::microseconds(0));

/// How many threads this process has.
int ThreadCount();

}  // namespace sim
