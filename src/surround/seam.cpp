#include "src/surround/seam.h"

#include <algorithm>
#include <cmath>

namespace qm::surround {
namespace {

constexpr double kRadiansPerDegree = 3.1415926 / 180;

/// The seam of the front-right corner; the other three are its mirror images. The junction line
/// is y = slope * x, and the side camera's ground lies below it.
class Seam {
 public:
  Seam(float angle_deg, const ViewConfig& config)
      : sin_(std::sin(angle_deg * kRadiansPerDegree)),
        cos_(std::cos(angle_deg * kRadiansPerDegree)),
        width_(std::trunc(config.seam_width)),
        half_width_(std::trunc(width_ / 2)),
        curve_length_(std::trunc(config.seam_curve_length)) {}

  [[nodiscard]] double Share(double x, double y) const {
    const bool at_full_width = x * cos_ + y * sin_ > curve_length_;
    const double share = at_full_width ? (Across(x, y) + half_width_) / width_ : NearShare(x, y);
    return share > 0 ? std::min(share, 1.0) : 0;
  }

 private:
  // The distance from the junction line, negative on the side camera's side.
  [[nodiscard]] double Across(double x, double y) const { return y * cos_ - x * sin_; }

  // Here the strip's edge is the parabola y = slope * x + bend * (x^2 - 2 * touch_x * x), which
  // starts at the corner and touches the straight edge at touch_x.
  [[nodiscard]] double NearShare(double x, double y) const {
    const double slope = sin_ / cos_;
    const double touch_x = curve_length_ * cos_ + half_width_ * sin_;
    const double bend = half_width_ / cos_ / (touch_x * touch_x);

    // Where the line through the pixel, square to the junction line, meets that edge.
    const double g = 2 * bend * touch_x - slope - 1 / slope;
    const double discriminant = g * g + 4 * bend * (y + x / slope);
    if (discriminant < 0) return 0;
    const double edge_x = (g + std::sqrt(discriminant)) / (2 * bend);
    if (edge_x < x) return 0;
    const double edge_y = slope * edge_x + bend * edge_x * (edge_x - 2 * touch_x);
    return std::hypot(x - edge_x, y - edge_y) / (2 * std::abs(Across(edge_x, edge_y)));
  }

  double sin_, cos_;
  double width_, half_width_, curve_length_;
};

}  // namespace

void calculate_weight_coordinate(int column, int row, float out[2], const _QM_RECT& car,
                                 int corner) {
  if (corner < 0 || corner > 3) return;
  const bool right = corner % 2 == 1;
  const bool rear = corner >= 2;
  out[0] = static_cast<float>(column - car.x - (right ? car.width : 0));
  out[1] = static_cast<float>(car.y + (rear ? car.height : 0) - row);
}

float calculate_4_view_weight_curve(Band band, int row, int column,
                                    const Result_Size_Param_Struct& grid, const ViewConfig& config,
                                    bool without_car) {
  const _QM_RECT car = without_car ? _QM_RECT{} : grid.car_logo_rect;
  if (column >= car.x && column <= car.x + car.width) return 1;

  const bool right = column > car.x;
  const bool rear = band == kRearBand;
  const int corner = 2 * rear + right;
  float offset[2] = {};
  calculate_weight_coordinate(column, row, offset, car, corner);
  const Seam seam(config.junction_angle_deg[corner], config);
  return static_cast<float>(
      seam.Share(right ? offset[0] : -offset[0], rear ? -offset[1] : offset[1]));
}

}  // namespace qm::surround
