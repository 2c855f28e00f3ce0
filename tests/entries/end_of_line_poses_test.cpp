// What the entries of "adas/end_of_line_poses.h" answer to arguments that they must refuse.

#include "adas/end_of_line_poses.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <string>
#include <vector>

#include "tests/entries/refusal.h"

namespace {

using entries::BadCounts;
using entries::ExpectRefusals;
using entries::Refusal;
using qm::camera::Camera_Model_Ext_Struct;

using PoseEntry = int (*)(Camera_Model_Ext_Struct**, qm::camera::Camera_Model_Cam_Int_Struct**,
                          qm::camera::Cam_Model64**, qm::calibration::Auto_Calib_Struct*);

// Four camera records, one of them missing when `absent` names it.
struct Cameras {
  // Only the pointer at `absent` is null: Cameras(2) gives ext {&records[0], &records[1], nullptr,
  // &records[3]}. An `absent` outside 0 to 3 leaves all four present. The pointers lead into
  // `records`, so that vector must not grow, and a copied Cameras would still point at the records
  // of the one it was copied from.
  explicit Cameras(int absent) : records(4), ext(4) {
    for (int c = 0; c < 4; ++c) ext[c] = c == absent ? nullptr : &records[c];
  }
  std::vector<Camera_Model_Ext_Struct> records;
  std::vector<Camera_Model_Ext_Struct*> ext;
};

// Collects fifteen rows and then runs them: five for each of the two solvers (a null array, then
// an array with each of its four pointers null in turn) and the same five for
// write_second_optimize, where the expected 0 says only that the call came back.
TEST(EndOfLinePosesEntries, RefuseMissingCameraRecords) {
  const struct {
    const char* name;
    PoseEntry call;
  } solvers[] = {
      {"Eol_calculate_init_rt_second_optimize",
       qm::calibration::Eol_calculate_init_rt_second_optimize},
      {"Eol_calculate_init_rt_runsaic", qm::calibration::Eol_calculate_init_rt_runsaic},
  };
  std::vector<Refusal> rows;
  for (const auto& solver : solvers) {
    // Captured by value below, because the lambdas run inside ExpectRefusals, when this loop
    // variable is gone.
    const PoseEntry call = solver.call;
    rows.push_back({std::string(solver.name) + "(NULL, ...)",
                    [call] { return int64_t{call(nullptr, nullptr, nullptr, nullptr)}; }, -1});
    for (int absent = 0; absent < 4; ++absent) {
      rows.push_back({std::string(solver.name) + " with ext[" + std::to_string(absent) + "] NULL",
                      [call, absent] {
                        // Made inside the lambda so that the records live as long as the call that
                        // uses them.
                        Cameras cameras(absent);
                        return int64_t{call(cameras.ext.data(), nullptr, nullptr, nullptr)};
                      },
                      -1});
    }
  }
  rows.push_back({"write_second_optimize(NULL)",
                  [] {
                    qm::calibration::write_second_optimize(nullptr);
                    return int64_t{0};
                  },
                  0});
  for (int absent = 0; absent < 4; ++absent) {
    rows.push_back({"write_second_optimize with ext[" + std::to_string(absent) + "] NULL",
                    [absent] {
                      Cameras cameras(absent);
                      qm::calibration::write_second_optimize(cameras.ext.data());
                      return int64_t{0};
                    },
                    0});
  }
  ExpectRefusals(rows);
}

// What `pailie` printed, in bytes.
int64_t PrintedBy(int* items, int n, int k) {
  // The capture must begin before the call and be collected after it. Line ends count as bytes, so
  // one empty line gives 1 and no output gives 0.
  testing::internal::CaptureStdout();
  qm::calibration::pailie(items, n, k, 0);
  return static_cast<int64_t>(testing::internal::GetCapturedStdout().size());
}

TEST(EndOfLinePosesEntries, CountAndListNoSelectionsOfCountsOutOfRange) {
  constexpr int kMostItems = 10;
  std::vector<Refusal> rows;
  for (const int64_t n : BadCounts(kMostItems)) {
    if (n == 0) continue;  // Of no items there is one empty selection of none, and none of two.
    rows.push_back({"pailie(items, " + std::to_string(n) + ", 2, 0)",
                    [n] {
                      // A count from 1 to 11 gets an array of just that length, so even 11, one
                      // over the limit, has real items behind it. Any other count gets 3 items,
                      // since a negative one would turn into a huge unsigned vector size.
                      std::vector<int> items(n > 0 && n <= kMostItems + 1 ? n : 3);
                      return PrintedBy(items.data(), static_cast<int>(n), 2);
                    },
                    0});
  }
  for (const int64_t k : BadCounts(kMostItems)) {
    if (k == 0) continue;  // One empty selection: an empty line.
    rows.push_back({"pailie(items, 10, " + std::to_string(k) + ", 0)",
                    [k] {
                      // All ten items exist, so k alone is out of range in these rows.
                      std::vector<int> items(kMostItems);
                      return PrintedBy(items.data(), kMostItems, static_cast<int>(k));
                    },
                    0});
  }
  rows.push_back({"pailie(NULL, 3, 2, 0)", [] { return PrintedBy(nullptr, 3, 2); }, 0});
  rows.push_back({"pailie(items, 3, 0, 0) prints one empty selection",
                  [] {
                    std::vector<int> items(3);
                    return PrintedBy(items.data(), 3, 0);
                  },
                  1});

  rows.push_back(
      {"sumpailie(-1, 0)", [] { return int64_t{qm::calibration::sumpailie(-1, 0)}; }, 0});
  rows.push_back(
      {"sumpailie(3, -1)", [] { return int64_t{qm::calibration::sumpailie(3, -1)}; }, 0});
  // Four items cannot be picked from three, so the count is 0.
  rows.push_back({"sumpailie(3, 4)", [] { return int64_t{qm::calibration::sumpailie(3, 4)}; }, 0});
  // 13! = 6,227,020,800 and (2^30)! / 0! are beyond an int.
  rows.push_back(
      {"sumpailie(13, 13)", [] { return int64_t{qm::calibration::sumpailie(13, 13)}; }, INT_MAX});
  // 1 << 30 itself fits an int, so the arguments arrive intact and only the result is too large;
  // it is held at INT_MAX.
  rows.push_back({"sumpailie(2^30, 2^30)",
                  [] { return int64_t{qm::calibration::sumpailie(1 << 30, 1 << 30)}; }, INT_MAX});
  ExpectRefusals(rows);
}

}  // namespace
