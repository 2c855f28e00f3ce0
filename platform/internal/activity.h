#pragma once

namespace zq::platform {

/// Tells WaitUntilIdle that the calling thread has finished what it last woke up for.
void MarkThreadIdle();

}  // namespace zq::platform
