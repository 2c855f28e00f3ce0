#pragma once

namespace sim {

/// True when every other thread of this process is asleep and none ran while they were looked at.
///
/// The platform knows of threads that wait on its clock. This also sees one that waits for a lock
/// or a socket behind such a thread, which would wait for ever while the clock is held.
bool AllOtherThreadsAreBlocked();

/// How many threads this process has.
int ThreadCount();

}  // namespace sim
