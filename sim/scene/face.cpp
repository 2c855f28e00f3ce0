#include "sim/scene/face.h"

#include <cmath>
#include <opencv2/core.hpp>
#include <sstream>

#include "sim/scene/device_files.h"

namespace sim {
namespace {

// Shapes are in units of half the jaw's width, x to the image's right and y down.
constexpr double kUnitsPerBox = 2.5;
constexpr double kEyeWidth = 0.42;
constexpr double kMouthWidth = 0.8;
constexpr int kLastJawPoint = 16;

// Shape units per model unit. Chosen so that a turned head moves its nose about as far as a real
// one.
constexpr double kNormaliser = 3;

struct Point3 {
  double x, y, depth;  // depth is toward the camera
};

/// Jaw, brows, nose, eyes and mouth in the usual order, eyes and mouth closed.
std::vector<Point3> NeutralFace() {
  std::vector<Point3> face;
  for (int i = 0; i <= kLastJawPoint; ++i) {
    const double angle = CV_PI * i / kLastJawPoint;
    face.push_back({-std::cos(angle), -0.3 + 1.4 * std::sin(angle), 0.6 * std::sin(angle) - 0.5});
  }
  for (const double centre : {-0.46, 0.46}) {
    for (int i = -2; i <= 2; ++i) face.push_back({centre + 0.14 * i, -0.62 + 0.02 * i * i, 0.25});
  }
  for (int i = 0; i < 4; ++i) face.push_back({0, -0.35 + 0.16 * i, 0.3 + 0.13 * i});
  for (int i = -2; i <= 2; ++i) face.push_back({0.1 * i, 0.28 - 0.01 * i * i, 0.45});
  for (const double centre : {-0.45, 0.45}) {
    for (const double along : {-0.5, -0.17, 0.17, 0.5, 0.17, -0.17}) {
      face.push_back({centre + kEyeWidth * along, -0.35, 0.15});
    }
  }
  for (int i = 0; i < 12; ++i) {
    const double angle = CV_PI * i / 6;
    face.push_back({-kMouthWidth / 2 * std::cos(angle), 0.6 - 0.08 * std::sin(angle), 0.3});
  }
  for (const double x : {-0.32, -0.14, 0.0, 0.14, 0.32, 0.14, 0.0, -0.14}) {
    face.push_back({x, 0.6, 0.3});
  }
  return face;
}

/// The first `points` landmarks. Each vector is a column of x0, y0, x1, y1, ...
struct ShapeModel {
  explicit ShapeModel(int points);

  cv::Point2d centroid;
  cv::Mat mean;  // about the centroid
  cv::Mat yaw, pitch;
};

ShapeModel::ShapeModel(int points) {
  const std::vector<Point3> face = NeutralFace();
  const auto column = [&](auto point_of) {
    cv::Mat vector(points, 1, CV_64FC2);
    for (int i = 0; i < points; ++i) vector.at<cv::Vec2d>(i) = point_of(face[i]);
    return vector.reshape(1, 2 * points);
  };
  for (int i = 0; i < points; ++i) centroid += cv::Point2d(face[i].x, face[i].y) / points;
  mean = column([&](Point3 p) { return cv::Vec2d(p.x - centroid.x, p.y - centroid.y); });
  yaw = column([](Point3 p) { return cv::Vec2d(p.depth, 0); });
  pitch = column([](Point3 p) { return cv::Vec2d(0, -p.depth); });

  // Alignment removes shift, size and roll, so the pose vectors must hold none of them.
  cv::Mat shift_x = column([](Point3) { return cv::Vec2d(1, 0); });
  cv::Mat shift_y = column([](Point3) { return cv::Vec2d(0, 1); });
  cv::Mat size = mean.clone();
  cv::Mat roll = column([](Point3 p) { return cv::Vec2d(-p.y, p.x); });
  std::vector<cv::Mat> done;
  for (cv::Mat* vector : {&shift_x, &shift_y, &size, &roll, &yaw, &pitch}) {
    for (const cv::Mat& other : done) *vector -= other * vector->dot(other);
    *vector /= cv::norm(*vector);
    done.push_back(*vector);
  }
}

// Made at load rather than at first use, which may be on one of the library's threads: a host
// that exits with the service running destroys it only after the service has stopped.
const ShapeModel kFullModel(kLandmarks);

const ShapeModel& FullModel() { return kFullModel; }

/// Degrees as a cubic in a shape coefficient: what the 68-point model was fitted to give.
using Cubic = std::array<double, 4>;
constexpr Cubic kYawOfCoefficient = {473.8237, -0.0439, 87.0181, 0.9326};
constexpr Cubic kPitchOfCoefficient = {-17.512, -31.4647, 103.4027, -5.2665};

/// Both cubics rise over the range searched.
double CoefficientFor(double degrees, const Cubic& cubic) {
  double low = -1, high = 0.9;
  while (high - low > 1e-9) {
    const double v = (low + high) / 2;
    (((cubic[0] * v + cubic[1]) * v + cubic[2]) * v + cubic[3] < degrees ? low : high) = v;
  }
  return low;
}

/// The displacement from the mean that reads as these angles once the shape has been aligned.
cv::Mat PoseOffset(const Face& face) {
  const ShapeModel& model = FullModel();
  const cv::Mat aligned =
      kNormaliser * (model.yaw * CoefficientFor(face.yaw_deg, kYawOfCoefficient) +
                     model.pitch * CoefficientFor(face.pitch_deg, kPitchOfCoefficient));
  // Fitting mean + d onto the mean shrinks it by 1 + |d|^2 / |mean|^2.
  const double share = aligned.dot(aligned) / model.mean.dot(model.mean);
  return aligned * (2 / (1 + std::sqrt(std::max(0.0, 1 - 4 * share))));
}

void Open(Landmarks& points, std::initializer_list<int> upper, std::initializer_list<int> lower,
          double gap) {
  for (const int i : upper) points[i].y -= gap / 2;
  for (const int i : lower) points[i].y += gap / 2;
}

/// A box given in shares of the face box's side, from its centre.
Box BesideFace(const Face& face, const Box& shares) {
  const Point centre = face.box.centre();
  const double side = face.box.width();
  return {centre.x + shares.left * side, centre.y + shares.top * side,
          centre.x + shares.right * side, centre.y + shares.bottom * side};
}

std::string AsText(const cv::Mat& matrix) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(9);
  for (int row = 0; row < matrix.rows; ++row) {
    for (int column = 0; column < matrix.cols; ++column) {
      text << matrix.at<double>(row, column) << (column + 1 < matrix.cols ? ',' : '\n');
    }
  }
  return text.str();
}

}  // namespace

