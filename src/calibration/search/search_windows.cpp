#include "src/calibration/search/search_windows.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "platform/numeric_cast.h"
#include "src/calibration/search/ground_view.h"
#include "src/camera/surround_cameras.h"

namespace qm::calibration::auto360 {
namespace {

constexpr int kWindowInBoards = 3;
// Below this the installer has not measured where the side boards lie: they are amidships.
constexpr float kMinCornerToCentreMm = 10;

// Tuned on vehicles, and so not symmetric. Offsets are in squares from the board's top left.
struct WindowTuning {
  float left_window_end;
  float right_window_start;
  float right_window_top;
  int max_width, max_height;  // A larger window means that the board was measured wrongly.
};

constexpr camera::PerCamera<WindowTuning> kTuning = {{
    {7, -1, -5, 980, 620},  // left
    {8, -2, -2, 979, 619},  // front
    {9, -3, -3, 980, 620},  // right
    {8, -2, -2, 980, 620},  // rear
}};

struct TargetDistances {
  float left_mm, right_mm;
};

// From the board to the camera's targets.
TargetDistances DistancesFor(int camera, const _QmFisheyeCameraCalibration& site) {
  const float from_front = site.fCornerToCenterDistance < kMinCornerToCentreMm
                               ? site.fCarLen / 2
                               : site.fCornerToCenterDistance;
  const float front = from_front + site.fFrontDistance;
  const float rear =
      site.fCarLen - from_front + 3 * site.fCenterChessBoardWidth + site.fRearDistance;
  const float left = site.fCarWidth / 2 + site.fLeftDistance;
  const float right = site.fCarWidth / 2 + site.fRightDistance;
  const camera::PerCamera<TargetDistances> distances = {
      {{rear, front}, {left, right}, {front, rear}, {right, left}}};
  return distances[camera];
}

// Far beyond the view either way, and small enough to be multiplied and added.
int ToPixels(float value) { return SaturateCast<int16_t>(value); }

}  // namespace

BoardInView MeasureBoard(const Points& corners, int per_row) {
  const float square = RowSpacing(corners, per_row);
  const cv::Rect2f inner = cv::boundingRect(corners);
  return {square,
          {ToPixels(inner.x - square), ToPixels(inner.y - square),
           ToPixels(inner.width + 2 * square), ToPixels(inner.height + 2 * square)}};
}

std::array<cv::Rect, 2> PlaceSearchWindows(int camera, const BoardInView& board,
                                           const _QmFisheyeCameraCalibration& site) {
  const WindowTuning& tuning = kTuning[camera];
  const TargetDistances distances = DistancesFor(camera, site);
  const cv::Rect2f box = board.box;
  const auto beside = [&](float squares, float mm) {
    return box.x + (squares + mm / site.fCenterChessBoardWidth) * board.square;
  };
  const auto position = [](float x, float y) {
    return cv::Point(std::max(ToPixels(x), 0), std::max(ToPixels(y), 0));
  };
  const cv::Point left =
      position(beside(tuning.left_window_end, -distances.left_mm) - kWindowInBoards * box.width,
               box.y - box.height + board.square);
  cv::Point right = position(beside(tuning.right_window_start, distances.right_mm),
                             box.y + tuning.right_window_top * board.square);

  cv::Size size = board.box.size() * kWindowInBoards;
  if (size.width > tuning.max_width) size.width = kViewWidth / 4;
  if (size.height > tuning.max_height) size.height = kViewHeight / 4;
  right.x = std::min(right.x, kViewWidth - size.width);

  const cv::Rect view(0, 0, kViewWidth, kViewHeight);
  return {cv::Rect(left, size) & view, cv::Rect(right, size) & view};
}

}  // namespace qm::calibration::auto360
