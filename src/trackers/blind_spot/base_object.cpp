/*
 * Turns an object's past boxes into a smoothed current box and a prediction for the next frame.
 * For each object and frame, AppendToHistory must run first, as FitBoxes reads the history and
 * VoteFreeSpace marks the entry just added. FitBoxes gathers the newest usable boxes and fits
 * centre and size over time as separate polynomials, with a degree that depends on how many boxes
 * there are. Frames without a usable box still fill a history entry but take no part in the fit.
 */
#include "src/trackers/blind_spot/base_object.h"

#include <algorithm>
#include <cmath>

#include "src/common/geometry_types.h"
#include "src/numeric/polynomial_fit.h"
#include "src/trackers/blind_spot/map_coordinates.h"

namespace qm::trackers {
namespace {

/// The least-squares polynomial x(y), lowest power first.
void f_CalculateCurveParameterLc(const _QM_FLOAT_POINT* points, int terms, int count,
                                 double* coefficients) {
  // FitPolynomial takes the count before the terms, the reverse of this wrapper. Both are int, so
  // swapping them would still compile.
  FitPolynomial(points, count, terms, coefficients);
}

constexpr int kLinear = 2;  // terms of a polynomial
constexpr int kQuadratic = 3;

// Time runs backwards along the samples.
constexpr double kNextFrame = 0.0;
// The newest usable box has time 1, the one before it time 2, and so on, so evaluating at 0 looks
// one step ahead.
constexpr double kLatestFrame = 1.0;

struct Size {
  int32_t width;
  int32_t height;
};

int32_t Round(double pixels) { return ToCoordinate(std::round(pixels)); }

/// An object's latest boxes, newest first.
struct RecentBoxes {
  static constexpr int kCapacity = 11;

  explicit RecentBoxes(const _QM_BASE_OBJ& object) {
    for (int i = object.nHistNum - 1; i >= 0 && count < kCapacity; --i) {
      // An entry without a box is all zero, so this test skips it, along with boxes that touch or
      // cross the left edge of the image.
      if (object.history[i].box.x > 0) boxes[count++] = object.history[i].box;
    }
  }

  std::array<_QM_RECT, kCapacity> boxes{};
  int count = 0;
};

/// A polynomial over time for each measure of a box.
class BoxTrend {
 public:
  BoxTrend(const RecentBoxes& recent, int terms)
      : latest_(recent.boxes[0]),
        centre_x_(Fit(recent, terms, [](_QM_RECT box) { return box.x + box.width / 2.0; })),
        centre_y_(Fit(recent, terms, [](_QM_RECT box) { return box.y + box.height / 2.0; })),
        width_(Fit(recent, terms, [](_QM_RECT box) { return box.width; })),
        height_(Fit(recent, terms, [](_QM_RECT box) { return box.height; })) {}

  /// A fit can overshoot, so sides further apart than `max_ratio` are pulled in.
  Size SizeAt(double time, int32_t max_ratio) const {
    Size size = {Side(width_, time, latest_.width), Side(height_, time, latest_.height)};
    // With a ratio of 3, 20 by 90 becomes 45 by 90, and 90 by 20 becomes 90 by 180. Either way the
    // height ends up about twice the width, so the second test cannot undo the first.
    if (size.height > max_ratio * size.width) size.width = size.height / 2;
    if (size.width > max_ratio * size.height) size.height = 2 * size.width;
    return size;
  }

  _QM_RECT BoxAt(double time, Size size) const {
    return {Round(At(centre_x_, time) - size.width / 2.0),
            Round(At(centre_y_, time) - size.height / 2.0), size.width, size.height};
  }

 private:
  using Polynomial = std::array<double, kQuadratic>;

  template <typename Measure>
  static Polynomial Fit(const RecentBoxes& recent, int terms, Measure measure) {
    std::array<_QM_FLOAT_POINT, RecentBoxes::kCapacity> samples;
    for (int i = 0; i < recent.count; ++i) {
      // Skipped frames leave no gap in time: samples are numbered by usable box, not by frame
      // index.
      samples[i] = {static_cast<float>(measure(recent.boxes[i])),
                    static_cast<float>(kLatestFrame + i)};
    }
    // Zeroed because a linear fit has only two terms: the third stays zero, and At can evaluate
    // three in both cases.
    Polynomial polynomial{};
    f_CalculateCurveParameterLc(samples.data(), terms, recent.count, polynomial.data());
    return polynomial;
  }

  static double At(const Polynomial& polynomial, double time) {
    return EvaluatePolynomial(polynomial.data(), kQuadratic, time);
  }

