/*
 * Searches the cameras' frames one after another for the centre chessboard and then for the two
 * targets beside it. The board's corners give the pose for a bird view, the bird view gives one
 * window per target, and two finders are tried on each window. Corners that pass a check for the
 * checker pattern go into the findings as frame pixels. The cameras share one colour image and one
 * result picture, so they cannot be searched in parallel.
 */
#include "src/calibration/search/auto_calibration.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "src/calibration/search/board_search.h"
#include "src/calibration/search/progress.h"
#include "src/calibration/search/result_picture.h"
#include "src/calibration/search/search_images.h"
#include "src/calibration/search/search_windows.h"
#include "src/calibration/search/target_search.h"
#include "src/calibration/search/template_finder.h"
#include "src/common/print.h"

namespace qm::calibration::auto360 {
namespace {

// Three rows of inner corners give the size of a square.
constexpr int kMinBoardSquares = 4;
constexpr int kMaxBoardRows = 13;
// Together with the row limits this bounds the columns: 4 rows allow up to 34 columns, since 3 *
// 33 = 99, while 13 rows allow 9, since 12 * 8 = 96.
constexpr int kMaxInnerCorners = 100;

struct CameraTuning {
  float view_in_car_lengths;
  float zoom;  // makes a target's cells large enough for the chessboard finders
};

// Indexed by the camera's number, so the order of the entries must stay left, front, right, rear.
constexpr camera::PerCamera<CameraTuning> kTuning = {{
    {5, 2.4f},  // left
    {3, 1.6f},  // front
    {5, 2.4f},  // right
    {3, 1.6f},  // rear
}};

// OpenCV refuses degenerate windows and point sets by throwing. Then nothing was found there.
template <typename Search>
auto NoneOnError(Search search) -> decltype(search()) {
  // The search must return an optional, as the failure value is nullopt. Only OpenCV's exceptions
  // are turned into "not found"; others pass through to the caller.
  try {
    return search();
  } catch (const cv::Exception& error) {
    QM_PRINT("search failed: %s\n", error.what());
    return std::nullopt;
  }
}

// The corners, row by row, with as much around them as they are high.
cv::Rect Surroundings(const Quad& c, cv::Size frame) {
  // The quad lists its top corners first, so this is the mean height, with a negative sign. Top
  // corners at y 100 and 104 and bottom ones at 140 and 148 give (204 - 288) / 2 = -42, hence a
  // margin of 42 pixels on each side.
  const int margin = Truncated((c[0] + c[1] - c[2] - c[3]) / 2).y;
  const cv::Point grow(std::abs(margin), std::abs(margin));
  const cv::Rect box = cv::boundingRect(c);
  // Clipped, because a target near the edge would otherwise give a rectangle that reaches outside
  // the image it is cut from.
  return cv::Rect(box.tl() - grow, box.br() + grow) & cv::Rect({}, frame);
}

class CameraSearch {
 public:
  CameraSearch(int camera, const cv::Mat& frame, const _QmFisheyeCameraCalibration& site,
               ResultPicture& picture)
      : camera_(camera),
        frame_(frame),
        site_(site),
        picture_(picture),
        imgColor_(TheSearchImages().imgColor) {
    // Overwrites the shared image with this camera's frame, so marks drawn for the previous camera
    // do not carry over.
    cv::cvtColor(frame, imgColor_, cv::COLOR_GRAY2BGR);
  }

  CameraFindings Run(const Fisheye& lens) {
    QM_PRINT("Frame :0   camid :%d\n", camera_);
    const std::optional<Board> board = NoneOnError([&] { return FindBoard(lens); });
    if (!board) {
      findings_.centre_result = kNotFound;
      // With no board there are no target windows to show, so the two halves of the raw frame fill
      // the places of the left and right target.
      picture_.Show(camera_, 0, frame_.colRange(0, frame_.cols / 2));
      picture_.Show(camera_, 1, frame_.colRange(frame_.cols / 2, frame_.cols));
      return findings_;
    }
    const std::array<cv::Rect, 2> areas = PlaceSearchWindows(camera_, board->in_view, site_);
    QM_PRINT("111111,nDeltTime=%d\n", GetSystemProcTimeus());
    for (const int target : {0, 1}) {
      const TargetWindow window = CutWindow(*board, areas[target]);
      // Each target is searched on its own: when one search throws, the other target can still be
      // found.
      Record(target, NoneOnError([&] { return FindTarget(window, target); }), window);
    }
    QM_PRINT("33333333,nDeltTime=%d\n", GetSystemProcTimeus());
    QM_PRINT("for,nDeltTime=%d\n", GetSystemProcTimeus());
    return findings_;
  }

