// Counting and listing the ways to choose k of n items. Re-entrant.
#pragma once

#include <vector>

#include "adas/end_of_line_poses.h"

namespace qm::calibration {

using Selections = std::vector<std::vector<int>>;

/// n! / (k! (n - k)!), saturated.
[[nodiscard]] int sumzuhe(int n, int k);
/// n! / (n - k)!, saturated.
[[nodiscard]] ADAS_API int sumpailie(int n, int k);

/// Prints and returns the combinations of k items, in lexicographic order of their positions.
Selections zuhe(const std::vector<int>& items, int k);
/// Prints the ordered selections of k of `items[0..n-1]` in the same order, each as it is found,
/// so that the memory needed does not grow with their number.
void pailie(const int* items, int n, int k);

void PrintSelection(const std::vector<int>& selection);

}  // namespace qm::calibration
