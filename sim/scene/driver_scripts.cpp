// The driver camera's networks.

#include <cmath>

#include "sim/scene/face.h"
#include "sim/scene/frames.h"
#include "sim/scene/script.h"
#include "sim/scene/scripted_networks.h"

namespace sim {
namespace {

constexpr DetectorShape kFaceShape{192, 128, 3, 1, 1};
// Both landmark networks draw their heat maps at a quarter of their input's size.
constexpr int kPixelsPerHeatCell = 4;
constexpr int kFaceImagePx = 256;
constexpr int kEyeStripWidthPx = 128;
constexpr int kEyeStripHeightPx = 64;
constexpr double kFaceSigma = 1.5;  // heat cells
constexpr double kEyeSigma = 1;
constexpr double kLikely = 0.95;

/// Whose portrait this thread's face detector saw last.
thread_local int t_portrait_identity = 0;

bool ShowsDriver(const Shot& shot) {
  return shot.Shows(Camera::kDriver) && shot.scene.driver.present.On(shot.t_s());
}

Face FaceIn(const Shot& shot) { return FaceOf(shot.scene.driver, shot.t_s()); }

/// A heat map's cell coordinates, counted from the first cell's centre, of a point of its input.
Point ToHeatCell(Point input_px) {
  return {input_px.x / kPixelsPerHeatCell - 0.5, input_px.y / kPixelsPerHeatCell - 0.5};
}

void AnswerFace(const Shot& shot, std::vector<Layer>& layers) {
  std::vector<Detection> faces;
  if (shot.is_portrait) {
    const auto face = ReadPortrait(shot.input.nv12, shot.input.width, shot.input.height);
    if (face) faces.push_back({0, face->box});
    t_portrait_identity = face ? face->identity : 0;
  } else if (ShowsDriver(shot)) {
    faces = Detect(shot, {{0, FaceIn(shot).box}});
  }
  EncodeDetections(kFaceShape, faces, layers.data());
}

void AnswerLandmarks(const Shot& shot, std::vector<Layer>& layers) {
  for (Layer& layer : layers) FillLayer(layer, 0);
  if (!shot.is_portrait && !ShowsDriver(shot)) return;

  // A portrait's face looks straight ahead, and the crop is taken around it.
  const Face cropped_portrait{{12, 0, 244, 232}};
  const Landmarks points = LandmarksOf(shot.is_portrait ? cropped_portrait : FaceIn(shot));
  for (int i = 0; i < kLandmarks; ++i) {
    AddHeat(layers[0], i, ToHeatCell(shot.ToInput(points[i])), kFaceSigma);
  }
  const Driver& driver = shot.scene.driver;
  SetValue(layers[1], !shot.is_portrait && driver.dark_glasses.On(shot.t_s()) ? 1 : 0, 0, 0,
           kLikely);
  SetValue(layers[2], !shot.is_portrait && driver.mask.On(shot.t_s()) ? 0 : 1, 0, 0, kLikely);
}

/// The strip is cut so that the eyes' centres always lie at the same two places.
void AnswerEyes(const Shot& shot, std::vector<Layer>& layers) {
  constexpr double kEyeWidthPx = 30;
  constexpr double kRow = 31;
  // Landmarks are read as whole pixels; a quarter keeps rounding from choosing the neighbour.
  constexpr double kInsidePixel = 0.25;

  FillLayer(layers[0], 0);
  if (!ShowsDriver(shot)) return;
  const Face face = FaceIn(shot);
  const double gap = std::round(Foreshortened(face.eye_opening, face) * kEyeWidthPx);
  const double upper = -std::floor(gap / 2);
  const Point outline[] = {{-15, 0}, {-5, upper},      {5, upper},
                           {15, 0},  {5, upper + gap}, {-5, upper + gap}};
  int channel = 0;
  for (const double centre : {31, 95}) {
    for (const Point point : outline) {
      const Point at{centre + point.x + kInsidePixel, kRow + point.y + kInsidePixel};
      AddHeat(layers[0], channel++, ToHeatCell(at), kEyeSigma);
    }
  }
}

void AnswerFeature(const Shot& shot, std::vector<Layer>& layers) {
  const int identity =
      shot.is_portrait ? t_portrait_identity
                       : static_cast<int>(std::lround(shot.scene.driver.identity.At(shot.t_s())));
  int channel = 0;
  for (const float value : FeatureOf(identity)) SetValue(layers[0], channel++, 0, 0, value);
}

/// Finds a thing that the driver holds while `held` is on.
auto LookForHeld(Curve Driver::*held, Box (*box_of)(const Face&)) {
  return [=](const Shot& shot) -> std::vector<Visible> {
    if (!ShowsDriver(shot) || !(shot.scene.driver.*held).On(shot.t_s())) return {};
    return {{0, box_of(FaceIn(shot))}};
  };
}

/// The first class is a chest without a belt, the second one with.
std::vector<Visible> LookForBelt(const Shot& shot) {
  if (!ShowsDriver(shot)) return {};
  return {{shot.scene.driver.belt.On(shot.t_s()) ? 1 : 0, BeltBox(FaceIn(shot))}};
}

}  // namespace

std::vector<Script> DriverScripts() {
  return {
      {"dsm_face_detect", DetectorLayers(kFaceShape), AnswerFace},
      {"dsm_face_landmarks_detect",
       {{"heatmaps",
         kLandmarks,
         kFaceImagePx / kPixelsPerHeatCell,
         kFaceImagePx / kPixelsPerHeatCell,
         kProbabilityScale,
         {}},
        {"eyes_masked", 2, 1, 1, kProbabilityScale, {}},
        {"mouth_masked", 2, 1, 1, kProbabilityScale, {}}},
       AnswerLandmarks},
      {"dsm_eye_landmarks_detect",
       {{"heatmaps",
         12,
         kEyeStripHeightPx / kPixelsPerHeatCell,
         kEyeStripWidthPx / kPixelsPerHeatCell,
         kProbabilityScale,
         {}}},
       AnswerEyes},
      {"dsm_face_verification_detect", {{"feature", 512, 1, 1, kValueScale, {}}}, AnswerFeature},
      Detector("dsm_smoke_detect", {384, 256, 3, 1, 1},
               LookForHeld(&Driver::cigarette, CigaretteBox)),
      Detector("dsm_call_detect", {384, 256, 3, 1, 1}, LookForHeld(&Driver::phone, PhoneBox)),
      Detector("dsm_belt_detect", {96, 64, 3, 1, 2}, LookForBelt),
      Detector("belt_detect_ex", {384, 256, 4, 1, 2}, LookForBelt),
  };
}

}  // namespace sim
