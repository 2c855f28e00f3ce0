// What the plain-array matrix routines refuse: null arrays, negative or mismatched sizes, and sizes
// whose element count no array can have.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "adas/matrix_kernels.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

constexpr float kUnwritten = -12345.0f;

// Exactly as large as the routine may write, so that a write past the end reaches the sanitizer.
template <typename T = float>
std::vector<T> Fresh(size_t count) {
  return std::vector<T>(count, static_cast<T>(kUnwritten));
}

template <typename T>
int64_t Written(const std::vector<T>& values) {
  return std::any_of(values.begin(), values.end(),
                     [](T value) { return value != static_cast<T>(kUnwritten); })
             ? 1
             : 0;
}

// A 3 x 3 routine of three arrays, each null in turn: nothing is written.
template <typename T>
void AddNullRows(std::vector<Refusal>& rows, const char* name,
                 void (*routine)(T*, const T*, const T*), bool out_first) {
  for (int null = 0; null < 3; ++null) {
    rows.push_back({std::string(name) + " with argument " + std::to_string(null + 1) + " null",
                    [=] {
                      std::vector<T> a = Fresh<T>(9), b = Fresh<T>(9), out = Fresh<T>(9);
                      T* arrays[3] = {a.data(), b.data(), out.data()};
                      arrays[null] = nullptr;
                      if (out_first) {
                        routine(arrays[2], arrays[0], arrays[1]);
                      } else {
                        routine(arrays[0], arrays[1], arrays[2]);
                      }
                      return Written(out) + Written(a) + Written(b);
                    },
                    0});
  }
}

// The column-major kernels take (a, b, out); their inputs are const.
void AddColumnMajorRows(std::vector<Refusal>& rows, const char* name,
                        void (*routine)(const float*, const float*, float*)) {
  for (int null = 0; null < 3; ++null) {
    rows.push_back({std::string(name) + " with argument " + std::to_string(null + 1) + " null",
                    [=] {
                      std::vector<float> a(9, 1.0f), b(9, 1.0f), out = Fresh(9);
                      const float* inputs[2] = {a.data(), b.data()};
                      float* output = out.data();
                      if (null < 2) inputs[null] = nullptr;
                      if (null == 2) output = nullptr;
                      routine(inputs[0], inputs[1], output);
                      return Written(out);
                    },
                    0});
  }
}

TEST(MatrixKernelsEntries, RefuseNullArrays) {
  std::vector<Refusal> rows;
  AddColumnMajorRows(rows, "matmul3_c", matmul3_c);
  AddColumnMajorRows(rows, "matmul3_colMajor", matmul3_colMajor);
  AddColumnMajorRows(rows, "matmul3_neon", matmul3_neon);
  AddColumnMajorRows(rows, "matvec3_colMajor", [](const float* m, const float* v, float* out) {
    matvec3_colMajor(m, v, out);
  });
  AddNullRows<float>(
      rows, "Mat_Mul_3by3", [](float* c, const float* a, const float* b) { Mat_Mul_3by3(c, a, b); },
      true);
  AddNullRows<double>(
      rows, "Mat_Mul_3by3_DB",
      [](double* c, const double* a, const double* b) { Mat_Mul_3by3_DB(c, a, b); }, true);
  rows.push_back({"Mat_Determinant_3by3(NULL)",
                  [] { return Mat_Determinant_3by3(nullptr) == 0.0f ? 0 : 1; }, 0});
  rows.push_back({"Mat_Determinant_3by3_DB(NULL)",
                  [] { return Mat_Determinant_3by3_DB(nullptr) == 0.0 ? 0 : 1; }, 0});

  // A pose is three angles and a translation; each of the four null in turn.
  for (int null = 0; null < 4; ++null) {
    rows.push_back(
        {"Inverse_Angles with argument " + std::to_string(null + 1) + " null",
         [=] {
           std::vector<float> pose[4] = {Fresh(3), Fresh(3), {0.1f, 0.2f, 0.3f}, {1, 2, 3}};
           float* p[4] = {pose[0].data(), pose[1].data(), pose[2].data(), pose[3].data()};
           p[null] = nullptr;
           Inverse_Angles(p[0], p[1], p[2], p[3]);
           return Written(pose[0]) + Written(pose[1]);
         },
         0});
    rows.push_back(
        {"Inverse_Angles_DB with argument " + std::to_string(null + 1) + " null",
         [=] {
           std::vector<double> pose[4] = {
               Fresh<double>(3), Fresh<double>(3), {0.1, 0.2, 0.3}, {1, 2, 3}};
           double* p[4] = {pose[0].data(), pose[1].data(), pose[2].data(), pose[3].data()};
           p[null] = nullptr;
           Inverse_Angles_DB(p[0], p[1], p[2], p[3]);
           return Written(pose[0]) + Written(pose[1]);
         },
         0});
  }
  for (int null = 0; null < 2; ++null) {
    rows.push_back({"Inverse_Angles_InPlace with argument " + std::to_string(null + 1) + " null",
                    [=] {
                      std::vector<float> angles = Fresh(3), translation = Fresh(3);
                      Inverse_Angles_InPlace(null == 0 ? nullptr : angles.data(),
                                             null == 1 ? nullptr : translation.data());
                      return Written(angles) + Written(translation);
                    },
                    0});
  }
  ExpectRefusals(rows);
}

