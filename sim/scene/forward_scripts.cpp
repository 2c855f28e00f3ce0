// The forward camera's networks.

#include <algorithm>
#include <cmath>
#include <map>

#include "sim/scene/forward_view.h"
#include "sim/scene/script.h"

namespace sim {
namespace {

constexpr DetectorShape kShape{1024, 512, 3, 5, 13, 9};
// The planes are a quarter of the network's input on each side, so cell 10 starts at input pixel
// 40. ForwardScripts sizes the layer by this number, and CellAfter, FrameRow and Paint convert by
// it.
constexpr int kInputPixelsPerCell = 4;
constexpr double kLinesEndAtM = 60;
// Keeps a distant line from vanishing between cells: with a middle at 10.3 the range runs from
// ceil(9.3) to ceil(11.3), which is cells 10 and 11.
constexpr int kMinLineCells = 2;

// The values are plane indices in the layer, so the order matters, and kPlanes must stay last
// because it gives the count.
enum Plane { kCurb, kMarking, kFreeSpace, kZebra, kSpare, kYellow, kPlanes };

struct Classes {
  int body;
  int tail;  // 0 for none
};

// Kinds missing here, such as kHead, are skipped by AnswerForward: they are not detected and wipe
// no lines.
const std::map<Kind, Classes> kClasses = {
    {Kind::kPerson, {0, 0}}, {Kind::kCar, {1, 10}}, {Kind::kBus, {2, 12}},
    {Kind::kTruck, {3, 9}},  {Kind::kVan, {4, 11}}, {Kind::kCyclist, {6, 0}},
    {Kind::kSign, {8, 0}},
};

/// Paints the segmentation planes row by row. A cell shows the scene at its top-left corner, as
/// labels do that were shrunk to the planes' size by nearest neighbour.
class PlanePainter {
 public:
  PlanePainter(const Shot& shot, const ForwardView& view, Layer& planes)
      : shot_(shot), view_(view), planes_(planes) {}

  void PaintRow(int row) {
    const std::optional<double> ahead_m = view_.AheadAtRow(FrameRow(row));
    // The camera is level, so one distance serves the whole row. Rows at or above the horizon and
    // rows beyond 60 m stay clear.
    if (!ahead_m || *ahead_m > kLinesEndAtM) return;
    // A seam or a tar line is taken for a marking, as the network takes one.
    for (const Stripe& stripe : view_.StripesAt(*ahead_m)) {
      const LaneLine* line = stripe.line;
      const bool curb = line != nullptr && line->style == LaneLine::Style::kCurb;
      Paint(curb ? kCurb : kMarking, row, *ahead_m, stripe.x_m, stripe.width_m);
      // Yellow comes on top of the first plane: a yellow line is set in both kMarking and kYellow,
      // a yellow curb in kCurb and kYellow.
      if (line != nullptr && line->yellow) {
        Paint(kYellow, row, *ahead_m, stripe.x_m, stripe.width_m);
      }
    }
    if (view_.IsCrosswalk(*ahead_m)) Paint(kZebra, row, *ahead_m, 0, 2 * kCrosswalkHalfWidthM);
  }

  /// Wipes the lines that a road user hides.
  void Hide(const Box& body) {
    // Clipping here is what keeps the rows inside the planes, since Set limits only the columns. A
    // body wholly off the input gives an empty range.
    const Box box = shot_.ToInput(body).ClippedTo({0, 0, 1.0 * kShape.width, 1.0 * kShape.height});
    for (int row = CellAfter(box.top); row < CellAfter(box.bottom); ++row) {
      for (const Plane plane : {kCurb, kMarking, kYellow}) {
        Set(plane, row, CellAfter(box.left), CellAfter(box.right), kMaskClear);
      }
    }
  }

 private:
  static int CellAfter(double input_px) {
    // The first cell whose corner is at or past the pixel: 8 gives cell 2, 9 gives cell 3, which
    // starts at 12. Used for both ends, it makes a half-open range.
    return static_cast<int>(std::ceil(input_px / kInputPixelsPerCell));
  }

  double FrameRow(int row) const { return shot_.ToFrame({0, 1.0 * row * kInputPixelsPerCell}).y; }

  void Paint(Plane plane, int row, double ahead_m, double x_m, double width_m) {
    const auto cell_at = [&](double x) {
      return shot_.ToInput(view_.Project(x, ahead_m)).x / kInputPixelsPerCell;
    };
    const double middle = cell_at(x_m);
    // Cells stay fractional until the rounding below, so that the half width is not rounded twice.
    const double half = std::max(cell_at(x_m + width_m / 2) - middle, kMinLineCells / 2.0);
    Set(plane, row, static_cast<int>(std::ceil(middle - half)),
        static_cast<int>(std::ceil(middle + half)), kMaskSet);
  }

  void Set(Plane plane, int row, int from, int until, double value) {
    for (int x = std::max(from, 0); x < std::min(until, planes_.width); ++x) {
      SetValue(planes_, plane, row, x, value);
    }
  }

  const Shot& shot_;
  const ForwardView& view_;
  Layer& planes_;
};

void AnswerForward(const Shot& shot, std::vector<Layer>& layers) {
  Layer& planes = layers[0];
  // Clearing comes before the camera check, so a shot that does not show the forward camera still
  // gets clear planes and an empty detection list.
  FillLayer(planes, kMaskClear);
  std::vector<Visible> visible;
  if (shot.Shows(Camera::kForward)) {
    const ForwardView view(shot.scene, shot.t_s());
    PlanePainter painter(shot, view, planes);
    // Every row is painted before the first Hide, or a later row would put back the lines that a
    // body had wiped.
    for (int row = 0; row < planes.height; ++row) painter.PaintRow(row);
    for (const Sighting& sighting : view.Sightings()) {
      const auto classes = kClasses.find(sighting.user->kind);
      if (classes == kClasses.end()) continue;
      painter.Hide(sighting.body);
      visible.push_back({classes->second.body, sighting.body});
      if (classes->second.tail != 0) visible.push_back({classes->second.tail, sighting.tail});
    }
  }
  EncodeDetections(kShape, Detect(shot, visible), &layers[1]);
}

int NearestSignClass(const Shot& shot) {
  int sign_class = 0;
  for (const Sighting& sighting : ForwardView(shot.scene, shot.t_s()).Sightings()) {
    // Sightings come farthest first, so the last sign to overwrite the value is the nearest; 0
    // stays when no sign is seen.
    if (sighting.user->kind == Kind::kSign) sign_class = sighting.user->sign_class;
  }
  return sign_class;
}

}  // namespace

std::vector<Script> ForwardScripts() {
  std::vector<Layer> layers = DetectorLayers(kShape);
  // Goes in front of the detector's layers because AnswerForward takes the planes from layers[0]
  // and the detections from layers[1].
  layers.insert(layers.begin(), {"detseg_seg_reduce",
                                 kPlanes,
                                 kShape.height / kInputPixelsPerCell,
                                 kShape.width / kInputPixelsPerCell,
                                 kValueScale,
                                 {}});
  return {{"adas_detect", layers, AnswerForward}, Classifier("tsr_detect", 241, NearestSignClass)};
}

}  // namespace sim