 private:
  struct Board {
    GroundView view;
    BoardInView in_view;
  };

  std::optional<Board> FindBoard(const Fisheye& lens) {
    const cv::Size squares(site_.centerBlackCols, site_.centerBlackRows);
    // Finders count inner corners, not squares: a board of 8 by 6 squares has 7 by 5 of them.
    const cv::Size pattern = squares - cv::Size(1, 1);
    const Points corners = chess_finder_main_one(squares, frame_);
    QM_PRINT("chess_finder_main_one,nDeltTime=%d\n", GetSystemProcTimeus());
    if (corners.empty()) return std::nullopt;
    const std::optional<cv::Matx44d> to_camera =
        getTransFromCenterPattern(corners, pattern, site_.fCenterChessBoardWidth, lens);
    QM_PRINT("getTransFromCenterPattern,nDeltTime=%d\n", GetSystemProcTimeus());
    if (!to_camera) return std::nullopt;
    MarkPoints(imgColor_, corners, 0);

    const GroundView view = {frame_, lens, *to_camera,
                             kTuning[camera_].view_in_car_lengths * site_.fCarLen};
    // The corners come row by row, so the pattern's width tells where each row ends when the board
    // is measured.
    const Points in_view = ToViewPixels(corners, view);
    QM_PRINT("0000000,nDeltTime=%d\n", GetSystemProcTimeus());
    return Board{view, MeasureBoard(in_view, pattern.width)};
  }

  // The board is painted over, or a part of it would pass for a target.
  [[nodiscard]] TargetWindow CutWindow(const Board& board, const cv::Rect& area) const {
    cv::Mat pixels = get_birdview_ground_roi(area, board.view);
    const cv::Rect covered = board.in_view.box & area;
    // The overlap is in bird view coordinates and has to be shifted to the window's own. For a
    // window at (400, 200) and a board box that starts at (380, 260), the overlap starts at (400,
    // 260), which is (0, 60) in the window.
    if (!covered.empty()) pixels(covered - area.tl()).setTo(255);
    return {board.view, pixels, area.tl(), site_.fCornerChessBoardWidth};
  }

  [[nodiscard]] std::optional<Quad> FindTarget(const TargetWindow& window, int target) const {
    std::optional<Quad> corners = autoCornerFinder_main_pnp(window, kTuning[camera_].zoom);
    QM_PRINT("======camid=%d,iHalf=%d,bigFishEyeCorners.size()=%d,nDeltTime=%d\n", camera_, target,
             corners ? 4 : 0, GetSystemProcTimeus());
    if (corners) return corners;
    // The template finder runs only when the first finder gives nothing, and works on the same
    // window without the zoom.
    corners = bev_template_finder(window);
    QM_PRINT("222222,nDeltTime=%d\n", GetSystemProcTimeus());
    return corners;
  }