TEST(MatrixKernelsEntries, RefuseSizesTheyCannotHold) {
  std::vector<Refusal> rows;
  // The arrays are the caller's, so no size is too large but one with more elements than an int
  // counts; 2^30 goes with 4 in the other dimension.
  for (const int size : {0, -1, 1 << 30}) {
    const int other = size > 1 ? 4 : 3;
    for (const bool of_rows : {true, false}) {
      const int r = of_rows ? size : other, c = of_rows ? other : size;
      const std::string shape = "(" + std::to_string(r) + ", " + std::to_string(c) + ")";
      rows.push_back({"Transpose_Mat " + shape,
                      [=] {
                        std::vector<float> src(12, 1.0f), dst = Fresh(12);
                        Transpose_Mat(dst.data(), src.data(), r, c);
                        return Written(dst);
                      },
                      0});
      rows.push_back({"Transpose_Mat_DB " + shape,
                      [=] {
                        std::vector<double> src(12, 1.0), dst = Fresh<double>(12);
                        Transpose_Mat_DB(dst.data(), src.data(), r, c);
                        return Written(dst);
                      },
                      0});
    }
  }
  for (int null = 0; null < 2; ++null) {
    rows.push_back({"Transpose_Mat with argument " + std::to_string(null + 1) + " null",
                    [=] {
                      std::vector<float> src(6, 1.0f), dst = Fresh(6);
                      Transpose_Mat(null == 0 ? nullptr : dst.data(),
                                    null == 1 ? nullptr : src.data(), 2, 3);
                      return Written(dst);
                    },
                    0});
    rows.push_back({"Transpose_Mat_DB with argument " + std::to_string(null + 1) + " null",
                    [=] {
                      std::vector<double> src(6, 1.0), dst = Fresh<double>(6);
                      Transpose_Mat_DB(null == 0 ? nullptr : dst.data(),
                                       null == 1 ? nullptr : src.data(), 2, 3);
                      return Written(dst);
                    },
                    0});
  }

  ExpectRefusals(rows);
}

