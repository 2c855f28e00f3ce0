// The assignment problem, by the Hungarian method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::trackers {

/// Costs of pairing each row with each column. Refilling it reuses its storage.
class CostMatrix {
 public:
  template <typename Cost>
  void Fill(size_t rows, size_t cols, Cost cost) {
    rows_ = static_cast<int>(rows);
    cols_ = static_cast<int>(cols);
    cells_.resize(rows * cols);
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col) (*this)(row, col) = cost(row, col);
    }
  }

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  double& operator()(int row, int col) { return cells_[row + rows_ * col]; }
  double operator()(int row, int col) const { return cells_[row + rows_ * col]; }

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<double> cells_;
};

/// Pairs rows with columns one to one, as many as the smaller side has, at the least total cost.
/// Ties always fall the same way, so track ids are reproducible. An object keeps nothing but its
/// storage between calls, and serves one thread at a time.
class HungarianAlgorithm {
 public:
  static constexpr int kUnpaired = -1;
  /// Stands in for a cost that is infinite or not a number.
  static constexpr double kLargeCost = 1e9;

  /// Gives each row its column or kUnpaired, and returns the total cost. Costs must not be
  /// negative. No cost rules a pair out: callers reject poor pairs afterwards. Without rows,
  /// `assignment` is left as it is.
  double Solve(const CostMatrix& costs, std::vector<int>& assignment);
  /// The same for rows of equal length.
  double Solve(const std::vector<std::vector<double>>& costs, std::vector<int>& assignment);

 private:
  void Load(const CostMatrix& costs);
  void ReduceAndStar();
  void AddOnePair();
  int PrimeZeros();
  void CreateZero();
  void Augment(int row);
  void Star(int row, int col);
  bool IsZero(int row, int col) const;

  /// The costs less a number for each row and each column, which leaves the best pairing the best.
  CostMatrix reduced_;
  // Starred zeros are the pairs so far; a primed zero is where its row could move to.
  std::vector<int> star_in_row_;
  std::vector<int> star_in_col_;
  std::vector<int> prime_in_row_;
  std::vector<uint8_t> row_covered_;
  std::vector<uint8_t> col_covered_;
};

}  // namespace qm::trackers