Face FaceOf(const Driver& driver, double t_s) {
  const double x = driver.x_px.At(t_s);
  const double y = driver.y_px.At(t_s);
  const double half = driver.face_px / 2;
  return {{x - half, y - half, x + half, y + half},
          driver.yaw_deg.At(t_s),
          driver.pitch_deg.At(t_s),
          driver.eye_opening.At(t_s),
          driver.mouth_opening.At(t_s)};
}

double Foreshortened(double opening, const Face& face) {
  return opening * std::cos(face.pitch_deg * CV_PI / 180) / std::cos(face.yaw_deg * CV_PI / 180);
}

Landmarks LandmarksOf(const Face& face) {
  const ShapeModel& model = FullModel();
  const cv::Mat shape = model.mean + PoseOffset(face);
  const Point centre = face.box.centre();
  const double unit_px = face.box.width() / kUnitsPerBox;
  const double chin_lift = 0.15;  // keeps the chin inside the box
  // A detector's box stays between the ears, however the head turns.
  const double between_ears = (shape.at<double>(0) + shape.at<double>(2 * kLastJawPoint)) / 2;

  Landmarks points;
  for (int i = 0; i < kLandmarks; ++i) {
    points[i] = {centre.x + unit_px * (shape.at<double>(2 * i) - between_ears),
                 centre.y + unit_px * (shape.at<double>(2 * i + 1) + model.centroid.y - chin_lift)};
  }
  Open(points, {37, 38, 43, 44}, {40, 41, 46, 47},
       Foreshortened(face.eye_opening, face) * (points[39].x - points[36].x));
  Open(points, {49, 50, 51, 52, 53, 61, 62, 63}, {55, 56, 57, 58, 59, 65, 66, 67},
       Foreshortened(face.mouth_opening, face) * (points[54].x - points[48].x));
  return points;
}

Box PhoneBox(const Face& face) { return BesideFace(face, {0.3, -0.15, 0.56, 0.35}); }
Box CigaretteBox(const Face& face) { return BesideFace(face, {0.05, 0.14, 0.32, 0.28}); }
Box BeltBox(const Face& face) { return BesideFace(face, {-0.5, 0.55, 0.5, 1.2}); }

void WriteHeadPoseFiles(const std::string& directory) {
  for (const int points : {36, 48, kLandmarks}) {
    const ShapeModel model(points);
    // Fewer points carry less of a turn; the normaliser makes up for it.
    const double normaliser = kNormaliser * model.yaw.dot(FullModel().yaw.rowRange(0, 2 * points));
    cv::Mat components = cv::Mat::zeros(2 * points, 2 * points, CV_64F);
    model.yaw.copyTo(components.col(0));
    model.pitch.copyTo(components.col(2));

    const auto write = [&](const char* name, const cv::Mat& matrix) {
      WriteDeviceFile(directory + "/" + name + "_" + std::to_string(points) + "kp.txt",
                      AsText(matrix));
    };
    write("Evectors", components);
    write("x_mean", model.mean / normaliser);
    write("meanShape", model.mean.reshape(1, points));
    write("maxGt", cv::Mat(2, 1, CV_64F, cv::Scalar(normaliser)));
  }
}

}  // namespace sim
