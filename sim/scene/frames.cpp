/*
 * Draws scenes into NV12 frames and makes and reads the portraits for registering drivers.
 * DrawFrame picks a flat picture, the road or another view, draws it back to front through a
 * Canvas, so that later shapes cover earlier ones, and tags the frame at the end. The road is
 * drawn from the same ForwardView that the scripted networks ask, and the driver from the same
 * face model, which keeps pictures and answers in step. Portrait and ReadPortrait are a pair that
 * shares the shade constants.
 */
#include "sim/scene/frames.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/networks.h"
#include "sim/scene/face.h"
#include "sim/scene/forward_view.h"

namespace sim {
namespace {

struct Colour {
  // The default of 128 in both chroma values is neutral, so a colour given by y alone is a grey.
  int y, u = 128, v = 128;

  Colour Lighter(int by) const { return {y + by, u, v}; }
};

constexpr Colour kSky{180, 160, 108}, kGrass{110, 104, 112}, kAsphalt{80}, kWall{105};
constexpr Colour kWhite{235}, kYellow{200, 40, 150}, kBlack{25}, kRed{90, 100, 220};
constexpr Colour kSkin{185, 112, 150}, kCloth{70, 160, 112}, kSand{150, 95, 150};

// Coarse enough to survive the cover checks' scaling by eight and their median filter.
constexpr int kTextureRows = 48;

constexpr int kPortraitBackground = 40;
// Identity n has shade 130 + 9n, so 3 is 157 and 13 is 247, near the top of the 8-bit range. A
// step of 9 lets a shade drift by 4 levels and still round to the right identity.
constexpr int kFirstPortraitShade = 130;
constexpr int kPortraitShadeStep = 9;

/// Draws into both planes of an NV12 frame.
class Canvas {
 public:
  // Both planes are views of the frame's own memory, so drawing writes straight into it. The
  // chroma must follow the luma directly and rows must have no padding: at 1280 x 720 it starts
  // 921600 bytes in.
  explicit Canvas(_HD_VIDEO_FRAME& frame)
      : luma_(kFrameHeight, kFrameWidth, CV_8UC1, frame.vir_addr),
        chroma_(kFrameHeight / 2, kFrameWidth / 2, CV_8UC2, frame.vir_addr + luma_.total()) {}

  void Fill(const Box& box, Colour colour) {
    // OpenCV throws for an area that reaches outside the image, so the box is clipped first.
    const Box inside = box.ClippedTo({0, 0, kFrameWidth, kFrameHeight});
    if (inside.empty()) return;
    const cv::Rect area(Pixel({inside.left, inside.top}), Pixel({inside.right, inside.bottom}));
    // A box can have a size and still round to no pixels, such as one from 10.1 to 10.4.
    if (area.empty()) return;
    luma_(area).setTo(colour.y);
    // Chroma has half the resolution, and odd edges round down: pixels 10 to 11 change the luma
    // but no chroma.
    chroma_(cv::Rect(area.tl() / 2, area.br() / 2)).setTo(cv::Scalar(colour.u, colour.v));
  }

  void Oval(const Box& box, Colour colour, int thickness = cv::FILLED) {
    const cv::Point centre = Pixel(box.centre());
    const cv::Size axes(Pixel({box.width() / 2, box.height() / 2}));
    cv::ellipse(luma_, centre, axes, 0, 0, 360, colour.y, thickness);
    // An outline is halved for the smaller plane, but a negative thickness means filled and must
    // pass unchanged.
    cv::ellipse(chroma_, centre / 2, axes / 2, 0, 0, 360, cv::Scalar(colour.u, colour.v),
                thickness > 0 ? thickness / 2 : thickness);
  }

  void Line(Point from, Point to, Colour colour, int thickness) {
    cv::line(luma_, Pixel(from), Pixel(to), colour.y, thickness);
    // At least 1, as OpenCV refuses a line of thickness 0.
    cv::line(chroma_, Pixel(from) / 2, Pixel(to) / 2, cv::Scalar(colour.u, colour.v),
             std::max(1, thickness / 2));
  }

