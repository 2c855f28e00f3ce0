// What the 8 x 8 matrix routines refuse: a missing matrix, and a size outside 1 to 8.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adas/fixed_matrix.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

constexpr int kCapacity = 8;

/// A positive definite matrix of the given size, which every routine would take if it fitted.
std::unique_ptr<__QM_MAT__> Matrix(int rows, int cols) {
  auto m = std::make_unique<__QM_MAT__>();
  for (int i = 0; i < kCapacity; ++i) {
    for (int j = 0; j < kCapacity; ++j) m->data[i][j] = i == j ? 4.0 : 1.0;
  }
  m->rows = rows;
  m->cols = cols;
  return m;
}

/// An output filled with a pattern, to tell whether a routine wrote to it.
std::unique_ptr<__QM_MAT__> Untouched() {
  auto m = std::make_unique<__QM_MAT__>();
  std::memset(m.get(), 0x5a, sizeof *m);
  return m;
}

int64_t Written(const __QM_MAT__& m) {
  return std::memcmp(Untouched().get(), &m, sizeof m) == 0 ? 0 : 1;
}

TEST(FixedMatrixEntries, RefuseMissingMatrices) {
  ExpectRefusals({
      {"getDeterminant(NULL)", [] { return getDeterminant(nullptr) == 0.0 ? 0 : 1; }, 0},
      {"matInverse(NULL, b)", [] { return int64_t{matInverse(nullptr, Untouched().get())}; }, 0},
      {"matInverse(a, NULL)", [] { return int64_t{matInverse(Matrix(3, 3).get(), nullptr)}; }, 0},
      {"matCholesky(NULL, l)", [] { return int64_t{matCholesky(nullptr, Untouched().get())}; }, 0},
      {"matCholesky(a, NULL)", [] { return int64_t{matCholesky(Matrix(3, 3).get(), nullptr)}; }, 0},
      {"printMat(NULL)",
       [] {
         printMat(nullptr);
         return 0;
       },
       0},
  });
}

// Each size outside 1 to 8, of rows and then of columns: 0 with the output untouched.
TEST(FixedMatrixEntries, RefuseSizesBeyondTheCapacity) {
  const struct {
    const char* name;
    int (*routine)(const __QM_MAT__*, __QM_MAT__*);
  } routines[] = {{"matInverse", matInverse}, {"matCholesky", matCholesky}};
  std::vector<Refusal> rows;
  const auto add = [&rows, &routines](int r, int c, int64_t expected) {
    const std::string shape = std::to_string(r) + " x " + std::to_string(c);
    for (const auto& routine : routines) {
      rows.push_back({std::string(routine.name) + " of " + shape,
                      [run = routine.routine, r, c] {
                        auto out = Untouched();
                        return run(Matrix(r, c).get(), out.get()) + Written(*out);
                      },
                      expected});
    }
  };
  // The sizes at either end of those taken, 1 and 8: answered with 1, and the output written.
  for (const int size : {1, kCapacity}) add(size, size, 2);
  for (const int64_t bad : BadCounts(kCapacity)) {
    const int size = static_cast<int>(bad);
    add(size, 3, 0);
    add(3, size, 0);
    // Only the rows count for a determinant.
    rows.push_back({"getDeterminant with " + std::to_string(size) + " rows",
                    [=] { return getDeterminant(Matrix(size, size).get()) == 0.0 ? 0 : 1; }, 0});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
