#include "src/calibration/end_of_line/combinations.h"

#include <algorithm>

#include "platform/numeric_cast.h"
#include "src/common/print.h"

namespace qm::calibration {
namespace {

enum class Order { kIgnored, kMatters };

// Appends every selection of `k` items that begins with those at the positions `chosen`.
void Extend(const std::vector<int>& items, size_t k, Order order, std::vector<size_t>& chosen,
            Selections& out) {
  if (chosen.size() == k) {
    std::vector<int>& selection = out.emplace_back();
    for (const size_t position : chosen) selection.push_back(items[position]);
    PrintSelection(selection);
    return;
  }
  const size_t first = order == Order::kIgnored && !chosen.empty() ? chosen.back() + 1 : 0;
  for (size_t position = first; position < items.size(); ++position) {
    if (std::find(chosen.begin(), chosen.end(), position) != chosen.end()) continue;
    chosen.push_back(position);
    Extend(items, k, order, chosen, out);
    chosen.pop_back();
  }
}

Selections List(const std::vector<int>& items, int k, Order order) {
  Selections selections;
  std::vector<size_t> chosen;
  if (k >= 0) Extend(items, static_cast<size_t>(k), order, chosen, selections);
  return selections;
}

int Count(int n, int k, Order order) {
  if (k < 0 || k > n) return 0;
  double count = 1;
  for (int i = 0; i < k; ++i) count = count * (n - i) / (order == Order::kIgnored ? i + 1 : 1);
  return SaturateCast(count);
}

}  // namespace

int sumzuhe(int n, int k) { return Count(n, k, Order::kIgnored); }
int sumpailie(int n, int k) { return Count(n, k, Order::kMatters); }

Selections zuhe(const std::vector<int>& items, int k) { return List(items, k, Order::kIgnored); }
Selections pailie(const std::vector<int>& items, int k) { return List(items, k, Order::kMatters); }

void PrintSelection(const std::vector<int>& selection) {
  for (const int item : selection) QM_PRINT("%d ", item);
  QM_PRINT("\n");
}

}  // namespace qm::calibration
