/*
 * Runs the matrix routines and OpenCV over the same numbers and compares the results within a
 * tolerance. Shared gives one block of cells both a cv::Mat interface and the row-pointer header
 * the routines take, so a result written through get() can be read as a cv::Mat at once. Where
 * rounding, clipping or refusal is the point, small literal matrices replace the random ones.
 */
#include "src/numeric/matrix.h"

#include <fstream>
#include <iterator>
#include <string>

#include "src/numeric/column_major.h"
#include "src/numeric/matrix_db.h"
#include "src/numeric/matrix_inverse.h"
#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

TEST(Matrix, ProductsAgreeWithOpenCvForKernelAndGeneralShapes) {
  // The columns are {m, k, n}: a is m×k and b is k×n, so {5, 7, 4} gives a 5×4 product.
  const int shapes[][3] = {{3, 3, 1}, {3, 3, 3}, {3, 3, 4}, {1, 3, 3},
                           {1, 3, 1}, {3, 3, 2}, {5, 7, 4}};
  for (const auto& [m, k, n] : shapes) {
    Shared<float> a(Random(m, k)), b(Random(k, n)), b_transposed(n, k);
    qmMatTrans(b.get(), b_transposed.get());
    const cv::Mat expected = a * b;
    for (const auto multiply : {qmMatMul, qmMatMulDouble}) {
      Shared<float> c(m, n);
      multiply(a.get(), b.get(), c.get());
      EXPECT_TRUE(Near(c, expected, 1e-5));
    }
    // These two take the second factor already transposed, and the sizes in the order m, n, k.
    for (const auto multiply : {qmMat_gemm_nt, qmMat_gemm_nt_db}) {
      Shared<float> c(m, n);
      multiply(m, n, k, a.get(), b_transposed.get(), c.get());
      EXPECT_TRUE(Near(c, expected, 1e-5));
    }
    Shared<double> a64(a), b64(b), c64(m, n);
    qmMatMulDB(a64.get(), b64.get(), c64.get());
    EXPECT_TRUE(Near(c64, expected, 1e-5));

    // The row-major cells of a transpose are the column-major cells of the matrix itself. So a.t()
    // and b_transposed serve as column-major inputs, and the output is compared with expected.t().
    Shared<float> a_columns(a.t()), c_columns(n, m);
    matrixColMajor left{m, k, a_columns[0]}, right{k, n, b_transposed[0]}, out{m, n, c_columns[0]};
    qm::multiplyMatrix(&left, &right, &out);
    EXPECT_TRUE(Near(c_columns, expected.t(), 1e-5));
  }
}

TEST(Matrix, EachProductSumsInItsOwnPrecision) {
  // Floats near 1e8 are 8 apart, so a float sum loses the 1 and ends at 0, while a double sum
  // keeps it and ends at 1.
  Shared<float> a(Rows(1, {1e8, 1, -1e8, 0})), ones(Rows(4, {1, 1, 1, 1})), c(1, 1);
  EXPECT_EQ(qmMatMul(a.get(), ones.get(), c.get())->data[0][0], 0.0f);
  EXPECT_EQ(qmMatMulDouble(a.get(), ones.get(), c.get())->data[0][0], 1.0f);
  Shared<double> tenth(Rows(1, {0.1})), three(Rows(1, {3})), product(1, 1);
  // Although its cells are doubles, this product is expected to come out as 0.3 rounded to single
  // precision.
  EXPECT_EQ(qmMatMulDB(tenth.get(), three.get(), product.get())->data[0][0], double{0.3f});
}

TEST(Matrix, PartialProductStaysInsideItsBlockAndTheOutput) {
  Shared<float> a(Rows(2, {1, 2, 3, 4})), c(2, 2);
  // The full square is {7, 10, 15, 22}. A block of 9 rows and 1 column is cut to the two rows
  // there are, and the second column stays zero.
  qmMatMulPartial(a.get(), a.get(), c.get(), 9, 1);
  EXPECT_TRUE(Near(c, Rows(2, {7, 0, 15, 0}), 0));
}

