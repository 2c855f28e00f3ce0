// The stages of the automatic search, each against the geometry of a rendered floor.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/core/core_c.h>

#include <algorithm>

#include <opencv2/core/affine.hpp>
#include <opencv2/imgproc.hpp>

#include "adas/corner_detect.h"
#include "platform/files.h"
#include "sim/surround/calibration_site.h"
#include "src/calibration/search/board_search.h"
#include "src/calibration/search/search_windows.h"
#include "src/calibration/search/target_search.h"
#include "src/calibration/search/template_finder.h"
#include "src/camera/surround_cameras.h"

namespace qm::calibration::auto360 {
namespace {

namespace scene = sim::surround;
using testing::ElementsAre;

// The front camera, with the bird view that its true pose gives.
class FrontCamera : public testing::Test {
 protected:
  // The floor is made anew at each call, so a test changes `site_` first and then calls this; a
  // view taken earlier keeps the old floor.
  [[nodiscard]] GroundView View() const { return View(site_.MakeFloor()); }
  [[nodiscard]] GroundView View(const scene::Floor& floor) const {
    // Only the first 720 rows are kept, which puts the lens centre given below, row 360, at
    // mid-height. `rowRange` copies nothing; the result shares and keeps alive the rendered
    // pixels.
    const cv::Mat frame = Render(floor, cameras_, scene::kFront).rowRange(0, 720);
    const cv::Affine3d to_camera(camera_.rotation, camera_.translation());
    // The view's ground origin is the site point (0, 4200), where the tests' board is centred. A
    // ground point is first shifted by 4200 and then taken into the camera, so the pose solved
    // from a centred board can be compared directly with `to_camera`.
    return {frame, Fisheye({{300, 0, 640, 0, 300, 360, 0, 0, 1}, {-0.02, 0.003, 0, 0}}),
            (to_camera * cv::Affine3d(cv::Vec3d(), cv::Vec3d(0, 4200, 0))).matrix, 18000};
  }

  // Bundles the bird view of `area` with the area's top left corner, so that a search can relate
  // what it finds in the window to the whole frame.
  static TargetWindow Window(const GroundView& view, const cv::Rect& area) {
    return {view, get_birdview_ground_roi(area, view), area.tl(), 800};
  }

  // Compares by index, so the search must return the corners in the order of `GroundPoints` and in
  // frame pixels, not window pixels. The assertion leaves only this helper; the calling test goes
  // on.
  void ExpectLeftTarget(const std::optional<Quad>& corners) const {
    ASSERT_TRUE(corners);
    for (int i = 0; i < 4; ++i) {
      const cv::Point2f exact = camera_.Project(site_.GroundPoints(scene::kFront)[i]);
      EXPECT_LT(cv::norm((*corners)[i] - exact), 0.5) << i;
    }
  }