  // Ends in one of three ways: not found, found but covered, or accepted. Only the last writes
  // points, so a refused target keeps its zeros.
  void Record(int target, const std::optional<Quad>& corners, const TargetWindow& window) {
    if (!corners) {
      QM_PRINT("if======camid=%d\n", camera_);
      findings_.target_result[target] = kNotFound;
      picture_.Show(camera_, target, window.pixels);
      return;
    }
    QM_PRINT("else ======camid=%d\n", camera_);
    // A target that an object lies over can still be found whole, by the corners of the object or
    // of what it leaves; those lie tens of millimetres off, and are told by the checker they lack.
    const std::array<CornerEvidence, 4> evidence = MeasureCornerEvidence(*corners, window.view);
    QM_PRINT("camid=%d,iHalf=%d: corners' contrast %f %f %f %f, purity %f %f %f %f\n", camera_,
             target, evidence[0].contrast, evidence[1].contrast, evidence[2].contrast,
             evidence[3].contrast, evidence[0].purity, evidence[1].purity, evidence[2].purity,
             evidence[3].purity);
    const int bare = CornerWithoutTheChecker(evidence);
    if (bare != -1) {
      QM_PRINT("camid=%d,iHalf=%d: corner %d shows no checker (contrast %f, purity %f)\n", camera_,
               target, bare, evidence[bare].contrast, evidence[bare].purity);
      findings_.target_result[target] = kNotFound;
      // Sets this case apart from a target that no finder saw, which has the same result code and
      // the same empty points.
      findings_.covered[target] = true;
      picture_.Show(camera_, target, window.pixels);
      return;
    }
    const auto& [top_left, top_right, bottom_left, bottom_right] = *corners;
    // The finders list the corners row by row, the findings go round the target, so the bottom two
    // change places.
    const Points clockwise = {top_left, top_right, bottom_right, bottom_left};
    // The left target fills slots 0 to 3, the right one 4 to 7.
    std::copy(clockwise.begin(), clockwise.end(), findings_.points.begin() + 4 * target);
    MarkPoints(imgColor_, clockwise, 4 * target);
    picture_.Show(camera_, target, imgColor_(Surroundings(*corners, frame_.size())));
  }

  const int camera_;
  const cv::Mat& frame_;
  const _QmFisheyeCameraCalibration& site_;
  ResultPicture& picture_;
  cv::Mat3b& imgColor_;
  // Starts out as found everywhere, which is why the search writes result codes only for failures.
  CameraFindings findings_;
};

}  // namespace

bool IsSearchable(const _QmFisheyeCameraCalibration& site) {
  // Widened to 64 bits so that the product of rows and columns below cannot overflow, however
  // large the configured column count is.
  const int64_t rows = site.centerBlackRows, cols = site.centerBlackCols;
  if (rows < kMinBoardSquares || rows > kMaxBoardRows || cols < kMinBoardSquares) {
    QM_PRINT(
        "centerBlackRows=%d,centerBlackCols=%d: the centre board needs 4 to 13 rows and at "
        "least 4 columns\n",
        site.centerBlackRows, site.centerBlackCols);
    return false;
  }
  if ((rows - 1) * (cols - 1) > kMaxInnerCorners) {
    QM_PRINT(
        "centerBlackRows=%d,centerBlackCols=%d: the centre board has more than 100 inner "
        "corners\n",
        site.centerBlackRows, site.centerBlackCols);
    return false;
  }
  // Written as a negated comparison so that NaN is refused as well as zero and negative sizes.
  if (!(site.fCornerChessBoardWidth > 0 && site.fCenterChessBoardWidth > 0)) {
    QM_PRINT("cornerBlackSize=%f,centerBlackSize=%f: a square must be larger than 0\n",
             site.fCornerChessBoardWidth, site.fCenterChessBoardWidth);
    return false;
  }
  return true;
}

camera::PerCamera<CameraFindings> qmAuto360Calibration(
    const camera::PerCamera<cv::Mat>& frames, const camera::PerCamera<camera::FisheyeLens>& lenses,
    const _QmFisheyeCameraCalibration& site, uint8_t* picture) {
  ResultPicture result_picture;
  camera::PerCamera<CameraFindings> findings;
  for (int i = 0; i < camera::kCameraCount; ++i) {
    // A camera that finds nothing does not stop the loop; the others are still searched and
    // reported.
    findings[i] = CameraSearch(i, frames[i], site, result_picture).Run(Fisheye(lenses[i]));
  }
  // Converted only after the loop, when every camera has added its parts.
  if (picture != nullptr) result_picture.ToNv12(picture);
  return findings;
}

}  // namespace qm::calibration::auto360
