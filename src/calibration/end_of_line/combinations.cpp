#include "src/calibration/end_of_line/combinations.h"

#include <algorithm>
#include <limits>

#include "platform/numeric_cast.h"
#include "src/common/print.h"

namespace qm::calibration {
namespace {

enum class Order { kIgnored, kMatters };

// Hands `visit` the positions of every selection of `k` items that begins with those at the
// positions `chosen`, in lexicographic order of the positions.
template <typename Visit>
void Extend(int n, size_t k, Order order, std::vector<int>& chosen, Visit& visit) {
  if (chosen.size() == k) {
    visit(chosen);
    return;
  }
  const int first = order == Order::kIgnored && !chosen.empty() ? chosen.back() + 1 : 0;
  for (int position = first; position < n; ++position) {
    if (std::find(chosen.begin(), chosen.end(), position) != chosen.end()) continue;
    chosen.push_back(position);
    Extend(n, k, order, chosen, visit);
    chosen.pop_back();
  }
}

template <typename Visit>
void ForEachSelection(int n, int k, Order order, Visit visit) {
  if (k < 0 || k > n) return;
  std::vector<int> chosen;
  chosen.reserve(static_cast<size_t>(k));
  Extend(n, static_cast<size_t>(k), order, chosen, visit);
}

// Each partial product is itself a count that the next factor does not shrink (C(n, k) is taken as
// C(n, n - k) where that is shorter), so the loop stops once the count is beyond an int.
int Count(int n, int k, Order order) {
  if (k < 0 || k > n) return 0;
  if (order == Order::kIgnored) k = std::min(k, n - k);
  constexpr double kMost = std::numeric_limits<int>::max();
  double count = 1;
  for (int i = 0; i < k && count <= kMost; ++i) {
    count = count * (n - i) / (order == Order::kIgnored ? i + 1 : 1);
  }
  return SaturateCast(count);
}

}  // namespace

int sumzuhe(int n, int k) { return Count(n, k, Order::kIgnored); }
int sumpailie(int n, int k) { return Count(n, k, Order::kMatters); }

Selections zuhe(const std::vector<int>& items, int k) {
  Selections selections;
  ForEachSelection(static_cast<int>(items.size()), k, Order::kIgnored,
                   [&](const std::vector<int>& positions) {
                     std::vector<int>& selection = selections.emplace_back();
                     for (const int position : positions) selection.push_back(items[position]);
                     PrintSelection(selection);
                   });
  return selections;
}

void pailie(const int* items, int n, int k) {
  ForEachSelection(n, k, Order::kMatters, [items](const std::vector<int>& positions) {
    for (const int position : positions) QM_PRINT("%d ", items[position]);
    QM_PRINT("\n");
  });
}

void PrintSelection(const std::vector<int>& selection) {
  for (const int item : selection) QM_PRINT("%d ", item);
  QM_PRINT("\n");
}

}  // namespace qm::calibration