TEST(Matrix, ElementWiseArithmeticWorksInPlace) {
  Shared<float> m(2, 3), eye(2, 3);
  // Read by columns this is {1, 2, 3} over {4, 5, 6}. Less the identity, doubled and less 1, it
  // becomes {-1, 3, 5} over {7, 7, 11}. The last call passes operation 5, which must change
  // nothing.
  const float column_major[] = {1, 4, 2, 5, 3, 6};
  qmMatSetValFromBufCol(m.get(), column_major);
  qmMatEye(eye.get());
  qmMatSub(m.get(), eye.get(), m.get());
  qmMatOppScalar(m.get(), 2, kScalarMultiply, m.get());
  qmMatOppScalarDouble(m.get(), 1, kScalarSubtract, m.get());
  qmMatOppScalar(m.get(), 7, 5, m.get());
  EXPECT_TRUE(Near(m, Rows(2, {-1, 3, 5, 7, 7, 11}), 0));
}

TEST(Matrix, VectorRoutinesRefuseWrongLengths) {
  Shared<float> a(Rows(2, {1, 2, 3, 4}));
  float x_cells[] = {1, 1}, y_cells[] = {-1, -1};
  qmVect x{2, x_cells}, short_x{1, x_cells}, y{2, y_cells};
  EXPECT_EQ(qmMatMultVectTo(a.get(), &short_x, &y), nullptr);
  qmVectAddTo(&x, &short_x, &y);
  qmVectSubtractArrayFloat(&x, x_cells, 1, &y);
  qmVectScaleInPlace(&y, 1e-16f);
  // Still -1: the three calls with a wrong length wrote nothing, and scaling by a factor as small
  // as 1e-16 was ignored too.
  EXPECT_EQ(y_cells[0], -1);

  EXPECT_EQ(qmMatMultVectTo(a.get(), &x, &y), &y);
  // The vector is subtracted from the array, here in place: y held {3, 7} from the product before.
  qmVectSubtractArrayFloatReverse(x_cells, 2, &y, &y);
  EXPECT_EQ(y_cells[0], 1 - 3);
  EXPECT_EQ(y_cells[1], 1 - 7);
}

TEST(Matrix, HeapMatrixSurvivesAReshapeAndReportsFailure) {
  qmMat m;
  ASSERT_EQ(qmMatCreate(&m, 4, 3), &m);
  qmMatScalar(&m, 2);
  EXPECT_EQ(m.data[3][2], 2);
  // After this the header reports one row, yet deletion must still free the four rows that were
  // allocated.
  qmMatReshapeRow(&m, 1);
  qmMatDelete(&m);  // the leak checker sees any row left behind
  // 2^40 floats need 4 TiB, and their count does not fit a 32-bit int. Failure must also replace
  // the old pointer in the header by null.
  EXPECT_EQ(qmMatCreate(&m, 1 << 20, 1 << 20), nullptr);
  EXPECT_EQ(m.data, nullptr);
}

TEST(Matrix, InlineCopiesDoNotShareCells) {
  InlineMatrix<2, 2> source;
  source[1][1] = 5;
  InlineMatrix<2, 2> copy = source;
  // If the copy's data still led to the cells of source, this would turn its 5 into 0.
  qmMatZeros(&source);
  EXPECT_EQ(copy.data[1][1], 5);
}

TEST(Matrix, DumpsReplaceOrAppend) {
  Shared<float> m(Rows(1, {0.5, -2}));
  mat_print_file("dump.txt", m.get());
  // This call replaces the file, wiping out the first print; mat_print_file then appends. Hence
  // the expected text has two parts, not three.
  qmMatDumpFile("dump.txt", m.get());
  mat_print_file("dump.txt", m.get());
  qmMatDumpFile("no/such/folder", m.get());
  std::ifstream file("dump.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
            "qmMat 1x2:\n0.5000\t-2.0000\t\n0.500000 -2.000000 \n");
}

