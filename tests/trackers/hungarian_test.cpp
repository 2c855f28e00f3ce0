/*
 * Compares the assignment solver with an exhaustive search on small random tables, then checks
 * fixed cases with ties, missing rows or columns and costs that are not finite.
 */
#include "src/trackers/hungarian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>

namespace qm::trackers {
namespace {

using Costs = std::vector<std::vector<double>>;

// Tries every order of the longer side; there must be at least one row. With 3 rows and 2 columns,
// the row that draws number 2 goes without a column at no cost. The order has to start sorted, or
// next_permutation would skip some.
double BruteForce(const Costs& costs) {
  const size_t rows = costs.size(), cols = costs[0].size();
  std::vector<size_t> order(std::max(rows, cols));
  std::iota(order.begin(), order.end(), 0);
  double best = INFINITY;
  do {
    double total = 0;
    for (size_t row = 0; row < rows; ++row) total += order[row] < cols ? costs[row][order[row]] : 0;
    best = std::min(best, total);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

TEST(Hungarian, EqualsBruteForceOnEveryShapeUpToSevenBySeven) {
  std::mt19937 random(1);
  // One solver and one assignment serve all shapes, so anything left over from an earlier table
  // would show.
  HungarianAlgorithm solver;
  std::vector<int> assignment;
  for (size_t rows = 1; rows <= 7; ++rows) {
    for (size_t cols = 1; cols <= 7; ++cols) {
      for (const unsigned levels : {3u, 10u, 1000u, 1000000u}) {  // few levels make many ties
        Costs costs(rows, std::vector<double>(cols));
        for (auto& row : costs) {
          for (double& cost : row) cost = static_cast<double>(random() % levels) / levels;
        }
        ASSERT_NEAR(solver.Solve(costs, assignment), BruteForce(costs), 1e-9);
        // A column given to two rows would count once and make the set too small. Rows without a
        // column hold -1.
        std::set<int> columns(assignment.begin(), assignment.end());
        columns.erase(-1);
        ASSERT_EQ(columns.size(), std::min(rows, cols));
      }
    }
  }
}

TEST(Hungarian, HandlesTiesEmptySidesAndNonFiniteCosts) {
  // In the second case 0.25 + 0.5 is cheapest, so row 0 goes without. A cost that is no number is
  // avoided where possible, yet a row with nothing else still gets a column.
  const std::pair<Costs, std::vector<int>> cases[] = {
      {{{1, 1}, {1, 1}}, {0, 1}},
      {{{0.9, 0.8}, {0.25, 0.9}, {0.9, 0.5}}, {-1, 0, 1}},
      {Costs(2), {-1, -1}},
      {Costs(), {42}},
      {{{NAN, 5}, {7, INFINITY}}, {1, 0}},
      {{{NAN, NAN}, {1, 2}}, {1, 0}},
      {{{0, -1}, {0, 0}}, {1, 0}},
  };
  for (const auto& [costs, expected] : cases) {
    // The 42 shows whether the solver wrote: without rows it stays, with rows it is replaced.
    std::vector<int> assignment = {42};
    HungarianAlgorithm().Solve(costs, assignment);
    EXPECT_EQ(assignment, expected);
  }
}

}  // namespace
}  // namespace qm::trackers
