#pragma once

namespace qm::calibration {

/// The clock of the search's progress lines. It stands still, so two runs print the same.
constexpr int GetSystemProcTimeus() { return 0; }

}  // namespace qm::calibration
