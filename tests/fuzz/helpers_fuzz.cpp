// The host-facing helpers that take counts and buffers: matrices, filters, fits, series, geometry,
// drawing and text, called through the public headers as a host would call them.
//
// Input: a byte that picks a row of `kHelpers`, then what that row reads: choices, counts and the
// numbers it fills its arrays with. Every array is exactly as large as its header asks, so that a
// write or read past it reaches the sanitizer. A count is one that the header allows with such an
// array, or a null, negative or oversized one of the kinds that the headers refuse.

#include <gtest/gtest.h>
#include <opencv2/core/types_c.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adas/corner_detect.h"
#include "adas/debug_stream.h"
#include "adas/fixed_matrix.h"
#include "adas/forward_helpers.h"
#include "adas/imu.h"
#include "adas/kalman.h"
#include "adas/lane_geometry.h"
#include "adas/layer_device.h"
#include "adas/matrix_kernels.h"
#include "adas/surround_brightness.h"
#include "adas/surround_drawing.h"
#include "tests/fuzz/fuzz_target.h"

namespace fuzz {
namespace {

// ---- Numbers from the input ----

/// Any float, though mostly one of the sizes that the helpers meet.
float Real(Input& input) {
  // Each kind comes up for a quarter of the byte values. The first takes raw bits, low half first,
  // and so can give a NaN, an infinity or a denormal. The second gives whole numbers from -128 to
  // 127. The third gives sixteenths from -2048 up to just under 2048: 0xFFF0 is -16 as an int16_t
  // and becomes -1.0.
  switch (input.U8() % 4) {
    case 0: {
      uint32_t bits = input.U16();
      bits |= uint32_t{input.U16()} << 16;
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 1:
      return static_cast<float>(input.I8());
    case 2:
      return static_cast<float>(static_cast<int16_t>(input.U16())) / 16;
    default:
      return input.EdgeReal<float>();
  }
}

// A quarter of the byte values lead to an edge, where sums and products of ints overflow; the
// others give -32768 to 32767.
int32_t Integer(Input& input) {
  const int32_t edges[] = {0, 1, -1, INT32_MAX, INT32_MIN, 1 << 30};
  if (input.U8() % 4 == 0) return input.OneOf(edges);
  return static_cast<int16_t>(input.U16());
}

// The upper half of the range wraps to negative values, 0xFFFF to -1, so points off the left and
// top of a picture turn up as often as others.
int16_t Coordinate(Input& input) { return static_cast<int16_t>(input.U16()); }

std::vector<float> Reals(Input& input, size_t count) {
  std::vector<float> values(count);
  for (float& value : values) value = Real(input);
  return values;
}

// The values are drawn as floats and widened, so each is exactly representable as a float and a
// finite one stays within the float range.
std::vector<double> Doubles(Input& input, size_t count) {
  std::vector<double> values(count);
  for (double& value : values) value = Real(input);
  return values;
}

/// Mostly true: a pointer argument is null one time in sixteen.
bool Given(Input& input) { return input.U8() % 16 != 15; }

template <typename T>
T* OrNull(Input& input, T* pointer) {
  // The byte is read whichever way the choice falls, so a null does not shift the meaning of the
  // bytes that follow.
  return Given(input) ? pointer : nullptr;
}

/// The size of an array that the caller makes: 0 to `most`.
int Size(Input& input, int most) { return input.U16() % (most + 1); }

/// The same, or now and then one of the negative counts that every header refuses.
int CountOrNegative(Input& input, int most) {
  // One byte value in eight leads to a negative count. Callers clamp the count with
  // `std::max(count, 0)` before they size an array, but hand the unclamped count to the helper.
  if (input.U8() % 8 != 7) return Size(input, most);
  const int negative[] = {-1, -2, INT32_MIN};
  return input.OneOf(negative);
}

// ---- Matrices and filters ----

void Kernels(Input& input) {
  // All operands and the six null choices are read before the kernel is picked, so these bytes
  // mean the same for every case. Each vector has the nine elements of a 3x3 matrix and an
  // allocation of its own, so one element too far is already outside it.
  std::vector<float> a = Reals(input, 9), b = Reals(input, 9), out(9);
  std::vector<double> a64 = Doubles(input, 9), b64 = Doubles(input, 9), out64(9);
  float* pa = OrNull(input, a.data());
  float* pb = OrNull(input, b.data());
  float* po = OrNull(input, out.data());
  double* qa = OrNull(input, a64.data());
  double* qb = OrNull(input, b64.data());
  double* qo = OrNull(input, out64.data());
  switch (input.U8() % 12) {
    case 0:
      matmul3_c(pa, pb, po);
      break;
    case 1:
      matmul3_colMajor(pa, pb, po);
      break;
    case 2:
      matmul3_neon(pa, pb, po);
      break;
    case 3: {
      std::vector<float> v = Reals(input, 3), product(3);
      matvec3_colMajor(pa, OrNull(input, v.data()), OrNull(input, product.data()));
      break;
    }
    case 4:
      Mat_Mul_3by3(po, pa, pb);
      break;
    case 5:
      Mat_Mul_3by3_DB(qo, qa, qb);
      break;
    case 6:
      static_cast<void>(Mat_Determinant_3by3(pa));
      static_cast<void>(Mat_Determinant_3by3_DB(qa));
      break;
    case 7: {
      std::vector<float> angles = Reals(input, 3), translation = Reals(input, 3), turned(3),
                         moved(3);
      Inverse_Angles(OrNull(input, turned.data()), OrNull(input, moved.data()),
                     OrNull(input, angles.data()), OrNull(input, translation.data()));
      break;
    }
    case 8: {
      std::vector<double> angles = Doubles(input, 3), translation = Doubles(input, 3), turned(3),
                          moved(3);
      Inverse_Angles_DB(OrNull(input, turned.data()), OrNull(input, moved.data()),
                        OrNull(input, angles.data()), OrNull(input, translation.data()));
      break;
    }
    case 9: {
      std::vector<float> angles = Reals(input, 3), translation = Reals(input, 3);
      Inverse_Angles_InPlace(OrNull(input, angles.data()), OrNull(input, translation.data()));
      break;
    }
    case 10:
      static_cast<void>(colidx(Integer(input), Integer(input), Integer(input)));
      break;
    default: {
      // An angle triple and a translation, in place: the outputs may be the inputs.
      std::vector<float> angles = Reals(input, 3), translation = Reals(input, 3);
      Inverse_Angles(angles.data(), translation.data(), angles.data(), translation.data());
    }
  }
}

/// A rows x cols array: both small, one below 1, or both so large that an int cannot count the
/// elements. The last two kinds are refused by the headers, so their arrays are a token.
struct Shape {
  // Kept signed and unchecked, because refused sizes have to reach the helpers as they are.
  int rows, cols;

  /// The elements of the array that a caller makes for this shape; -1 when no honest array can
  /// be made, for a size that is taken but too large for the fuzzer to allocate.
  [[nodiscard]] int64_t elements() const {
    // The product is taken in 64 bits, since 65536 x 65536 is 2^32 and would overflow an int. Such
    // a shape gets a token array of one element. A shape of 5000 x 20 is valid, but its 100000
    // elements are above `kMostElements`, so the answer is -1 and the caller must give up the
    // input.
    const int64_t product = int64_t{rows} * cols;
    if (rows < 1 || cols < 1 || product > INT32_MAX) return 1;
    return product <= kMostElements ? product : -1;
  }
  // The exact opposite of the condition for a token array in `elements()`. The two must change
  // together, or a helper could be expected to work on a token.
  [[nodiscard]] bool taken() const {
    return rows >= 1 && cols >= 1 && int64_t{rows} * cols <= INT32_MAX;
  }

  // 65536 elements, or 256 KiB of floats; this also bounds how many numbers `Reals` draws for one
  // array.
  static constexpr int64_t kMostElements = 1 << 16;
};

// Three byte values in eight give a shape that must be refused: rows below 1, columns below 1, or
// two large sides, whose smallest product is already 2^32. The others give 1 to 24 on each side.
Shape ArrayShape(Input& input) {
  const int refused[] = {0, -1, INT32_MIN};
  const int large[] = {1 << 16, 1 << 30, INT32_MAX};
  switch (input.U8() % 8) {
    case 0:
      return {input.OneOf(refused), Integer(input)};
    case 1:
      return {Integer(input), input.OneOf(refused)};
    case 2:
      return {input.OneOf(large), input.OneOf(large)};
    default:
      return {1 + Size(input, 23), 1 + Size(input, 23)};
  }
}

void Transpose(Input& input) {
  const Shape shape = ArrayShape(input);
  // A -1 must not reach the cast below, which would turn it into the largest size_t.
  if (shape.elements() < 0) return;
  const auto elements = static_cast<size_t>(shape.elements());
  const std::vector<float> src = Reals(input, elements);
  // The filler makes a transposition that wrote nothing visible: if the first call did no work on
  // a valid shape, the second would carry the -7s into `twice`.
  std::vector<float> once(elements, -7), twice(elements, -7);
  // Null for about one input in eight: 1/16 from the first byte, plus 1/16 of the remaining 15/16
  // from the second.
  const bool given = Given(input) && Given(input);
  Transpose_Mat(given ? once.data() : nullptr, src.data(), shape.rows, shape.cols);
  // The sides are swapped because `once` holds the transposed matrix, cols x rows. This call is
  // made even if the first one got a null, as `once` then still holds its filler.
  Transpose_Mat(twice.data(), once.data(), shape.cols, shape.rows);
  if (given && shape.taken()) {
    // Bytes are compared, not floats, because `Real` can give a NaN, which is not equal even to
    // itself.
    EXPECT_EQ(std::memcmp(twice.data(), src.data(), elements * sizeof(float)), 0);
  }
  std::vector<double> src64 = Doubles(input, elements), dst64(elements);
  Transpose_Mat_DB(OrNull(input, dst64.data()), OrNull(input, src64.data()), shape.rows,
                   shape.cols);
}

/// Each record's array holds what the record says it is, so a product of records that do not fit
/// must be refused, or it would run past one of them.
void ColumnMajorProduct(Input& input) {
  // The first two shapes are the factors and the third is the result. The braces guarantee that
  // they are read from left to right, so the same bytes give the same three shapes with every
  // compiler.
  Shape shapes[3] = {ArrayShape(input), ArrayShape(input), ArrayShape(input)};
  if (input.U8() % 2 == 0) {  // mostly shapes that fit
    // A 2x3 and any second factor with 4 columns become 2x3 times 3x4 into 2x4. Mixing sides this
    // way can also make a valid shape that is too large, which the loop below turns away: 0 x 5000
    // followed by a shape with 20 columns gives 5000 x 20.
    shapes[1].rows = shapes[0].cols;
    shapes[2] = {shapes[0].rows, shapes[1].cols};
  }
  std::vector<float> arrays[3];
  matrixColMajor records[3];
  for (int i = 0; i < 3; ++i) {
    if (shapes[i].elements() < 0) return;
    arrays[i] = Reals(input, static_cast<size_t>(shapes[i].elements()));
    records[i] = {shapes[i].rows, shapes[i].cols, OrNull(input, arrays[i].data())};
  }
  // Taken after the array is filled and before the call. A null result means that the product was
  // refused, and a refusal must leave the result's array as it was, byte for byte.
  const std::vector<float> before = arrays[2];
  const matrixColMajor* result = multiplyMatrix(
      OrNull(input, &records[0]), OrNull(input, &records[1]), OrNull(input, &records[2]));
  if (result == nullptr) {
    EXPECT_EQ(std::memcmp(before.data(), arrays[2].data(), before.size() * sizeof(float)), 0);
  }
}

void FixedMatrices(Input& input) {
  __QM_MAT__ a, b;
  // Three byte values in four give 1 to 8 rows, and as often the columns are set equal to the
  // rows, so square matrices prevail. The rest may be any integer, negative or far larger than the
  // fixed array.
  a.rows = input.U8() % 4 == 0 ? Integer(input) : 1 + input.U8() % 8;
  a.cols = input.U8() % 4 == 0 ? Integer(input) : a.rows;
  // Fills the whole fixed array and not just rows x cols, so that no cell is uninitialized
  // whatever size the record claims.
  for (auto& row : a.data) {
    for (double& value : row) value = Real(input);
  }
  // Gives every byte of the output a known pattern, so that the comparison below can tell whether
  // an inversion that reports 0 wrote any part of it.
  std::memset(&b, 0x3c, sizeof b);
  __QM_MAT__ untouched = b;
  const int inverted = matInverse(OrNull(input, &a), OrNull(input, &b));
  if (inverted == 0) {
    EXPECT_EQ(std::memcmp(&b, &untouched, sizeof b), 0);
  }
  static_cast<void>(getDeterminant(OrNull(input, &a)));
  static_cast<void>(matCholesky(OrNull(input, &a), OrNull(input, &b)));
  printMat(OrNull(input, &a));
}

void ScalarFilter(Input& input) {
  QmKalmanState state;
  QmKalmanState* record = OrNull(input, &state);
  qmKalmanInit(record, Real(input), Real(input));
  for (int steps = Size(input, 64); steps > 0; --steps) {
    // Changes a field of the live state between steps, as the record is in the caller's hands. For
    // a null record the condition stops before it reads a byte.
    if (record != nullptr && input.U8() % 8 == 0) state.R = Real(input);
    // One check covers both cases: a given record must come back as the same pointer, and a null
    // one as null.
    EXPECT_EQ(qmKalmanFilter(record, Real(input)), record);
  }
}

// ---- Drawing ----

struct Picture {
  // Reads the type and size, then makes planes of exactly the matching number of bytes. For 4 x 2
  // the area is 8: by default the planes take 8 and 4 bytes, UYVY and YUYV take 16 in one plane,
  // packed 444 takes 24 in one plane, and planar 444 takes 8 and 16. A type outside the list gets
  // the default sizes.
  Picture(Input& input) {
    type = input.U8() % 10 == 0 ? Integer(input) : input.U8() % 7;
    width = static_cast<uint16_t>(Size(input, 96));
    height = static_cast<uint16_t>(Size(input, 96));
    // The plane sizes of the header, which it gives for even sizes; an odd size is refused.
    const size_t area = size_t{width} * height;
    size_t first = area, second = area / 2;
    if (type == YUV_TYPE_UYVY || type == YUV_TYPE_YUYV) first = 2 * area, second = 0;
    if (type == YUV_TYPE_PACKED_444) first = 3 * area, second = 0;
    if (type == YUV_TYPE_PLANAR_444) second = 2 * area;
    plane0.assign(first, 0x5a);
    plane1.assign(std::max<size_t>(second, 1), 0x5a);  // not null, even where it is not used
    info = {type, OrNull(input, plane0.data()), OrNull(input, plane1.data()), width, height};
  }

  enYuvType type;
  uint16_t width, height;
  std::vector<uint8_t> plane0, plane1;
  // Points into the two vectors above and owns nothing. A copy of a `Picture` would keep pointing
  // into the planes of the first one, so the callers build it in place and pass its address.
  stYuvBuffInfo info;
};

// Seven byte values in eight give an index from 0 to 10, the others any integer.
enYuvColorIdx Colour(Input& input) {
  return input.U8() % 8 == 0 ? Integer(input) : input.U8() % 11;
}

// Sets 1 to 32 pixels in one picture. Coordinates cover the whole int16_t range while a side is at
// most 96, so most of the points lie outside and have to be turned away.
void Pixels(Input& input) {
  Picture picture(input);
  for (int pixels = 1 + Size(input, 31); pixels > 0; --pixels) {
    yuv_setdata(picture.info.plane0, picture.info.plane1, picture.type, picture.width,
                picture.height, {Coordinate(input), Coordinate(input)}, Colour(input));
  }
}

void Lines(Input& input) {
  Picture picture(input);
  for (int lines = 1 + Size(input, 7); lines > 0; --lines) {
    // The ends are unrelated to the picture's size, so a line may cross it, touch it or miss it
    // altogether, and may be as long as the int16_t range allows.
    stDrawLineInfo line = {{Coordinate(input), Coordinate(input)},
                           {Coordinate(input), Coordinate(input)},
                           input.U16(),
                           0,
                           Colour(input)};
    yuv_drawline(OrNull(input, &picture.info), OrNull(input, &line));
  }
}

void GuideLines(Input& input) {
  const _Config_Param vehicle = {Real(input), 0, Real(input), 0, Real(input), Real(input)};
  const int gear = input.U8() % 4 == 0 ? Integer(input) : QM_GEAR_REVERSE + 2 * (input.U8() % 2);
  const int camera = input.U8() % 4 == 0 ? Integer(input) : input.U8() % 4;
  const int count = CountOrNegative(input, 512);
  // Two floats for each point, so a count of 512 needs 1024. A negative count makes an empty
  // array, and any write into it is out of bounds.
  std::vector<float> out(2 * static_cast<size_t>(std::max(count, 0)));
  QmDrawCarLine(vehicle, Real(input), gear, camera, {Real(input), Real(input)}, nullptr, count,
                OrNull(input, out.data()), nullptr);
  std::vector<float> arc(2 * QM_ARC_POINTS);
  QmGetTexPosFromDrawOneLineTrig({Real(input), Real(input)}, {Real(input), Real(input)},
                                 Real(input), OrNull(input, arc.data()));
}

void Colours(Input& input) {
  // No valid level is -1, so it marks an output that was not written, be it for a null pointer or
  // a refusal.
  float out[3] = {-1, -1, -1};
  const auto in_range = [&out] {
    for (const float level : out) {
      if (level == -1) continue;
      // Whatever was written must be a whole number from 0 to 255. A NaN fails as well, since its
      // comparisons are false. The lambda holds `out` by reference and so sees the current values
      // at both calls; an output that is null the second time still holds its earlier level, which
      // passes again.
      EXPECT_TRUE(level >= 0 && level <= 255 && level == std::trunc(level)) << level;
    }
  };
  yuvToBgrGpu(Real(input), Real(input), Real(input), OrNull(input, &out[0]), OrNull(input, &out[1]),
              OrNull(input, &out[2]));
  in_range();
  bgrToYuvrGpu(Real(input), Real(input), Real(input), OrNull(input, &out[0]),
               OrNull(input, &out[1]), OrNull(input, &out[2]));
  in_range();
}

/// An image header of any content over exactly the `imageSize` bytes it gives, or none.
void Corners(Input& input) {
  IplImage header;
  // Fields that are not set below stay zero, and the region pointer stays null unless a region is
  // chosen.
  std::memset(&header, 0, sizeof header);
  // This and the next five fields each go wrong for one byte value in eight, independently, so a
  // header often has a single bad field among sound ones and gets past the checks of the others.
  header.nSize = input.U8() % 8 == 0 ? Integer(input) : static_cast<int>(sizeof(IplImage));
  header.nChannels = input.U8() % 8 == 0 ? Integer(input) : 1;
  header.depth = input.U8() % 8 == 0 ? Integer(input) : IPL_DEPTH_8U;
  header.width = input.U8() % 8 == 0 ? Integer(input) : Size(input, 96);
  header.height = input.U8() % 8 == 0 ? Integer(input) : Size(input, 96);
  // A row takes the width plus 0 to 3 bytes of padding. The sum is made in 64 bits and capped,
  // because the width itself may be INT32_MAX.
  header.widthStep =
      input.U8() % 8 == 0
          ? Integer(input)
          : static_cast<int>(std::min<int64_t>(int64_t{header.width} + input.U8() % 4, INT32_MAX));
  // The bytes that the rows take, or another size; never more than the fuzzer allocates.
  constexpr int64_t kMostBytes = 96 * 100;
  // Negative sides become 0 before the multiplication, or two of them would give a positive size.
  // The largest regular picture has 96 rows of 99 bytes, 9504 in all, which is within the 9600 of
  // `kMostBytes`.
  const int64_t rows_take = int64_t{std::max(header.widthStep, 0)} * std::max(header.height, 0);
  header.imageSize = static_cast<int>(input.U8() % 8 == 0 ? Size(input, kMostBytes)
                                                          : std::min(rows_take, kMostBytes));
  // The buffer follows `imageSize` and not the rows. Where the two disagree, a helper that trusts
  // width, height and step alone leaves the buffer.
  std::vector<uint8_t> pixels(static_cast<size_t>(std::max(header.imageSize, 0)));
  for (uint8_t& pixel : pixels) pixel = input.U8();
  header.imageData = OrNull(input, reinterpret_cast<char*>(pixels.data()));
  // Declared outside the `if`, because the header keeps its address until the call below.
  IplROI roi;
  if (input.U8() % 4 == 0) {
    roi = {input.U8() % 3, Integer(input), Integer(input), Integer(input), Integer(input)};
    header.roi = &roi;
  }
  std::vector<_QM_POINT> out(QM_MAX_DETECTED_CORNERS);
  // Starts at a value that the check refuses, so a return of 0 without a count having been written
  // fails as well.
  int count = -1;
  if (QmCornerDetect(OrNull(input, &header), OrNull(input, out.data()), OrNull(input, &count)) ==
      0) {
    EXPECT_TRUE(count >= 0 && count <= QM_MAX_DETECTED_CORNERS) << count;
  }
}

// ---- Series, fits and geometry of the forward tracking ----

void Series(Input& input) {
  // The array has exactly `count` values, up to 300, and a negative count comes with an empty one.
  const int count = CountOrNegative(input, 300);
  std::vector<float> values = Reals(input, static_cast<size_t>(std::max(count, 0)));
  float* series = OrNull(input, values.data());
  switch (input.U8() % 8) {
    case 0:
      static_cast<void>(MeanFilter(series, count));
      break;
    case 1:
      static_cast<void>(CumulativeMovingAverage(series, count));
      break;
    case 2:
      static_cast<void>(qmAvgMoving(series, count));
      break;
    case 3:
      static_cast<void>(qmAvgDifference(series, count));
      break;
    case 4:
      static_cast<void>(QmFilterTTCScaleData(series, count));
      break;
    default: {
      // A range within the values, or an empty one.
      if (count < 1 || series == nullptr) return;
      const int first = Size(input, count - 1), last = Size(input, count - 1);
      const int kind = input.U8() % 3;
      if (kind == 0) qmQuickSortFloatData(series, first, last);
      if (kind == 1) quickDeltDist(series, first, last);
      if (kind == 2) {
        // This sort has its own element type, so it gets a fresh array of the same count, for
        // which the two indices are valid as well.
        std::vector<_QM_FLOAT_PT_INDEX> points(static_cast<size_t>(count));
        for (auto& p : points) p = {Real(input), Real(input), Real(input)};
        qmQuickSortFloatPtIndex(points.data(), first, last);
      }
    }
  }
}

void Fits(Input& input) {
  const int count = CountOrNegative(input, 200);
  std::vector<_QM_FLOAT_POINT> points(static_cast<size_t>(std::max(count, 0)));
  for (auto& p : points) p = {Real(input), Real(input)};
  double c[3] = {};
  // Any points and limits are allowed, but the answer must be 0 or 1, even for an empty or
  // negative count, a null or a NaN.
  const int fitted = QmFitRestrictTTCParameter(OrNull(input, points.data()), Real(input),
                                               Real(input), count, OrNull(input, c));
  EXPECT_TRUE(fitted == 0 || fitted == 1) << fitted;
  std::vector<float> curve = Reals(input, 3);
  static_cast<void>(QmGetLaneRadius(OrNull(input, curve.data()), Integer(input)));
}

void Regions(Input& input) {
  const int corners = CountOrNegative(input, 64);
  std::vector<float> xs = Reals(input, static_cast<size_t>(std::max(corners, 0)));
  // Sized from `xs`, so that both arrays have one entry for each corner, or none when the count is
  // negative.
  std::vector<float> ys = Reals(input, xs.size());
  const int inside = InOrOutPolygon(corners, OrNull(input, xs.data()), OrNull(input, ys.data()),
                                    Real(input), Real(input));
  EXPECT_TRUE(inside == 0 || inside == 1) << inside;
  static_cast<void>(overlap_ratio({Real(input), Real(input), Real(input), Real(input)},
                                  {Real(input), Real(input), Real(input), Real(input)}));
  static_cast<void>(
      qmRectInnerDist({Integer(input), Integer(input), Integer(input), Integer(input)},
                      {Integer(input), Integer(input), Integer(input), Integer(input)}));
  static_cast<void>(reverse_vpt_y({Real(input), Real(input)}, Real(input)));
  // A union-find forest: each label's parent is not above it.
  const int labels = 1 + Size(input, 63);
  std::vector<int32_t> parent(static_cast<size_t>(labels));
  // The remainder lies in 0 to i, so the parent does too: for i = 5 and a byte of 8, 8 % 6 is 2
  // and the parent is 3. Label 0 is its own parent, and since no step leads upwards a search from
  // any label cannot circle among several labels.
  for (int i = 0; i < labels; ++i) parent[i] = i - input.U8() % (i + 1);
  static_cast<void>(qmfind(OrNull(input, parent.data()), Size(input, labels - 1)));
}

// ---- The lane detector's geometry and road models ----

void RoadGeometry(Input& input) {
  // A 3x3 rotation, a translation of three, a 3x3 camera matrix and room for a 3x3 result. The
  // numbers are arbitrary, so the matrices may be singular or hold NaNs, and the projections below
  // must cope with that.
  std::vector<float> rotation = Reals(input, 9), translation = Reals(input, 3),
                     camera = Reals(input, 9), turned(9);
  _QM_POINT point = {Integer(input), Integer(input)};
  _QM_POINT out;
  static_cast<void>(QmImgPt2WPt(point, OrNull(input, rotation.data()),
                                OrNull(input, translation.data()), OrNull(input, camera.data()),
                                OrNull(input, &out)));
  static_cast<void>(QmWPt2ImgPt(point, OrNull(input, rotation.data()),
                                OrNull(input, translation.data()), OrNull(input, camera.data()),
                                OrNull(input, &out)));
  QmGetCameraPosition(OrNull(input, camera.data()), {Real(input), Real(input)},
                      {Integer(input), Integer(input)}, OrNull(input, turned.data()));
  static_cast<void>(DaxGetWorldtoImgPtFromVanishPoint(point));
}

/// Only the library builds a road model's record, so a host has none to give: the models must
/// refuse a null one, whatever the counts.
void RoadModels(Input& input) {
  constexpr int kParameters = 16;
  const std::vector<float> parameters = Reals(input, kParameters);
  // `n` is at most 16, the number of parameters that are always supplied, so a count never claims
  // more of them than there are.
  const int n = CountOrNegative(input, kParameters), m = CountOrNegative(input, 64);
  std::vector<float> residuals(static_cast<size_t>(std::max(m, 0)));
  // One entry for each pair of parameter and residual: n = 3 and m = 10 make 30. If either count
  // is 0 or negative the array is empty, so even one write by a model that should have refused
  // goes out of bounds.
  std::vector<float> jacobian(static_cast<size_t>(std::max(n, 0)) * residuals.size());
  int user_break = 0;
  const float* p = OrNull(input, parameters.data());
  switch (input.U8() % 7) {
    case 0:
      objectErrorFunction_init_double(p, m, nullptr, residuals.data(), &user_break);
      break;
    case 1:
      objectErrorFunctionComputeJacobianMatrix_init_double(p, n, m, nullptr, jacobian.data());
      break;
    case 2:
      objectErrorFunction_imu(p, m, nullptr, residuals.data(), &user_break);
      break;
    case 3:
      objectErrorFunctionComputeJacobianMatrix_imu(p, n, m, nullptr, jacobian.data());
      break;
    case 4:
      objectErrorFunction_imu_gravity(p, m, nullptr, residuals.data(), &user_break);
      break;
    case 5:
      objectErrorFunctionComputeJacobianMatrix_imu_gravity(p, n, m, nullptr, jacobian.data());
      break;
    default:
      jacCostFuncImu(p, jacobian.data(), n, m, nullptr);
  }
}

/// A stream of samples into the IMU filter, and its steps with any times. It starts afresh and
/// leaves the mode off.
void Imu(Input& input) {
  QmInitialImuData();
  QmSetImuFlag(input.U8() % 2);
  std::vector<float> rotation = Reals(input, 9);
  QmSetRciParas(OrNull(input, rotation.data()));
  // Stops when the input runs out, so that a short input does not go on for up to 700 samples
  // without bytes of its own.
  for (int samples = Size(input, 700); samples > 0 && !input.empty(); --samples) {
    _Qm_Imu_data_ sample{};
    sample.nTimeStamp = input.U8() % 8 == 0 ? Integer(input) : int64_t{10} * samples;
    for (float& a : sample.fAcc) a = Real(input);
    for (float& g : sample.fGyro) g = Real(input);
    sample.fSpeed = Real(input);
    QmSetImuDataInfo(0, OrNull(input, &sample));
  }
  // These steps are called whatever the samples have led to, also with no sample at all or with
  // the mode off, so each has to check for itself that there is something to work on.
  static_cast<void>(TryInitalStatusBiasSingleData());
  static_cast<void>(TryInitalStatusBiasSingleDataTracking());
  QmGetRotationIntegrationSingleData(Integer(input), Integer(input));
  static_cast<void>(QmGetRotationIntegrationSingleDataTracking(Integer(input), Integer(input)));
  QmGetRotationR0();
  static_cast<void>(QmGetIndexFromImuDataBufferSingleData(Integer(input)));
  static_cast<void>(QmProcessImuData());
  // One process runs many inputs, so the filter is torn down and set up again here, and samples of
  // this input do not reach the next one.
  QmUnInitialImuData();
  QmInitialImuData();
  QmSetImuFlag(0);
}

// ---- Text ----

/// A text of any bytes, ended by a zero.
std::string Text(Input& input) {
  const Bytes bytes = input.Take(Size(input, 200));
  std::string text(bytes.begin(), bytes.end());
  // Cuts at the first zero byte, so that the length of the string agrees with what a C function
  // sees: the bytes a, b, 0, c give "ab". Without a zero, `find` returns npos and the whole text
  // is kept.
  return text.substr(0, text.find('\0'));
}

void Texts(Input& input) {
  std::string text = Text(input);
  switch (input.U8() % 6) {
    case 0: {
      // The copy has no terminating zero, and the count is held to its length. A helper that runs
      // on to a terminator and ignores the count therefore leaves the buffer. A negative count
      // passes through unchanged.
      std::vector<char> bytes(text.begin(), text.end());
      qm::pipeline::BigChar2Small(OrNull(input, bytes.data()),
                                  std::min(CountOrNegative(input, 200), int(bytes.size())));
      break;
    }
    case 1:
      static_cast<void>(TrueFalse2bool(OrNull(input, text.c_str())));
      break;
    case 2: {
      _QM_FLOAT_POINT point = {-1, -1};
      const int answer =
          StrExtractPoint(OrNull(input, text.c_str()), Integer(input), OrNull(input, &point));
      EXPECT_TRUE(answer == 0 || answer == -1) << answer;
      break;
    }
    case 3: {
      const int size = CountOrNegative(input, 64);
      // The filler shows whether a message was written. If the first character has changed, the
      // text must also end with a zero within `size`; the test of `size` comes first because `out`
      // is empty for a size of 0 or less.
      std::vector<char> out(static_cast<size_t>(std::max(size, 0)), 'x');
      static_cast<void>(qmGetExtMsg(OrNull(input, out.data()), size));
      if (size > 0 && out[0] != 'x') {
        EXPECT_NE(std::find(out.begin(), out.end(), '\0'), out.end());
      }
      break;
    }
    case 4: {
      const int width = Size(input, 64), height = Size(input, 64);
      std::vector<uint8_t> map(static_cast<size_t>(width) * height);
      for (uint8_t& cell : map) cell = input.U8() % 3;
      const int capacity = CountOrNegative(input, 256);
      std::vector<qm::pipeline::QmArmEncodePoint> runs(static_cast<size_t>(std::max(capacity, 0)));
      const int written = qm::pipeline::enCodeSegMapEx(OrNull(input, map.data()), width, height,
                                                       OrNull(input, runs.data()), capacity);
      // The number of runs reported may not exceed the room given, with a negative capacity
      // counting as none. Cells have only the values 0 to 2, so runs of equal neighbours do occur.
      EXPECT_LE(written, std::max(capacity, 0));
      break;
    }
    default: {
      const int count = CountOrNegative(input, 200);
      std::vector<qm::_QM_ALGINPUTOBJECT> objects(static_cast<size_t>(std::max(count, 0)));
      for (auto& o : objects) {
        // The cast keeps the low 16 bits, so the edges of `Integer` change: INT32_MAX becomes -1,
        // and 1 << 30 becomes 0.
        o.nClass = static_cast<int16_t>(Integer(input));
        o.fLeft = Real(input), o.fTop = Real(input), o.fRight = Real(input);
        o.fBottom = Real(input), o.fWeight = Real(input);
      }
      // The record is a heap allocation of its own, so an object count of up to 200 that is
      // written past its end is noticed.
      auto detections = std::make_unique<qm::pipeline::Detect_Info_30k_>();
      qm::pipeline::ConvertDetectObjToPlantObj(count, OrNull(input, objects.data()),
                                               OrNull(input, detections.get()));
      std::vector<_QM_POINT> landmarks(static_cast<size_t>(std::max(count, 0)));
      auto face = std::make_unique<qm::pipeline::_QmArmFaceLandMarksInfo>();
      qm::pipeline::ConvertDetectToPlantFaceLandMarks(count, OrNull(input, landmarks.data()),
                                                      OrNull(input, face.get()));
      uint8_t version[4];
      qm::pipeline::GetPlatformStructVersion(OrNull(input, version));
    }
  }
}

struct Helper {
  const char* name;
  void (*drive)(Input&);
};

// The corpus depends on this order.
constexpr Helper kHelpers[] = {
    {"kernels", Kernels},
    {"transpose", Transpose},
    {"product", ColumnMajorProduct},
    {"fixed", FixedMatrices},
    {"kalman", ScalarFilter},
    {"pixels", Pixels},
    {"lines", Lines},
    {"guide", GuideLines},
    {"colours", Colours},
    {"corners", Corners},
    {"series", Series},
    {"fits", Fits},
    {"regions", Regions},
    {"road", RoadGeometry},
    {"models", RoadModels},
    {"imu", Imu},
    {"texts", Texts},
};

}  // namespace

// The row receives the same `Input`, so it reads on from where the choice ended.
void Run(Input& input) { input.OneOf(kHelpers).drive(input); }

}  // namespace fuzz
