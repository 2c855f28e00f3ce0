#include "src/trackers/hungarian.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace qm::trackers {
namespace {

/// The search ends only if subtracting a cost from itself gives zero, so none may be infinite, or
/// large enough to overflow on the way.
double Tamed(double cost) {
  constexpr double kSummable = 1e100;
  return std::abs(cost) < kSummable ? cost : HungarianAlgorithm::kLargeCost;
}

}  // namespace

double HungarianAlgorithm::Solve(const CostMatrix& costs, std::vector<int>& assignment) {
  if (costs.rows() == 0) return 0.0;
  Load(costs);
  ReduceAndStar();
  const auto is_paired = [](int col) { return col != kUnpaired; };
  auto pairs = std::count_if(star_in_row_.begin(), star_in_row_.end(), is_paired);
  for (; pairs < std::min(costs.rows(), costs.cols()); ++pairs) AddOnePair();

  assignment = star_in_row_;
  double total = 0.0;
  for (int row = 0; row < costs.rows(); ++row) {
    if (is_paired(assignment[row])) total += Tamed(costs(row, assignment[row]));
  }
  return total;
}

double HungarianAlgorithm::Solve(const std::vector<std::vector<double>>& costs,
                                 std::vector<int>& assignment) {
  CostMatrix matrix;
  matrix.Fill(costs.size(), costs.empty() ? 0 : costs.front().size(),
              [&](int row, int col) { return costs[row][col]; });
  return Solve(matrix, assignment);
}

void HungarianAlgorithm::Load(const CostMatrix& costs) {
  reduced_.Fill(costs.rows(), costs.cols(), [&](int row, int col) {
    if (costs(row, col) < 0.0) std::fputs("All matrix elements have to be non-negative.\n", stderr);
    return Tamed(costs(row, col));
  });
  star_in_row_.assign(costs.rows(), kUnpaired);
  star_in_col_.assign(costs.cols(), kUnpaired);
}

/// Every line of the smaller side will be paired, so each can give up its smallest cost. It then
/// takes the first of its zeros that is still free.
void HungarianAlgorithm::ReduceAndStar() {
  const bool by_row = reduced_.rows() <= reduced_.cols();
  const int lines = std::min(reduced_.rows(), reduced_.cols());
  const int length = std::max(reduced_.rows(), reduced_.cols());
  for (int line = 0; line < lines; ++line) {
    const auto cell = [&](int k) -> double& {
      return by_row ? reduced_(line, k) : reduced_(k, line);
    };
    double smallest = DBL_MAX;
    for (int k = 0; k < length; ++k) smallest = std::min(smallest, cell(k));
    for (int k = 0; k < length; ++k) {
      cell(k) -= smallest;
      const int row = by_row ? line : k, col = by_row ? k : line;
      const bool is_free = star_in_row_[row] == kUnpaired && star_in_col_[col] == kUnpaired;
      if (is_free && IsZero(row, col)) Star(row, col);
    }
  }
}

void HungarianAlgorithm::AddOnePair() {
  prime_in_row_.assign(reduced_.rows(), kUnpaired);
  row_covered_.assign(reduced_.rows(), false);
  col_covered_.resize(reduced_.cols());
  for (int col = 0; col < reduced_.cols(); ++col) {
    col_covered_[col] = star_in_col_[col] != kUnpaired;
  }
  int free_row;
  while ((free_row = PrimeZeros()) == kUnpaired) CreateZero();
  Augment(free_row);
}

/// Primes uncovered zeros until one lies in an unpaired row, and returns that row; kUnpaired when
/// all zeros are covered. A paired row that could move frees its column for others.
int HungarianAlgorithm::PrimeZeros() {
  for (bool primed = true; primed;) {
    primed = false;
    for (int col = 0; col < reduced_.cols(); ++col) {
      if (col_covered_[col]) continue;
      int row = 0;
      while (row < reduced_.rows() && (row_covered_[row] || !IsZero(row, col))) ++row;
      if (row == reduced_.rows()) continue;
      prime_in_row_[row] = col;
      if (star_in_row_[row] == kUnpaired) return row;
      row_covered_[row] = true;
      col_covered_[star_in_row_[row]] = false;
      primed = true;
    }
  }
  return kUnpaired;
}

/// Lowers the uncovered costs by their smallest, in a way that keeps every star and prime a zero.
void HungarianAlgorithm::CreateZero() {
  double smallest = DBL_MAX;
  for (int col = 0; col < reduced_.cols(); ++col) {
    if (col_covered_[col]) continue;
    for (int row = 0; row < reduced_.rows(); ++row) {
      if (!row_covered_[row]) smallest = std::min(smallest, reduced_(row, col));
    }
  }
  for (int col = 0; col < reduced_.cols(); ++col) {
    for (int row = 0; row < reduced_.rows(); ++row) {
      if (row_covered_[row]) reduced_(row, col) += smallest;
      if (!col_covered_[col]) reduced_(row, col) -= smallest;
    }
  }
}

/// `row` takes the column of its prime; the row that this displaces does the same, and so on.
void HungarianAlgorithm::Augment(int row) {
  while (row != kUnpaired) {
    const int col = prime_in_row_[row];
    const int displaced = star_in_col_[col];
    Star(row, col);
    row = displaced;
  }
}

void HungarianAlgorithm::Star(int row, int col) {
  star_in_row_[row] = col;
  star_in_col_[col] = row;
}

bool HungarianAlgorithm::IsZero(int row, int col) const {
  return std::abs(reduced_(row, col)) < DBL_EPSILON;
}

}  // namespace qm::trackers
