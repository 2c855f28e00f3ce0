// What the entries of "adas/lane_geometry.h" answer to arguments that they must refuse, and that
// the entries working on the detector's state can be called before the forward channel ever ran.

#include "adas/lane_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tests/entries/refusal.h"

namespace {

using entries::BadCounts;
using entries::ExpectRefusals;
using entries::Refusal;

// Row by row a 3 x 3 matrix that exchanges the second and third axes and turns one sign. The
// turned sign keeps the determinant at +1, so it is a rotation and not a mirror image.
constexpr float kLevel[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
constexpr float kCameraAt[3] = {0, 0, 1.5f};
// The usual pinhole matrix, row by row: focal length 1,000 pixels in both directions, principal
// point at (640, 360).
constexpr float kLens[9] = {1000, 0, 640, 0, 1000, 360, 0, 0, 1};
constexpr _QM_POINT kBelowHorizon{320, 300};
constexpr _QM_POINT kAhead{0, 10'000};

// What a row answers when the call wrote into an output that it should have left alone.
constexpr int64_t kWroteAnyway = 1000;
// A whole number of this size is exact in a float, so comparing with == is reliable. Filling an
// output with it beforehand shows a write even where the call would have written zeros.
constexpr float kUntouched = -12345.0f;

TEST(LaneGeometryEntries, RefuseNullPointers) {
  std::vector<Refusal> rows;
  // Runs through the four pointer parameters and leaves out one at a time. The point comes first
  // and is passed by value, so the names count from 2: absent = 0 is argument 2, the rotation, and
  // absent = 3 is argument 5, the output.
  for (int absent = 0; absent < 4; ++absent) {
    // Takes `absent` by value because the rows run after the loop has ended; the rows in turn hold
    // their own copy of this lambda. It serves the three inputs; the output has another type and
    // is chosen separately in each call.
    const auto pick = [absent](int i, const float* given) { return i == absent ? nullptr : given; };
    rows.push_back({"QmImgPt2WPt, argument " + std::to_string(absent + 2) + " null",
                    [=] {
                      _QM_POINT road{};
                      return QmImgPt2WPt(kBelowHorizon, pick(0, kLevel), pick(1, kCameraAt),
                                         pick(2, kLens), absent == 3 ? nullptr : &road);
                    },
                    -1});
    rows.push_back({"QmWPt2ImgPt, argument " + std::to_string(absent + 2) + " null",
                    [=] {
                      _QM_POINT pixel{};
                      return QmWPt2ImgPt(kAhead, pick(0, kLevel), pick(1, kCameraAt),
                                         pick(2, kLens), absent == 3 ? nullptr : &pixel);
                    },
                    -1});
  }
  rows.push_back({"QmGetCameraPosition(NULL, ..., out)",
                  [] {
                    // Nine floats, as many as the output takes, each with the marker. The answer
                    // is 0 when the count still finds nine of them, and a single overwritten value
                    // already gives kWroteAnyway.
                    std::vector<float> out(9, kUntouched);
                    QmGetCameraPosition(nullptr, {320, 130}, {320, 180}, out.data());
                    return std::count(out.begin(), out.end(), kUntouched) == 9 ? 0 : kWroteAnyway;
                  },
                  0});
  rows.push_back({"QmGetCameraPosition(lens, ..., NULL)",
                  [] {
                    // There is no output to inspect here, so the row passes if the call comes back
                    // at all.
                    QmGetCameraPosition(kLens, {320, 130}, {320, 180}, nullptr);
                    return int64_t{0};
                  },
                  0});
  ExpectRefusals(rows);
}

// The minimiser's callbacks take the lane tracking's own record as `data`, which a host cannot
// build; whatever else it passes with a null record, they write nothing.
using Residuals = void (*)(const float*, int, const void*, float*, int*);
using Jacobian = void (*)(const float*, int, int, const void*, float*);

// Ties the name to the function so that one loop can build the rows for each callback and a
// failure still says which one it was.
struct NamedResiduals {
  const char* name;
  Residuals call;
};
struct NamedJacobian {
  const char* name;
  Jacobian call;
};

constexpr NamedResiduals kResiduals[] = {
    {"objectErrorFunction_init_double", objectErrorFunction_init_double},
    {"objectErrorFunction_imu", objectErrorFunction_imu},
    {"objectErrorFunction_imu_gravity", objectErrorFunction_imu_gravity},
};

// jacCostFuncImu takes the output second and the counts after it, while the other Jacobians take
// the counts first and the output last. This adapter reorders the arguments so that it fits the
// common pointer type and the same loop can call it.
void JacCostFuncImuInTheJacobiansOrder(const float* parameters, int n, int m, const void* data,
                                       float* jacobian) {
  jacCostFuncImu(parameters, jacobian, n, m, data);
}

constexpr NamedJacobian kJacobians[] = {
    {"objectErrorFunctionComputeJacobianMatrix_init_double",
     objectErrorFunctionComputeJacobianMatrix_init_double},
    {"objectErrorFunctionComputeJacobianMatrix_imu", objectErrorFunctionComputeJacobianMatrix_imu},
    {"objectErrorFunctionComputeJacobianMatrix_imu_gravity",
     objectErrorFunctionComputeJacobianMatrix_imu_gravity},
    {"jacCostFuncImu", JacCostFuncImuInTheJacobiansOrder},
};

// Enough for two lanes of ten points under any of the models.
constexpr int kParameters = 8;
constexpr int kRows = 30;

// Answers 0 only while the whole vector still holds the marker. The exact comparison is intended,
// as the values were filled in and not computed.
int64_t Untouched(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return v == kUntouched; })
             ? 0
             : kWroteAnyway;
}

TEST(LaneGeometryEntries, MinimiserCallbacksWriteNothingWithoutTheTrackingRecord) {
  std::vector<Refusal> rows;
  for (const NamedResiduals& entry : kResiduals) {
    const Residuals call = entry.call;
    // The record is null throughout, so the answer must not depend on m: whatever count comes in,
    // the 30 residuals stay as they were. A callback that cleared its output by m before looking
    // at the record would be caught.
    for (const int64_t m : BadCounts(kRows)) {
      rows.push_back({std::string(entry.name) + " with m " + std::to_string(m) + ", data NULL",
                      [=] {
                        const std::vector<float> parameters(kParameters, 0.1f);
                        std::vector<float> residuals(kRows, kUntouched);
                        int user_break = 0;
                        call(parameters.data(), static_cast<int>(m), nullptr, residuals.data(),
                             &user_break);
                        return Untouched(residuals);
                      },
                      0});
    }
    rows.push_back({std::string(entry.name) + " with every pointer NULL",
                    [=] {
                      // With no buffer to compare, returning without a crash is what the row
                      // checks. The count is a plausible one, so that a callback cannot get out
                      // early because of it.
                      call(nullptr, kRows, nullptr, nullptr, nullptr);
                      return int64_t{0};
                    },
                    0});
  }
  for (const NamedJacobian& entry : kJacobians) {
    const Jacobian call = entry.call;
    for (const int64_t count : BadCounts(kRows)) {
      // Each bad count is tried twice, once as m beside the valid n of 8 and once as n beside the
      // valid m of 30. A fault in either parameter is then not hidden by the other one.
      for (const bool counts_rows : {true, false}) {
        const int m = counts_rows ? static_cast<int>(count) : kRows;
        const int n = counts_rows ? kParameters : static_cast<int>(count);
        rows.push_back({std::string(entry.name) + " with n " + std::to_string(n) + ", m " +
                            std::to_string(m) + ", data NULL",
                        [=] {
                          const std::vector<float> parameters(kParameters, 0.1f);
                          // Sized for the valid pair, 8 x 30 = 240 values. The bad counts do not
                          // describe this buffer, so a write guided by them may also land outside
                          // it.
                          std::vector<float> jacobian(kParameters * kRows, kUntouched);
                          call(parameters.data(), n, m, nullptr, jacobian.data());
                          return Untouched(jacobian);
                        },
                        0});
      }
    }
    rows.push_back({std::string(entry.name) + " with every pointer NULL",
                    [=] {
                      call(nullptr, kParameters, kRows, nullptr, nullptr);
                      return int64_t{0};
                    },
                    0});
  }
  ExpectRefusals(rows);
}

// Before the forward channel's first start the detector's state is as it was loaded.
TEST(LaneGeometryEntries, AnswerBeforeTheForwardChannelRan) {
  // Wraps an entry that returns nothing into a row. The 0 is the wrapper's own, so such a row says
  // that the call came back, not what it did. The function pointer is captured by value and
  // outlives the helper.
  const auto returns = [](const char* name, void (*call)()) {
    return Refusal{name,
                   [call] {
                     call();
                     return int64_t{0};
                   },
                   0};
  };
  ExpectRefusals({
      returns("DaxGetVanishPointFromSourceImage()", DaxGetVanishPointFromSourceImage),
      returns("DaxUpDateCameraParas()", DaxUpDateCameraParas),
      returns("QmAnalysisLaneScorefFromOptiLane()", QmAnalysisLaneScorefFromOptiLane),
      returns("QmArcConnectOptimizationPt()", QmArcConnectOptimizationPt),
      returns("qmImuArcFitReset()", qmImuArcFitReset),
      returns("qmImuArcFitDelete()", qmImuArcFitDelete),
      {"DaxGetWorldtoImgPtFromVanishPoint({INT_MIN, INT_MAX})",
       [] {
         // The two ends of the int range, where adding to a coordinate, negating it or subtracting
         // one from the other would overflow in int.
         DaxGetWorldtoImgPtFromVanishPoint({INT_MIN, INT_MAX});
         return int64_t{0};
       },
       0},
      {"QmGetRadiusAndIntercepImu()", [] { return int64_t{QmGetRadiusAndIntercepImu()}; }, 0},
      {"qmGetArcFitImuObj() before qmImuArcFitCreate",
       [] { return int64_t{qmGetArcFitImuObj() != nullptr}; }, 0},
      {"qmGetArcImuWorkMem() before qmImuArcFitCreate",
       [] { return int64_t{qmGetArcImuWorkMem() != nullptr}; }, 0},
      {"qmImuArcFitCreate(NULL)", [] { return int64_t{qmImuArcFitCreate(nullptr)}; }, 0},
  });
}

}  // namespace
