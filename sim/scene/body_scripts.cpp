// The networks of the cameras around and inside the vehicle's body.

#include <algorithm>
#include <cmath>
#include <map>

#include "sim/scene/frames.h"
#include "sim/scene/script.h"

namespace sim {
namespace {

using Classes = std::map<Kind, int>;

/// Finds the camera's figures of the given kinds.
auto LookForFigures(Classes classes) {
  // The closure owns the map because it outlives this call. Several kinds may map to one class.
  return [classes = std::move(classes)](const Shot& shot) {
    std::vector<Visible> visible;
    for (const Figure& figure : shot.scene.figures) {
      const auto found = classes.find(figure.kind);
      if (found != classes.end() && shot.Shows(figure.camera) && IsPresent(figure, shot.t_s())) {
        visible.push_back({found->second, BoxOf(figure, shot.t_s())});
      }
    }
    return visible;
  };
}

/// Finds what `look` says of the cabin while somebody sits in it.
auto LookInCabin(std::vector<Visible> (*look)(const Cabin&, double t_s)) {
  // `look` runs only when the shot shows an occupied cabin, so the functions below need not check
  // either.
  return [look](const Shot& shot) {
    const bool occupied = shot.Shows(Camera::kCabin) && shot.scene.cabin.occupied.On(shot.t_s());
    return occupied ? look(shot.scene.cabin, shot.t_s()) : std::vector<Visible>();
  };
}

std::vector<Visible> Occupant(const Cabin&, double) { return {{0, kCabinHead}, {1, kCabinBody}}; }

// Class 0 is a fastened belt and 1 a missing one, the reverse of the driver camera's belt
// networks.
std::vector<Visible> Belt(const Cabin& cabin, double t_s) {
  return {{cabin.belt.On(t_s) ? 0 : 1, kCabinBody}};
}

std::vector<Visible> Wheel(const Cabin& cabin, double t_s) {
  return {{cabin.hands_on_wheel.On(t_s) ? 0 : 1, kCabinWheel}};
}

// A phone that is absent yields no detection, unlike the belt and the wheel, which have a class
// for either state.
std::vector<Visible> Phone(const Cabin& cabin, double t_s) {
  if (!cabin.phone.On(t_s)) return {};
  return {{0, kCabinPhone}};
}

/// Sets the cells whose centres lie in a box of the camera frame.
void Mask(const Shot& shot, const Box& frame_box, int channel, Layer& layer) {
  const Box box = shot.ToInput(frame_box);
  // Input pixels per cell, taken from the widths but used for rows too, so the layer must be
  // scaled alike in both directions.
  const double step = 1.0 * shot.input.width / layer.width;
  const auto cell = [step](double px, int size) {
    // The first cell whose centre, at (i + 0.5) * step, is not before `px`. With a step of 4, px
    // 10 gives cell 2, centred on 10, and px 11 gives cell 3. As this serves for both ends of a
    // half-open range, boxes that touch share no cell; the clamp cuts off what lies outside the
    // layer.
    return static_cast<int>(std::clamp(std::ceil(px / step - 0.5), 0.0, 1.0 * size));
  };
  for (int y = cell(box.top, layer.height); y < cell(box.bottom, layer.height); ++y) {
    for (int x = cell(box.left, layer.width); x < cell(box.right, layer.width); ++x) {
      SetValue(layer, channel, y, x, kMaskSet);
    }
  }
}

void AnswerHeadMask(const Shot& shot, std::vector<Layer>& layers) {
  // Cleared first, since `Mask` only ever sets cells; with no head in view the answer is an empty
  // mask.
  FillLayer(layers[0], kMaskClear);
  for (const Visible& head : LookForFigures({{Kind::kHead, 0}})(shot))
    Mask(shot, head.box, 0, layers[0]);
}

void AnswerNozzle(const Shot& shot, std::vector<Layer>& layers) {
  constexpr double kEndRadiusPx = 24;
  // Comes before the camera check so that a shot of another camera also gets a cleared answer.
  FillLayer(layers[0], kMaskClear);
  if (!shot.Shows(Camera::kLoad)) return;
  int channel = 0;
  // The gauge's start goes to channel 0 and its end to channel 1. The layer has three channels,
  // and the last gets no mask.
  for (const auto [x, y] : {shot.scene.load.gauge_start, shot.scene.load.gauge_end}) {
    Mask(shot, {x - kEndRadiusPx, y - kEndRadiusPx, x + kEndRadiusPx, y + kEndRadiusPx}, channel++,
         layers[0]);
  }
}

int CargoState(const Shot& shot) {
  // Rounds to the nearest state, so a curve that climbs from 1 to 2 switches at 1.5.
  return static_cast<int>(std::lround(shot.scene.load.cargo_state.At(shot.t_s())));
}

// Inverts the switch: class 1 means water, 0 an empty tank.
int HasWater(const Shot& shot) { return shot.scene.load.tank_empty.On(shot.t_s()) ? 0 : 1; }

}  // namespace

// The last number of each detector's shape equals the number of classes its finder can yield, so
// the two must change together. Cars, vans, buses and trucks share class 2, which makes three
// classes for `traffic` and two for `people`.
std::vector<Script> BodyScripts() {
  const Classes people = {{Kind::kPerson, 0}, {Kind::kCyclist, 1}};
  Classes traffic = people;
  traffic.insert({{Kind::kCar, 2}, {Kind::kVan, 2}, {Kind::kBus, 2}, {Kind::kTruck, 2}});
  return {
      Detector("bsd_detect", {512, 320, 3, 2, 3}, LookForFigures(traffic)),
      Detector("fisheye_bsd_detect", {640, 320, 3, 2, 3}, LookForFigures(traffic)),
      Detector("fisheye_bsd_detect_Nocar", {640, 320, 3, 2, 2}, LookForFigures(people)),
      Detector("overboard_detect", {256, 384, 3, 2, 1}, LookForFigures({{Kind::kLoad, 0}})),
      Detector("passenger_flow", {400, 224, 3, 1, 1}, LookForFigures({{Kind::kHead, 0}})),
      Detector("face_count", {1024, 512, 3, 5, 1}, LookForFigures({{Kind::kHead, 0}})),
      Detector("head_detect", {384, 256, 3, 1, 2}, LookInCabin(Occupant)),
      Detector("belt_detect", {192, 128, 3, 1, 2}, LookInCabin(Belt)),
      Detector("wheel_detect", {192, 128, 3, 1, 2}, LookInCabin(Wheel)),
      Detector("phone_detect", {384, 256, 3, 1, 1}, LookInCabin(Phone)),
      {"headblur_detect", {{"mask", 1, 160, 320, kValueScale, {}}}, AnswerHeadMask},
      {"injector_detect", {{"mask", 3, 48, 80, kValueScale, {}}}, AnswerNozzle},
      Classifier("cargo_detect", 5, CargoState),
      Classifier("water_detect", 2, HasWater),
  };
}

}  // namespace sim
