// What the forward tracking's helpers answer to the arguments that they refuse, and that they give
// their documented answers when called before any channel has started.

#include "adas/forward_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/entries/refusal.h"

namespace entries {
namespace {

/// Float answers are compared in thousandths.
int64_t Thousandths(double value) { return std::llround(value * 1000); }

// Shared by the series, time-to-collision and geometry rows: the empty count, and a negative one
// that would become huge if it were taken as unsigned.
const int kNoValues[] = {0, -1};

// Each function is tried with a null pointer and a plausible count, then with real values and a
// count of 0 or -1, so that a row has just one bad argument. The answer expected is 0 throughout.
std::vector<Refusal> SeriesRows() {
  std::vector<Refusal> rows;
  rows.push_back({"MeanFilter(NULL, 3)", [] { return Thousandths(MeanFilter(nullptr, 3)); }, 0});
  rows.push_back({"CumulativeMovingAverage(NULL, 3)",
                  [] { return Thousandths(CumulativeMovingAverage(nullptr, 3)); }, 0});
  rows.push_back({"qmAvgMoving(NULL, 3)", [] { return Thousandths(qmAvgMoving(nullptr, 3)); }, 0});
  rows.push_back(
      {"qmAvgDifference(NULL, 3)", [] { return Thousandths(qmAvgDifference(nullptr, 3)); }, 0});
  for (const int count : kNoValues) {
    const std::string n = std::to_string(count);
    // `count` is captured by value, because the row runs after this loop has ended.
    rows.push_back({"MeanFilter(values, " + n + ")",
                    [count] {
                      const float values[] = {1, 2, 3};
                      return Thousandths(MeanFilter(values, count));
                    },
                    0});
    rows.push_back({"CumulativeMovingAverage(values, " + n + ")",
                    [count] {
                      const float values[] = {1, 2, 3};
                      return Thousandths(CumulativeMovingAverage(values, count));
                    },
                    0});
    // Nothing to replace: the values stay as they are.
    rows.push_back({"qmAvgMoving(values, " + n + ")",
                    [count] {
                      // Not const, unlike the arrays of the other rows, because qmAvgMoving works
                      // on the values in place.
                      float values[] = {1, 2, 3};
                      const float answer = qmAvgMoving(values, count);
                      const bool untouched = values[0] == 1 && values[1] == 2 && values[2] == 3;
                      // One row checks two things: if a value changed, 999'999 takes the place of
                      // the answer and cannot match the expected 0.
                      return untouched ? Thousandths(answer) : 999'999;
                    },
                    0});
    rows.push_back({"qmAvgDifference(values, " + n + ")",
                    [count] {
                      const float values[] = {1, 2, 3};
                      return Thousandths(qmAvgDifference(values, count));
                    },
                    0});
  }
  return rows;
}

/// The three sorts take a range of indices: nothing is sorted, nor read, outside 0..last. The
/// items are in neither order, so that sorting any part of them in either direction shows.
template <typename Item>
void AddSortRows(const std::string& name, void (*sort)(Item*, int, int),
                 std::vector<Refusal>& rows) {
  // The range 0 to 3 is a good one, so only the pointer is wrong. The sort returns nothing; the 0
  // tells that the call came back.
  rows.push_back({name + "(NULL, 0, 3)",
                  [sort] {
                    sort(nullptr, 0, 3);
                    return int64_t{0};
                  },
                  0});
  struct Range {
    int first, last;
  };
  // In turn: a first index one below the array, one far below it, a negative last index, and a
  // first index beyond the last. The items are four, so an index of 3 is the highest valid one.
  for (const Range range : {Range{-1, 3}, Range{-100000, 3}, Range{0, -1}, Range{3, 0}}) {
    rows.push_back(
        {name + "(items, " + std::to_string(range.first) + ", " + std::to_string(range.last) + ")",
         [sort, range] {
           Item items[4] = {};
           const uint8_t unordered[4] = {0x42, 0x44, 0x41, 0x43};
           // Every byte of an item gets the same value, which gives any Item type a known order
           // without naming its members. Read as floats the four are about 48.6, 785, 12.1 and
           // 195.
           for (int i = 0; i < 4; ++i) std::memset(&items[i], unordered[i], sizeof(Item));
           Item before[4];
           // The copy is taken after the filling and before the sort, so that the comparison below
           // sees only what the sort changed, in any byte of the four items.
           std::memcpy(before, items, sizeof items);
           sort(items, range.first, range.last);
           return int64_t{std::memcmp(items, before, sizeof items) != 0};
         },
         0});
  }
}

// Item is deduced from each sort's own signature, so every sort is given an array of its own
// element type.
std::vector<Refusal> SortRows() {
  std::vector<Refusal> rows;
  AddSortRows("qmQuickSortFloatData", qmQuickSortFloatData, rows);
  AddSortRows("quickDeltDist", quickDeltDist, rows);
  AddSortRows("qmQuickSortFloatPtIndex", qmQuickSortFloatPtIndex, rows);
  return rows;
}

// Holds refusals and accepted calls alike: a refused filter call answers -1, which is -1000 in
// thousandths, and a refused fit answers 0 and leaves its output alone.
std::vector<Refusal> TimeToCollisionRows() {
  std::vector<Refusal> rows;
  rows.push_back({"QmFilterTTCScaleData(NULL, 12)",
                  [] { return Thousandths(QmFilterTTCScaleData(nullptr, 12)); }, -1000});
  for (const int count : kNoValues) {
    rows.push_back({"QmFilterTTCScaleData(samples, " + std::to_string(count) + ")",
                    [count] {
                      // Twelve real samples stand behind the pointer, so the count alone makes the
                      // call unusable.
                      const float samples[12] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
                      return Thousandths(QmFilterTTCScaleData(samples, count));
                    },
                    -1000});
  }
  // However many samples a host holds: a steady 3 s fits a steady 3 s.
  for (const int count : {121, 5000, 100000}) {
    // These counts are accepted, not refused: the expected 3000 is 3.0 in thousandths.
    rows.push_back({"QmFilterTTCScaleData(samples, " + std::to_string(count) + ")",
                    [count] {
                      // The vector holds exactly `count` samples, so a read past the count would
                      // also be a read past the buffer. It is on the heap because 100000 floats
                      // take 400,000 bytes.
                      const std::vector<float> samples(static_cast<size_t>(count), 3.0f);
                      return Thousandths(QmFilterTTCScaleData(samples.data(), count));
                    },
                    3000});
  }

  // Makes one fit with either pointer replaced by null. The lambdas below capture it by value, so
  // they can still call it after this function has returned.
  const auto fit = [](bool with_points, bool with_c, int count) -> int64_t {
    // Five distinct points on one straight line, the second value being the first less 1, to match
    // the count of 5 that the null rows pass.
    const _QM_FLOAT_POINT points[5] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
    double c[3] = {7, 7, 7};
    const int answer = QmFitRestrictTTCParameter(with_points ? points : nullptr, 0, 0, count,
                                                 with_c ? c : nullptr);
    // The sevens are a marker. If any of the three has changed, 99 is returned in place of the
    // answer, so a row expecting 0 also proves that `c` was not written.
    return c[0] == 7 && c[1] == 7 && c[2] == 7 ? answer : 99;
  };
  rows.push_back(
      {"QmFitRestrictTTCParameter(NULL, 0, 0, 5, c)", [=] { return fit(false, true, 5); }, 0});
  rows.push_back(
      {"QmFitRestrictTTCParameter(points, 0, 0, 5, NULL)", [=] { return fit(true, false, 5); }, 0});
  for (const int count : kNoValues) {
    rows.push_back({"QmFitRestrictTTCParameter(points, 0, 0, " + std::to_string(count) + ", c)",
                    [=] { return fit(true, true, count); }, 0});
  }
  return rows;
}

std::vector<Refusal> GeometryRows() {
  std::vector<Refusal> rows;
  // Static, because the lambdas use the two arrays without capturing them and run after this
  // function has returned. The corners are (0, 0), (10, 0), (10, 10) and (0, 10), and the point
  // tested, (5, 5), is the centre. An answer of 0 therefore comes from the bad argument and not
  // from a point that lies outside.
  static float square_xs[] = {0, 10, 10, 0};
  static float square_ys[] = {0, 0, 10, 10};
  rows.push_back({"InOrOutPolygon(4, NULL, ys, 5, 5)",
                  [] { return int64_t{InOrOutPolygon(4, nullptr, square_ys, 5, 5)}; }, 0});
  rows.push_back({"InOrOutPolygon(4, xs, NULL, 5, 5)",
                  [] { return int64_t{InOrOutPolygon(4, square_xs, nullptr, 5, 5)}; }, 0});
  for (const int count : kNoValues) {
    rows.push_back({"InOrOutPolygon(" + std::to_string(count) + ", xs, ys, 5, 5)",
                    [count] { return int64_t{InOrOutPolygon(count, square_xs, square_ys, 5, 5)}; },
                    0});
  }
  // The answer is -1, in thousandths, which keeps a missing lane apart from a radius of 0.
  rows.push_back({"QmGetLaneRadius(NULL, 100)",
                  [] { return Thousandths(QmGetLaneRadius(nullptr, 100)); }, -1000});
  return rows;
}

/// Before any start: no pose, no image, no status, no text.
std::vector<Refusal> OutsideARunRows() {
  // Pointers are turned into 0 or 1 inside the lambdas, since a row compares integers. Two answers
  // are not 0: DaxCalcHistoryDistance gives 1, and QmGetVehicleStatusBuffer gives a buffer even
  // before a start, whereas the image, feature point and optical flow pointers are null.
  return {
      {"DaxGetImuStatus()", [] { return int64_t{DaxGetImuStatus()}; }, 0},
      {"DaxCalcHistoryDistance()", [] { return int64_t{DaxCalcHistoryDistance()}; }, 1},
      {"DaxGetVehicleTrajectory()",
       [] {
         // There is no answer to compare, so the row checks only that the call returns.
         DaxGetVehicleTrajectory();
         return int64_t{0};
       },
       0},
      {"DaxVehicleTrajectoryRadius()", [] { return int64_t{DaxVehicleTrajectoryRadius()}; }, 0},
      {"DaxGetHistoryFrameIndex()", [] { return int64_t{DaxGetHistoryFrameIndex()}; }, 0},
      {"QmGetStatusCouners()", [] { return int64_t{QmGetStatusCouners()}; }, 0},
      {"QmGetVehicleStatusBuffer() != NULL",
       [] { return int64_t{QmGetVehicleStatusBuffer() != nullptr}; }, 1},
      {"QmGetKLTCurImagePtr() != NULL", [] { return int64_t{QmGetKLTCurImagePtr() != nullptr}; },
       0},
      {"QmGetKLTPreImagePtr() != NULL", [] { return int64_t{QmGetKLTPreImagePtr() != nullptr}; },
       0},
      {"QmGetKltImageFrameNumber()", [] { return int64_t{QmGetKltImageFrameNumber()}; }, 0},
      {"QmGetGoodFeaturePointPtr() != NULL",
       [] { return int64_t{QmGetGoodFeaturePointPtr() != nullptr}; }, 0},
      {"adGetOpticalFlowPrePtr() != NULL",
       [] { return int64_t{adGetOpticalFlowPrePtr() != nullptr}; }, 0},
      {"adGetOpticalFlowCurPtr() != NULL",
       [] { return int64_t{adGetOpticalFlowCurPtr() != nullptr}; }, 0},
  };
}

// The sizes that the header gives for the two pyramids.
constexpr size_t kEightBytePyramidBytes = 3'566'712;
// In bytes: adSetOpticalFlowBuffersCompress reads a pyramid of the size above and writes one of
// this size.
constexpr size_t kFourBytePyramidBytes = 2'186'312;

std::vector<Refusal> SettingAndBufferRows() {
  // Most of these entries return nothing, so their rows end in a fixed 0 and show that the call
  // came back. The last row, added after the list, looks at what was written.
  std::vector<Refusal> rows = {
      {"QmSetVehicleWidth(1.8f, NULL)",
       [] {
         QmSetVehicleWidth(1.8f, nullptr);
         return int64_t{0};
       },
       0},
      {"QmSetMainObjSegData(NULL)",
       [] {
         QmSetMainObjSegData(nullptr);
         return int64_t{0};
       },
       0},
      {"adSetOpticalFlowBuffers(NULL, NULL, -1)",
       [] {
         adSetOpticalFlowBuffers(nullptr, nullptr, -1);
         return int64_t{0};
       },
       0},
      // Statuses that are none, as a host in C may pass them.
      {"QmShowVeHilceStatus(6)",
       [] {
         // C++ does not turn an int into this enum by itself, so the cast is needed to pass a
         // number that names no status.
         QmShowVeHilceStatus(static_cast<QmDriveStatus>(6));
         return int64_t{0};
       },
       0},
      {"QmShowVeHilceStatus(-1)",
       [] {
         QmShowVeHilceStatus(static_cast<QmDriveStatus>(-1));
         return int64_t{0};
       },
       0},
      {"adSetOpticalFlowBuffersCompress(NULL, dst)",
       [] {
         // The destination has its full size, so the null source is the only thing wrong; the next
         // row does the same with a full source and a null destination.
         std::vector<uint8_t> dst(kFourBytePyramidBytes);
         adSetOpticalFlowBuffersCompress(nullptr, dst.data());
         return int64_t{0};
       },
       0},
      {"adSetOpticalFlowBuffersCompress(src, NULL)",
       [] {
         const std::vector<uint8_t> src(kEightBytePyramidBytes);
         adSetOpticalFlowBuffersCompress(src.data(), nullptr);
         return int64_t{0};
       },
       0},
  };
  // Buffers of exactly the stated sizes, so that a sanitizer sees any byte beyond them; the
  // image levels in front of the converted ones stay as they were.
  rows.push_back({"adSetOpticalFlowBuffersCompress(src, dst) of the stated sizes",
                  [] {
                    // Source bytes of 1 and destination bytes of 0xEE differ, so each destination
                    // byte tells whether it was written.
                    const std::vector<uint8_t> src(kEightBytePyramidBytes, 1);
                    std::vector<uint8_t> dst(kFourBytePyramidBytes, 0xEE);
                    adSetOpticalFlowBuffersCompress(src.data(), dst.data());
                    constexpr size_t kLeftAlone = 345'108;
                    const bool kept = std::all_of(dst.begin(), dst.begin() + kLeftAlone,
                                                  [](uint8_t byte) { return byte == 0xEE; });
                    // Gives 1 only if the first 345,108 bytes are still 0xEE and the very last
                    // byte has become 1. The first part shows that nothing was written too early,
                    // the second that the conversion reached the end of the buffer.
                    return int64_t{kept && dst.back() == 1};
                  },
                  1});
  return rows;
}

// Covers entries that hand out state through the caller's pointers, and qmfind, which follows a
// table of parents given by the caller.
std::vector<Refusal> StateRows() {
  std::vector<Refusal> rows;
  // The text is empty before a forward frame, and never longer than 2047 characters.
  constexpr int kLongestText = 2048;
  rows.push_back({"qmGetExtMsg(NULL, 32)", [] { return int64_t{qmGetExtMsg(nullptr, 32)}; }, 0});
  for (const int64_t size : BadCounts(kLongestText)) {
    rows.push_back({"qmGetExtMsg(text, " + std::to_string(size) + ")",
                    // The empty text: nothing written for no room, else its terminating zero.
                    [size] {
                      // The buffer keeps its 2048 characters whatever `size` claims. That is
                      // enough even for a larger size, because the empty text takes one byte, its
                      // terminating zero.
                      std::vector<char> text(kLongestText, '#');
                      const int length = qmGetExtMsg(text.data(), static_cast<int>(size));
                      // With a size of 0 or less the first '#' must survive; from 1 up it must
                      // have become the terminating zero. A wrong first character gives 99 instead
                      // of the length, and so fails against the expected 0.
                      const char expected_first = size < 1 ? '#' : '\0';
                      return int64_t{text[0] == expected_first ? length : 99};
                    },
                    0});
  }

  // Nothing is written, not even the other output.
  rows.push_back({"QmGetNextFrameMainObjPosition(NULL, &is_vehicle)",
                  [] {
                    // 7 is neither 0 nor 1, so a flag written by mistake would show. The row gives
                    // 1 if the value changed.
                    int is_vehicle = 7;
                    QmGetNextFrameMainObjPosition(nullptr, &is_vehicle);
                    return int64_t{is_vehicle != 7};
                  },
                  0});
  rows.push_back({"QmGetNextFrameMainObjPosition(&box, NULL)",
                  [] {
                    // Only x is looked at: it stands for the whole box, whose four members all
                    // start at 7.
                    _QM_RECT box = {7, 7, 7, 7};
                    QmGetNextFrameMainObjPosition(&box, nullptr);
                    return int64_t{box.x != 7};
                  },
                  0});

  rows.push_back({"qmfind(NULL, 0)", [] { return int64_t{qmfind(nullptr, 0)}; }, -1});
  rows.push_back({"qmfind(parent, -1)",
                  [] {
                    // A sound table, in which 2 leads to 1 and 1 leads to 0, its own parent. Only
                    // the label -1 is wrong.
                    int32_t parent[] = {0, 0, 1};
                    return int64_t{qmfind(parent, -1)};
                  },
                  -1});
  // A table that is no forest: a loop, and a parent beyond the label.
  rows.push_back({"qmfind({0, 2, 1}, 2)",
                  [] {
                    // Label 2 has parent 1 and label 1 has parent 2, so following the parents
                    // never meets a label that is its own parent. The search has to notice this
                    // and answer -1 instead of running on.
                    int32_t parent[] = {0, 2, 1};
                    return int64_t{qmfind(parent, 2)};
                  },
                  -1});
  rows.push_back({"qmfind({0, 1 << 30}, 1)",
                  [] {
                    // The parent of label 1 is 1,073,741,824. Following it would read far outside
                    // this table of two, so the value must be checked before it is used as an
                    // index.
                    int32_t parent[] = {0, 1 << 30};
                    return int64_t{qmfind(parent, 1)};
                  },
                  -1});
  return rows;
}

// These rows depend on their arguments alone, not on whether a channel has started.
TEST(ForwardHelpers, RefuseNullPointersAndCountsWithoutValues) {
  ExpectRefusals(SeriesRows());
  ExpectRefusals(SortRows());
  ExpectRefusals(TimeToCollisionRows());
  ExpectRefusals(GeometryRows());
}

// The answers expected from OutsideARunRows, and the empty text in StateRows, hold only while no
// channel has started, so no row added here may start one.
TEST(ForwardHelpers, AnswerBeforeAnyStartAndTakeWhatTheyCannotUse) {
  ExpectRefusals(OutsideARunRows());
  ExpectRefusals(SettingAndBufferRows());
  ExpectRefusals(StateRows());
}

}  // namespace
}  // namespace entries