  static inline const cv::Rect kLeftTargetArea{340, 240, 220, 250};
  scene::CalibrationSite site_;
  const scene::Cameras cameras_ = Misaligned(scene::MountCameras());
  // A reference into `cameras_`, which therefore has to be declared, and so initialised, before
  // it.
  const scene::Camera& camera_ = cameras_[scene::kFront];
};

TEST_F(FrontCamera, TheBoardComesRowByRowAndGivesThePose) {
  for (const cv::Size squares : {cv::Size(5, 4), cv::Size(6, 4), cv::Size(4, 5), cv::Size(5, 5)}) {
    SCOPED_TRACE(squares);
    site_.board_squares_along = squares.width;
    site_.board_squares_outward = squares.height;
    site_.targets = 0;
    const GroundView view = View();
    // The finder takes the count of squares but returns inner corners, one fewer each way: 5 by 4
    // squares give 4 by 3, or 12 corners.
    const Points corners = chess_finder_main_one(squares, view.image);
    const cv::Size pattern = squares - cv::Size(1, 1);
    ASSERT_EQ(corners.size(), pattern.area());
    for (int i = 0; i < pattern.area(); ++i) {
      const int row = i / pattern.width, column = i % pattern.width;
      // Inner corners lie 400 mm apart about (0, 4200). For 5 by 4 squares the columns run from
      // 400 * (1 - 2.5) = -600 to 600 and the rows from 4600 down to 3800, so the list starts at
      // the far left corner.
      const cv::Point2f exact = camera_.Project({400 * (column + 1 - squares.width / 2.0),
                                                 4200 - 400 * (row + 1 - squares.height / 2.0)});
      EXPECT_LT(cv::norm(corners[i] - exact), 0.5) << i;
    }
    // `value()` throws if no pose was found, which fails the test. Only the last column, the
    // translation, is compared, to within 10 mm; the rotation is not checked here.
    const cv::Matx44d pose = getTransFromCenterPattern(corners, pattern, 400, view.lens).value();
    EXPECT_LT(cv::norm(pose.col(3) - view.to_camera.col(3)), 10);
  }
  // One square across has no inner corners, a pattern of 0 by 3, and must give an empty list.
  EXPECT_TRUE(chess_finder_main_one({1, 4}, View().image).empty());
}

// From a low camera looking down steeply the board's far row lies in the top two sevenths of the
// frame: the board is still found whole there. A grid that lies wholly in those sevenths is not the
// board before the camera.
TEST_F(FrontCamera, TheBoardIsFoundWhereItsFarRowLiesHighInTheFrame) {
  const cv::Size squares(site_.board_squares_along, site_.board_squares_outward);
  const cv::Size pattern = squares - cv::Size(1, 1);
  Points exact;
  for (int i = 0; i < pattern.area(); ++i) {
    const int row = i / pattern.width, column = i % pattern.width;
    exact.push_back(camera_.Project(
        {400 * (column + 1 - squares.width / 2.0), 4200 - 400 * (row + 1 - squares.height / 2.0)}));
  }
  // `top` is an iterator into `exact`, so `exact` must not grow after this line.
  const auto [top, bottom] = std::minmax_element(
      exact.begin(), exact.end(), [](cv::Point2f a, cv::Point2f b) { return a.y < b.y; });
  site_.targets = 0;
  const cv::Mat frame = View().image;
  // The lower window begins 192 rows down; the board is 91 rows high.
  struct Lifted {
    float far_row;
    bool found;
  };
  // With 91 rows of board, a far row at 150 or 170 puts the near row at about 241 or 261, past the
  // start of the lower window at 192. A far row at 60 ends at about 151, wholly above it.
  for (const Lifted lifted : {Lifted{150, true}, Lifted{170, true}, Lifted{60, false}}) {
    SCOPED_TRACE(lifted.far_row);
    // The fraction is dropped so that whole rows are moved. The far row may land up to a pixel
    // below `far_row`, which does no harm because the same whole number is added back in the
    // comparison.
    const int rows = static_cast<int>(top->y - lifted.far_row);
    // The rows left free at the bottom take the shade of the frame's bottom left pixel, so that
    // the shift does not add a strong false edge there.
    cv::Mat image(frame.size(), frame.type(), cv::Scalar(frame.at<uint8_t>(frame.rows - 1, 0)));
    frame.rowRange(rows, frame.rows).copyTo(image.rowRange(0, frame.rows - rows));
    const Points corners = chess_finder_main_one(squares, image);
    if (!lifted.found) {
      EXPECT_TRUE(corners.empty());
      continue;
    }
    ASSERT_EQ(corners.size(), exact.size());
    for (size_t i = 0; i < exact.size(); ++i) {
      EXPECT_LT(cv::norm(corners[i] + cv::Point2f(0, rows) - exact[i]), 0.5) << i;
    }
  }
}

TEST_F(FrontCamera, ABoardListedByColumnsIsReordered) {
  for (const cv::Size pattern : {cv::Size(4, 3), cv::Size(4, 4)}) {
    Points by_rows, by_columns;
    const auto corner = [&](int row, int column) {
      return camera_.Project({400.0 * column - 600, 4800 - 400.0 * row});
    };
    for (int i = 0; i < pattern.area(); ++i) {
      by_rows.push_back(corner(i / pattern.width, i % pattern.width));
      // Inserting at the front reverses the list. For 4 by 3 it starts at row 2, column 3, goes on
      // to rows 1 and 0 of that column, and ends at row 0, column 0.
      by_columns.insert(by_columns.begin(), corner(i % pattern.height, i / pattern.height));
    }
    OrderRowByRow(by_columns, pattern);
    // Exact equality holds because both lists come from the same projections: reordering may move
    // points but not alter them.
    EXPECT_EQ(by_columns, by_rows) << pattern;
  }
}

TEST_F(FrontCamera, BothSearchesFindTheTarget) {
  const GroundView view = View();
  ExpectLeftTarget(autoCornerFinder_main_pnp(Window(view, kLeftTargetArea), 1.6f));
  ExpectLeftTarget(bev_template_finder(Window(view, kLeftTargetArea)));
}

TEST_F(FrontCamera, NeitherSearchInventsATarget) {
  const GroundView view = View();
  // Bare floor, half a target, a window smaller than a target, and no window at all.
  for (const cv::Rect area : {cv::Rect(900, 60, 220, 200), cv::Rect(250, 240, 220, 250),
                              cv::Rect(440, 330, 60, 60), cv::Rect()}) {
    // For the empty area, `Window` also makes a bird view of an empty rectangle, so that step has
    // to cope with it before either search runs.
    EXPECT_FALSE(autoCornerFinder_main_pnp(Window(view, area), 1.6f)) << area;
    EXPECT_FALSE(bev_template_finder(Window(view, area))) << area;
  }
}

// The checker test at a corner a pixel or a few from the frame's border: the frame, and the lens's
// centre with it, moved so that the target's outermost corner towards one border lies there. What
// the frame shows of the corner's quadrants tells a clean corner from one under an object.
TEST_F(FrontCamera, ACornerNearTheBorderIsJudgedByWhatTheFrameShows) {
  Quad exact;
  for (int i = 0; i < 4; ++i) exact[i] = camera_.Project(site_.GroundPoints(scene::kFront)[i]);
  enum Border { kLeftBorder, kRightBorder, kTopBorder, kBottomBorder };
  const struct {
    Border border;
    float from_border_px;
    bool hidden;
  } rows[] = {
      {kLeftBorder, 1, false},   {kLeftBorder, 2, false},   {kLeftBorder, 3, false},
      {kRightBorder, 1, false},  {kRightBorder, 2, false},  {kRightBorder, 4, false},
      {kTopBorder, 1, false},    {kTopBorder, 2, false},    {kTopBorder, 3, false},
      {kBottomBorder, 1, false}, {kBottomBorder, 2, false}, {kBottomBorder, 8, false},
      {kLeftBorder, 6, true},    {kTopBorder, 6, true},     {kBottomBorder, 6, true},
  };
  for (const auto& [border, from_border_px, hidden] : rows) {
    SCOPED_TRACE(testing::Message() << "border " << border << ", " << from_border_px
                                    << " px from it, hidden " << hidden);
    // The corner nearest that border, and how far the frame moves to bring it there.
    const bool by_x = border == kLeftBorder || border == kRightBorder;
    const bool far_side = border == kRightBorder || border == kBottomBorder;
    // The comparison turns round for the right and bottom borders, so that `min_element` gives the
    // largest coordinate there and the smallest for the left and top.
    const auto outermost = [&](cv::Point2f a, cv::Point2f b) {
      const float ka = by_x ? a.x : a.y, kb = by_x ? b.x : b.y;
      return far_side ? ka > kb : ka < kb;
    };
    const int corner =
        static_cast<int>(std::min_element(exact.begin(), exact.end(), outermost) - exact.begin());
    const float place = by_x ? exact[corner].x : exact[corner].y;
    const float extent = by_x ? 1279 : 719;
    // 1279 and 719 are the last column and row. A corner at x = 500 meant to lie 2 px from the
    // right border moves by 1279 - 2 - 500 = 777; for 3 px from the left border it moves by 3 -
    // 500 = -497.
    const float move = far_side ? extent - from_border_px - place : from_border_px - place;
    const cv::Point2f step = by_x ? cv::Point2f(move, 0) : cv::Point2f(0, move);

    scene::Floor floor = site_.MakeFloor();
    const cv::Point2d under = site_.GroundPoints(scene::kFront)[corner];
    // A patch of one even shade, 300 mm square and centred on the corner, covers part of all four
    // quadrants and so wipes out the checker there. It must be added before the floor is rendered.
    if (hidden) floor.marks.push_back({{under.x - 150, under.y - 150, 300, 300}, scene::Yuv{150}});
    GroundView view = View(floor);
    cv::Mat moved;
    cv::warpAffine(view.image, moved, cv::Matx23d(1, 0, step.x, 0, 1, step.y), view.image.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    view.image = moved;
    // The lens centre moves by the same step as the pixels, so each pixel still stands for the
    // same ray and `to_camera` remains valid. The corners have to be moved by that step too.
    view.lens.K(0, 2) += step.x;
    view.lens.K(1, 2) += step.y;
    Quad corners = exact;
    for (cv::Point2f& one : corners) one += step;
    const std::array<CornerEvidence, 4> evidence = MeasureCornerEvidence(corners, view);
    // Closer than about two pixels a quadrant lies wholly beyond the border, and the corner is
    // not judged; an object over it is told wherever it is.
    if (hidden) {
      EXPECT_TRUE(evidence[corner].judged);
    }
    // -1 means that no corner lacks the checker. The other three corners are tested along with
    // this one: none of them may be named in any row.
    EXPECT_EQ(CornerWithoutTheChecker(evidence), hidden ? corner : -1)
        << "corner " << corner << ": " << evidence[corner].contrast << " "
        << evidence[corner].purity;
  }
}

TEST(TargetCheck, TellsATargetFromItsNegativeEvenAtTheBorder) {
  const cv::Mat target = generateChessTemplate(45, 80, 20);
  // The true corners lie at 45 and 45 + 80 = 125 each way, given here out of order. The check
  // sorts them in place into top left, top right, bottom left, bottom right.
  const Quad shuffled = {{{125, 125}, {45, 45}, {45, 125}, {125, 45}}};
  Quad corners = shuffled;
  EXPECT_TRUE(checkChessCornersByTemplate(corners, target, 0.5f));
  EXPECT_THAT(corners, ElementsAre(shuffled[1], shuffled[3], shuffled[2], shuffled[0]));
  // The corners are already in order from the first call, so only the swapped dark and light can
  // cause the refusal.
  EXPECT_FALSE(checkChessCornersByTemplate(corners, 255 - target, 0.5f));

  Quad overhanging = {{{5, 5}, {165, 5}, {5, 165}, {165, 165}}}, collapsed{};
  EXPECT_FALSE(checkChessCornersByTemplate(overhanging, 255 - target, 0.5f));
  // All four points are (0, 0) and span no area; the check must answer false for them.
  EXPECT_FALSE(checkChessCornersByTemplate(collapsed, target, 0.5f));
}

TEST(TargetPicture, HasDarkCentreAndCornerCells) {
  // The side is 3 + 4 + 3 = 10 pixels. Row 0 crosses the two upper corner cells, columns 0 to 2
  // and 8 to 9; column 5 crosses the centre cell, rows 4 to 6. The cells are not quite even, and
  // these values pin down which pixels each one takes.
  const cv::Mat1b picture = generateChessTemplate(3, 4, 0);
  EXPECT_THAT(cv::Mat1b(picture.row(0)), ElementsAre(0, 0, 0, 255, 255, 255, 255, 255, 0, 0));
  EXPECT_THAT(cv::Mat1b(picture.col(5)), ElementsAre(255, 255, 255, 255, 0, 0, 0, 255, 255, 255));

  // The same layout with 9 + 16 + 9 = 34 pixels a side: 580 dark and 576 light, so neither shade
  // outweighs the other.
  cv::Mat1b cells(34, 34, 200);
  for (const cv::Rect dark : {cv::Rect(0, 0, 9, 9), cv::Rect(25, 0, 9, 9), cv::Rect(0, 25, 9, 9),
                              cv::Rect(25, 25, 9, 9), cv::Rect(9, 9, 16, 16)}) {
    cells(dark) = 30;
  }
  EXPECT_EQ(getThreshold(cells).dark, 30);
  EXPECT_EQ(getThreshold(cells).light, 200);
}

TEST(TargetTools, FindTheCornersOfAPlainTarget) {
  cv::Mat grey, colour;
  cv::copyMakeBorder(generateChessTemplate(45, 80, 20), grey, 60, 60, 60, 60, cv::BORDER_CONSTANT,
                     255);
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  const std::optional<Quad> corners = autoCornerFinder_main(colour);
  ASSERT_TRUE(corners);
  // Index 1 is the top right corner: the border of 60 plus 125 across and plus 45 down.
  EXPECT_LT(cv::norm((*corners)[1] - cv::Point2f(185, 105)), 4);
  EXPECT_TRUE(zq::platform::FileExists("colorShow-0.jpg"));

  // The detector is not told the size of the array, so it has to hold the most corners it may
  // report.
  _QM_POINT found[QM_MAX_DETECTED_CORNERS];
  int count = 0;
  // `cvIplImage` makes only a header over the pixels of `grey`, which must outlive it.
  IplImage image = cvIplImage(grey);
  ASSERT_EQ(QmCornerDetect(&image, found, &count), 0);
  // Four dark corner cells with four corners each make 16; the centre cell's corners coincide with
  // the inner ones. The white border is what makes the outer ones visible as corners.
  EXPECT_EQ(count, 16);
  EXPECT_TRUE(std::any_of(found, found + count, [](_QM_POINT p) {
    return std::abs(p.x - 185) <= 1 && std::abs(p.y - 105) <= 1;
  }));
  image = cvIplImage(colour);
  // An image of three channels is refused with -1.
  EXPECT_EQ(QmCornerDetect(&image, found, &count), -1);
}

TEST(SearchWindows, FollowTheMeasuredDistances) {
  _QmFisheyeCameraCalibration site = scene::CalibrationSite().Request();
  site.fCornerToCenterDistance = 2000;
  site.fFrontDistance = 400;
  site.fLeftDistance = 1200;
  const BoardInView board = {20, {590, 320, 100, 80}};
  // `site` is captured by reference, so the changes made to it further down take effect in later
  // calls.
  const auto windows = [&](int camera) { return PlaceSearchWindows(camera, board, site); };
  const auto at = [](int x, int y) { return cv::Rect(x, y, 300, 240); };
  EXPECT_THAT(windows(camera::kLeft), ElementsAre(at(130, 260), at(690, 220)));
  EXPECT_THAT(windows(camera::kFront), ElementsAre(at(330, 260), at(650, 280)));
  EXPECT_THAT(windows(camera::kRight), ElementsAre(at(350, 260), at(830, 260)));
  EXPECT_THAT(windows(camera::kRear), ElementsAre(at(350, 260), at(670, 280)));

  site.fCornerToCenterDistance = 0;  // Not measured: amidships.
  EXPECT_EQ(windows(camera::kLeft)[1], at(740, 220));
  site.fCornerToCenterDistance = 1e9f;
  // With an enormous distance the first window falls outside the frame and comes back empty, while
  // the second stops at the right edge, 1280 - 300 = 980, at full size.
  EXPECT_THAT(windows(camera::kLeft), ElementsAre(cv::Rect(), at(980, 220)));
  // The window starts 40 rows above the board: 320 gave 280, and 600 gives 560. Its 240 rows would
  // end at 800, so it is cut at row 720 to a height of 160.
  EXPECT_EQ(PlaceSearchWindows(camera::kRear, {20, {590, 600, 330, 80}}, site)[1],
            cv::Rect(670, 560, 320, 160));
}

}  // namespace
}  // namespace qm::calibration::auto360