  static int32_t Side(const Polynomial& polynomial, double time, int32_t latest) {
    constexpr int32_t kCollapsedSide = 2;
    const int32_t side = Round(At(polynomial, time));
    // A fitted side of 2 pixels or less, even a negative one, gives way to the side of the newest
    // usable box.
    return side > kCollapsedSide ? side : latest;
  }

  _QM_RECT latest_;
  Polynomial centre_x_, centre_y_, width_, height_;
};

void FitQuadratic(const RecentBoxes& recent, _QM_BASE_OBJ& object) {
  constexpr int32_t kMaxSideRatio = 3;
  const BoxTrend trend(recent, kQuadratic);
  object.stBox = trend.BoxAt(kLatestFrame, trend.SizeAt(kLatestFrame, kMaxSideRatio));
  object.stPredBox = trend.BoxAt(kNextFrame, trend.SizeAt(kNextFrame, kMaxSideRatio));
}

// With two to five boxes only the prediction is fitted and `stBox` stays as it is. An unmatched
// object keeps the size of that box instead of a size from the trend.
void FitLinear(const RecentBoxes& recent, bool matched, _QM_BASE_OBJ& object) {
  constexpr int32_t kMaxSideRatio = 4;
  const BoxTrend trend(recent, kLinear);
  _QM_RECT& predicted = object.stPredBox;
  predicted = trend.BoxAt(kNextFrame, {predicted.width, predicted.height});
  const Size size = matched ? trend.SizeAt(kNextFrame, kMaxSideRatio)
                            : Size{object.stBox.width, object.stBox.height};
  predicted.width = size.width;
  predicted.height = size.height;
}

}  // namespace

_QM_RECT BoxOf(const _QM_ALGINPUTOBJECT& detection) {
  // Left 10 and right 19 cover ten pixels, hence the + 1.
  return {ToCoordinate(detection.fLeft), ToCoordinate(detection.fTop),
          ToCoordinate(detection.fRight - detection.fLeft + 1),
          ToCoordinate(detection.fBottom - detection.fTop + 1)};
}

// The y lies one row below the box's last row. A box that ends on the image's last row thus has
// its foot at kWorkingHeight, and AppendToHistory counts it as cut off.
_QM_POINT FootOf(const _QM_RECT& box) { return {box.x + box.width / 2, box.y + box.height}; }

void AppendToHistory(_QM_BASE_OBJ& object, bool matched) {
  constexpr int kDroppedWhenFull = 10;
  // A box cut off by the bottom of the image says nothing true about size or centre.
  const bool usable = matched && FootOf(object.stBox).y < kWorkingHeight;
  // `nHistNum` is below the capacity on entry, because a full history is shortened before this
  // function returns.
  object.history[object.nHistNum++] =
      usable ? ObjectSample{object.stBox, object.stPos, false} : ObjectSample{};
  if (object.nHistNum == _QM_BASE_OBJ::kHistoryCapacity) {
    // Entries 10 to 158 move to 0 to 148 and the count drops from 159 to 149. The ranges overlap,
    // which std::copy allows here as the target starts before the source.
    std::copy(object.history.begin() + kDroppedWhenFull, object.history.end(),
              object.history.begin());
    object.nHistNum -= kDroppedWhenFull;
  }
}

void FitBoxes(_QM_BASE_OBJ& object, bool matched) {
  constexpr int kSamplesForQuadratic = 6;
  const RecentBoxes recent(object);
  if (recent.count >= kSamplesForQuadratic) {
    FitQuadratic(recent, object);
  } else if (recent.count >= kLinear) {
    // Two boxes are the fewest that fix a line; with one or none the object is expected where it
    // is.
    FitLinear(recent, matched, object);
  } else {
    object.stPredBox = object.stBox;
  }
}

void VoteFreeSpace(_QM_BASE_OBJ& object, bool in_free_space) {
  constexpr int kVotes = 3;
  const auto end = object.history.begin() + object.nHistNum;
  // This is the entry that AppendToHistory has just written, so that call must come first.
  end[-1].in_free_space = in_free_space;
  const auto agrees = [&](const ObjectSample& s) { return s.in_free_space == in_free_space; };
  // With fewer than three entries, those present must agree, so the first frame's verdict counts
  // at once. After that, false, true, true changes nothing until another true follows.
  if (std::all_of(end - std::min(object.nHistNum, kVotes), end, agrees)) {
    object.bFreeSpace = in_free_space;
  }
}

}  // namespace qm::trackers