// colidx is plain arithmetic on any arguments, with -1 only where the sum leaves an int.
TEST(MatrixKernelsEntries, ColidxIsThePlainSumWithinAnInt) {
  const struct {
    int row, column, rows;
    int64_t place;
  } places[] = {
      {2, 1, 3, 5},
      {3, 0, 3, 3},    // a row beyond the column is still a sum
      {1, 2, -4, -7},  // and so is a negative count of rows
      {INT32_MIN, 0, 5, INT32_MIN},
      {-1, 1, INT32_MAX, INT32_MAX - 1},
      {0, 1 << 30, 3, -1},  // 3 x 2^30
      {INT32_MAX, 1, 1, -1},
      {INT32_MIN, -1, 1, -1},
  };
  std::vector<Refusal> rows;
  for (const auto& p : places) {
    rows.push_back({"colidx(" + std::to_string(p.row) + ", " + std::to_string(p.column) + ", " +
                        std::to_string(p.rows) + ")",
                    [=] { return int64_t{colidx(p.row, p.column, p.rows)}; }, p.place});
  }
  ExpectRefusals(rows);
}

// c = a * b on column-major records: null for a missing record or array, for sizes below 1, for
// an inner size that differs, for a c of another shape, and for more elements than an int counts.
TEST(MatrixKernelsEntries, MultiplyMatrixRefusesWhatItCannotMultiply) {
  struct Shapes {
    const char* what;
    int a_rows, a_cols, b_rows, b_cols, c_rows, c_cols;
    int null;  // 0 none; 1 to 3 the record a, b, c; 4 to 6 the array of a, b, c
  };
  constexpr int kLarge = 1 << 30;
  const Shapes cases[] = {
      {"a null", 2, 3, 3, 4, 2, 4, 1},
      {"b null", 2, 3, 3, 4, 2, 4, 2},
      {"c null", 2, 3, 3, 4, 2, 4, 3},
      {"a's data null", 2, 3, 3, 4, 2, 4, 4},
      {"b's data null", 2, 3, 3, 4, 2, 4, 5},
      {"c's data null", 2, 3, 3, 4, 2, 4, 6},
      {"a with 0 rows", 0, 3, 3, 4, 0, 4, 0},
      {"a with -1 rows", -1, 3, 3, 4, -1, 4, 0},
      {"a with 0 columns", 2, 0, 0, 4, 2, 4, 0},
      {"a with -1 columns", 2, -1, -1, 4, 2, 4, 0},
      {"b with 0 columns", 2, 3, 3, 0, 2, 0, 0},
      {"b with -1 columns", 2, 3, 3, -1, 2, -1, 0},
      {"a with one column more than b has rows", 2, 4, 3, 4, 2, 4, 0},
      {"c with a row more", 2, 3, 3, 4, 3, 4, 0},
      {"c with a column less", 2, 3, 3, 4, 2, 3, 0},
      {"a with 2^30 rows", kLarge, 3, 3, 4, kLarge, 4, 0},
      {"b with 2^30 columns", 2, 3, 3, kLarge, 2, kLarge, 0},
      {"an inner size of 2^30", 2, kLarge, kLarge, 4, 2, 4, 0},
  };
  std::vector<Refusal> rows;
  for (const Shapes& s : cases) {
    rows.push_back({std::string("multiplyMatrix with ") + s.what,
                    [s] {
                      // Room for the shape that a correct call of 2 x 3 by 3 x 4 would have.
                      std::vector<float> a(6, 1.0f), b(12, 1.0f), c = Fresh(8);
                      matrixColMajor ma = {s.a_rows, s.a_cols, a.data()};
                      matrixColMajor mb = {s.b_rows, s.b_cols, b.data()};
                      matrixColMajor mc = {s.c_rows, s.c_cols, c.data()};
                      if (s.null == 4) ma.data = nullptr;
                      if (s.null == 5) mb.data = nullptr;
                      if (s.null == 6) mc.data = nullptr;
                      const matrixColMajor* result =
                          multiplyMatrix(s.null == 1 ? nullptr : &ma, s.null == 2 ? nullptr : &mb,
                                         s.null == 3 ? nullptr : &mc);
                      return (result == nullptr ? 0 : 2) + Written(c);
                    },
                    0});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