  void Bands(double top, double bottom, Colour colour, int contrast) {
    // Bands are counted from the top of the frame, not from `top`, so the pattern stays put
    // wherever the area begins. With a border at row 360, band 7 (336 to 384) is split there, and
    // bands outside the area clip to nothing, which Fill skips.
    for (int band = 0; band * kTextureRows < kFrameHeight; ++band) {
      const Box rows{0, 1.0 * band * kTextureRows, kFrameWidth, (band + 1.0) * kTextureRows};
      Fill(rows.ClippedTo({0, top, kFrameWidth, bottom}), colour.Lighter(band % 2 * contrast));
    }
  }

 private:
  static cv::Point Pixel(Point point) { return {cvRound(point.x), cvRound(point.y)}; }

  cv::Mat luma_, chroma_;
};

/// A box given in shares of another's sides.
Box Within(const Box& box, const Box& shares) {
  // Shares below 0 or above 1 reach outside the box: -0.4 to 1.4 is 1.8 times its width, which
  // DrawDriver uses for the shoulders.
  return {box.left + shares.left * box.width(), box.top + shares.top * box.height(),
          box.left + shares.right * box.width(), box.top + shares.bottom * box.height()};
}

void DrawThing(Canvas& canvas, Kind kind, const Box& box) {
  switch (kind) {
    case Kind::kPerson:
    case Kind::kCyclist:
      canvas.Oval(Within(box, {0.25, 0, 0.75, 0.18}), kSkin);
      canvas.Fill(Within(box, {0, 0.18, 1, 0.58}), kRed);
      canvas.Fill(Within(box, {0.15, 0.58, 0.45, 1}), kCloth);
      canvas.Fill(Within(box, {0.55, 0.58, 0.85, 1}), kCloth);
      break;
    case Kind::kSign:
      canvas.Oval(box, kRed);
      canvas.Oval(Within(box, {0.15, 0.15, 0.85, 0.85}), kWhite);
      break;
    case Kind::kHead:
    case Kind::kLoad:
      canvas.Oval(box, kind == Kind::kHead ? kSkin : kSand);
      break;
    default:
      // The body ends at 0.85 of the height, so that the road shows between the two wheels drawn
      // below it.
      canvas.Fill(Within(box, {0, 0, 1, 0.85}), kCloth.Lighter(40));
      canvas.Fill(Within(box, {0.12, 0.08, 0.88, 0.4}), kBlack);
      for (const double left : {0.04, 0.78}) {
        canvas.Fill(Within(box, {left, 0.5, left + 0.18, 0.62}), kRed);
        canvas.Fill(Within(box, {left, 0.85, left + 0.18, 1}), kBlack);
      }
  }
}

void DrawRoadRows(Canvas& canvas, const ForwardView& view, int top) {
  constexpr double kRoadHalfWidthM = 7;
  // Each call covers two rows, and the distance is taken at the line between them.
  const std::optional<double> ahead_m = view.AheadAtRow(top + 1);
  if (!ahead_m) return;
  const auto paint = [&](double x_m, double width_m, Colour colour) {
    canvas.Fill({view.Project(x_m - width_m / 2, *ahead_m).x, 1.0 * top,
                 view.Project(x_m + width_m / 2, *ahead_m).x, top + 2.0},
                colour);
  };
  // Asphalt first, then stripes, then the crosswalk, since each is painted over the one before.
  paint(0, 2 * kRoadHalfWidthM, kAsphalt.Lighter(top / kTextureRows % 2 * 8));
  for (const Stripe& stripe : view.StripesAt(*ahead_m)) {
    const Colour colour = stripe.line == nullptr ? kBlack : stripe.line->yellow ? kYellow : kWhite;
    paint(stripe.x_m, stripe.width_m, colour);
  }
  if (view.IsCrosswalk(*ahead_m)) {
    // Eleven bars, half a metre wide and a metre apart, reach 5.25 m to either side and so stay
    // within kCrosswalkHalfWidthM.
    for (int stripe = -5; stripe <= 5; ++stripe) paint(stripe, 0.5, kWhite);
  }
}

void DrawForward(Canvas& canvas, const Scene& scene, double t_s) {
  const ForwardView view(scene, t_s);
  canvas.Bands(0, scene.rig.vanishing.y, kSky, 8);
  canvas.Bands(scene.rig.vanishing.y, kFrameHeight, kGrass, 8);
  // Steps of two rows match the chroma plane, which has one row for every two of luma.
  for (int top = 0; top < kFrameHeight; top += 2) DrawRoadRows(canvas, view, top);
  // The farthest come first, so nearer road users are drawn over them.
  for (const Sighting& sighting : view.Sightings()) {
    const Kind kind = sighting.user->kind;
    // Relies on the order of Kind: whatever lies from kCar to kVan gets a plain body, over which
    // the detailed rear is then drawn.
    if (kind >= Kind::kCar && kind <= Kind::kVan) {
      canvas.Fill(Within(sighting.body, {0, 0, 1, 0.8}), kCloth);
    }
    DrawThing(canvas, kind, sighting.tail);
  }
}

void DrawDriver(Canvas& canvas, const Driver& driver, double t_s) {
  const Face face = FaceOf(driver, t_s);
  const Box belt = BeltBox(face);
  // The cloth and belt go before the skin, so the head covers them where they meet.
  canvas.Oval(Within(face.box, {-0.4, 0.95, 1.4, 2.8}), kCloth);
  if (driver.belt.On(t_s))
    canvas.Line({belt.right, belt.top}, {belt.left, belt.bottom}, kBlack, 30);
  canvas.Oval(Within(face.box, {0.06, -0.08, 0.94, 0.95}), kSkin);

  const Landmarks points = LandmarksOf(face);
  // Runs of landmark numbers, each joined point to point. A closed run also gets a line from its
  // last point to its first: 36 to 41 takes five lines and a sixth back to 36. Landmarks 0 to 16
  // are not drawn, as the skin oval gives the outline.
  const struct {
    int first, last;
    bool closed;
  } strokes[] = {{17, 21, false}, {22, 26, false}, {27, 30, false}, {31, 35, false},
                 {36, 41, true},  {42, 47, true},  {48, 59, true},  {60, 67, true}};
  for (const auto& [first, last, closed] : strokes) {
    for (int i = first; i < last; ++i) canvas.Line(points[i], points[i + 1], kBlack, 3);
    if (closed) canvas.Line(points[last], points[first], kBlack, 3);
  }
  // Glasses and mask come after the strokes because they have to cover the eyes and the mouth.
  if (driver.dark_glasses.On(t_s)) canvas.Fill(Within(face.box, {0.15, 0.22, 0.85, 0.4}), kBlack);
  if (driver.mask.On(t_s)) canvas.Fill(Within(face.box, {0.2, 0.52, 0.8, 0.85}), kSky);
  if (driver.phone.On(t_s)) canvas.Fill(PhoneBox(face), kBlack);
  if (driver.cigarette.On(t_s)) canvas.Fill(Within(CigaretteBox(face), {0, 0.35, 1, 0.65}), kWhite);
}

void DrawCabin(Canvas& canvas, const Cabin& cabin, double t_s) {
  canvas.Oval(kCabinWheel, kBlack, 24);
  // The wheel is already drawn, so an empty cabin still shows it.
  if (!cabin.occupied.On(t_s)) return;
  canvas.Fill(kCabinBody, kCloth);
  canvas.Oval(kCabinHead, kSkin);
  const Point shoulder{kCabinBody.left, kCabinBody.top + 40};
  if (cabin.hands_on_wheel.On(t_s)) canvas.Line(shoulder, kCabinWheel.centre(), kSkin, 36);
  if (cabin.belt.On(t_s)) canvas.Line(shoulder, {kCabinBody.right, kCabinBody.bottom}, kBlack, 24);
  if (cabin.phone.On(t_s)) canvas.Fill(kCabinPhone, kBlack);
}

void DrawOtherView(Canvas& canvas, const Scene& scene, Camera camera, double t_s) {
  canvas.Bands(0, kFrameHeight, kWall, 24);
  if (camera == Camera::kDriver && scene.driver.present.On(t_s))
    DrawDriver(canvas, scene.driver, t_s);
  if (camera == Camera::kCabin) DrawCabin(canvas, scene.cabin, t_s);
  if (camera == Camera::kLoad) {
    canvas.Line(scene.load.gauge_start, scene.load.gauge_end,
                scene.load.tank_empty.On(t_s) ? kBlack : kSky, 30);
  }
  // Figures come last and lie over the rest of the view; only those of this camera that are
  // present now are drawn.
  for (const Figure& figure : scene.figures) {
    if (figure.camera == camera && IsPresent(figure, t_s)) {
      DrawThing(canvas, figure.kind, BoxOf(figure, t_s));
    }
  }
}

}  // namespace

void DrawFrame(const Scene& scene, Camera camera, double t_s, _HD_VIDEO_FRAME& frame) {
  // Checked before the Canvas is made, because it lays its planes out for this size without
  // looking at the frame's.
  if (frame.width != kFrameWidth || frame.height != kFrameHeight) {
    throw std::invalid_argument("scenes are drawn at 1280 x 720");
  }
  Canvas canvas(frame);
  if (scene.IsCovered(camera, t_s)) {
    // A covered camera gets one even colour without the bands of the other views.
    canvas.Fill({0, 0, kFrameWidth, kFrameHeight}, kAsphalt);
  } else if (camera == Camera::kForward) {
    DrawForward(canvas, scene, t_s);
  } else {
    DrawOtherView(canvas, scene, camera, t_s);
  }
  TagFrame(camera, t_s, frame);
}

void TagFrame(Camera camera, double t_s, const _HD_VIDEO_FRAME& frame) {
  // The tag is attached to the buffer's physical address and not to the pixels, so a frame can be
  // given a new camera and time without being redrawn.
  zq::platform::TagBuffer(frame.phy_addr[0], {{static_cast<int32_t>(camera), t_s}});
}

std::vector<uint8_t> Portrait(int identity, int face_px) {
  cv::Mat picture(512, 768, CV_8UC1, cv::Scalar(kPortraitBackground));
  if (identity > 0) {
    const cv::Point centre(picture.cols / 2, picture.rows / 2);
    cv::circle(picture, centre, face_px / 2, kFirstPortraitShade + kPortraitShadeStep * identity,
               cv::FILLED);
    // Offsets are for a face 100 pixels wide: at 300, -18 becomes -54. The marks must stay clear
    // of the face's centre, where ReadPortrait samples the shade.
    for (const cv::Point offset : {cv::Point(-18, -14), cv::Point(18, -14), cv::Point(0, 24)}) {
      cv::circle(picture, centre + offset * face_px / 100, face_px / 20, kPortraitBackground,
                 cv::FILLED);
    }
  }
  std::vector<uint8_t> jpeg;
  cv::imencode(".jpg", picture, jpeg);
  return jpeg;
}

std::optional<PortraitFace> ReadPortrait(const uint8_t* luma, int width, int height) {
  // Mat takes a non-const pointer, but the picture is only read here. Rows are taken to follow
  // each other without padding.
  const cv::Mat picture(height, width, CV_8UC1, const_cast<uint8_t*>(luma));
  constexpr int kFaceThreshold = (kPortraitBackground + kFirstPortraitShade) / 2;
  // The threshold of 85 lies midway between the background and the lightest-numbered shade, 130.
  // The dark marks are inside the circle and do not change its bounds; with nobody in the picture
  // the rectangle is empty.
  const cv::Rect face = cv::boundingRect(picture > kFaceThreshold);
  if (face.empty()) return {};
  const double shade = picture.at<uint8_t>((face.tl() + face.br()) / 2);
  const Box box{1.0 * face.x, 1.0 * face.y, 1.0 * face.br().x, 1.0 * face.br().y};
  // A shade of 160 gives 30 / 9 = 3.33, which is identity 3.
  return PortraitFace{box, cvRound((shade - kFirstPortraitShade) / kPortraitShadeStep)};
}

}  // namespace sim