TEST(MatrixInverse, AgreesWithOpenCv) {
  for (int n = 1; n <= 6; ++n) {
    Shared<float> a(WellConditioned(n)), inverse(n, n);
    EXPECT_NEAR(qmMatDet(a.get()), cv::determinant(a), 1e-4);
    ASSERT_EQ(qmMatInv(a.get(), inverse.get()), inverse.get());
    EXPECT_TRUE(Near(inverse, a.inv(), 1e-4));

    Shared<double> b(WellConditioned(n));
    const cv::Mat expected = b.inv();
    EXPECT_NEAR(qmMatDetDB(b.get()), cv::determinant(b), 1e-10);
    // Input and output are the same matrix, which is why expected is computed beforehand.
    ASSERT_EQ(qmMatInvDB(b.get(), b.get()), b.get());
    EXPECT_TRUE(Near(b, expected, 1e-10));
  }
}

TEST(MatrixInverse, TinyEntriesAndDeterminantsCountAsZero) {
  // With 9e-8 taken as zero the determinant is 0 - 2 * 3 = -6; otherwise it would be 0.36 - 6 =
  // -5.64.
  EXPECT_EQ(qmMatDet(Shared<float>(Rows(2, {9e-8, 2, 3, 4e6})).get()), -6.0f);
  // The determinants are 5e-8, which counts as singular, and 2e-7, which does not.
  Shared<float> singular(Rows(2, {1e-4, 0, 0, 5e-4})), regular(Rows(2, {4e-4, 0, 0, 5e-4})),
      out(2, 2);
  EXPECT_EQ(qmMatInv(singular.get(), out.get()), nullptr);
  EXPECT_EQ(cv::countNonZero(out), 0);
  EXPECT_NE(qmMatInv(regular.get(), out.get()), nullptr);
}

TEST(MatrixInverse, NoSizeOverrunsTheArena) {
  constexpr int kSize = MatArenaFloats(3, 3);
  // The second half is a guard: its cells must still be 7 at the end, while a changed first cell
  // proves that the arena was used.
  std::vector<float> memory(2 * kSize, 7.0f);
  qmMatInit(memory.data(), 3, 3);
  for (const int n : {3, 6}) {
    Shared<float> a(WellConditioned(n)), inverse(n, n);
    qmMatInv(a.get(), inverse.get());
    EXPECT_TRUE(Near(inverse, a.inv(), 1e-4));
  }
  // The inversions take no arena argument, so the arena is shared state and must be given up
  // before memory is destroyed.
  qmMatRelease();
  EXPECT_NE(memory[0], 7.0f);
  EXPECT_EQ(std::count(memory.begin() + kSize, memory.end(), 7.0f), kSize);
}

TEST(MatrixInverse, EliminationPivotsAndLeavesTheOutputOfASingularMatrix) {
  for (const auto& [n, invert] : {std::pair{3, &qmMatInv3}, std::pair{5, &qmMatInv5}}) {
    const cv::Mat1d regular = WellConditioned(n);
    cv::Mat1d rotated;  // its large entries lie off the diagonal, and its first is zero
    cv::hconcat(regular.colRange(1, n), regular.col(0), rotated);
    cv::flip(rotated, rotated, 0);
    // A zero first pivot forces a row exchange; elimination without one would divide by zero.
    rotated(0, 0) = 0;
    Shared<float> a(rotated), inverse(n, n), small(WellConditioned(2));
    const cv::Mat expected = a.inv();
    invert(a.get(), inverse.get());
    EXPECT_TRUE(Near(inverse, expected, 1e-4));

    // A zero row makes the matrix singular. This call and the next, whose 2×2 input has the wrong
    // size, must both leave the earlier inverse in place.
    a.row(n - 1).setTo(0);
    invert(a.get(), inverse.get());
    invert(small.get(), inverse.get());
    EXPECT_TRUE(Near(inverse, expected, 1e-4));
  }
}

}  // namespace
}  // namespace qm
