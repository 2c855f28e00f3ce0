/*
 * Turns 68 face landmarks into yaw and pitch. `Estimate` picks a model by which parts of the face
 * are visible, has `Procrustes` fit the points onto that model's mean face, projects what remains
 * onto the model's components and maps two of those to degrees. `Load` has to come first, since it
 * makes the matrices that the file reader fills and the full mask whose absence marks an estimator
 * without a model. The fitted shape is a buffer shared with `m_Procrustes` and is rescaled in
 * place, so estimates must not overlap.
 */
#include "src/detect/driver/head_pose.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/device.h"
#include "src/common/text.h"

namespace qm::detect {
namespace {

/// Degrees as a polynomial of one shape coefficient.
struct Cubic {
  float c3, c2, c1, c0;

  // With the 68-point yaw curve, v = 0.1 gives 0.474 - 0.0004 + 8.702 + 0.933, about 10.1 degrees.
  float operator()(float v) const { return c3 * v * v * v + c2 * v * v + c1 * v + c0; }
};

struct PointSet {
  int points;
  Cubic yaw;
  Cubic pitch;
};

// Indexes both `kPointSets` and `m_Models`, so the order must stay 36, 48, 68 points in all three
// places.
enum PointSetIndex : size_t { kWithoutEyesAndMouth, kWithoutMouth, kAllPoints };

constexpr PointSet kPointSets[] = {
    {36, {656.5483f, 0.4448f, 98.2348f, 0.8925f}, {-60.9188f, -2.9995f, 119.0428f, -6.1601f}},
    {48, {502.3747f, -0.8291f, 112.637f, 0.9042f}, {-187.0445f, -16.6412f, 120.4675f, -5.9116f}},
    {68, {473.8237f, -0.0439f, 87.0181f, 0.9326f}, {-17.512f, -31.4647f, 103.4027f, -5.2665f}},
};

// In the order of `MatrixKind`, which is the index: kind 0 with 36 points reads
// "Evectors_36kp.txt".
constexpr const char* kFileStems[] = {"Evectors", "x_mean", "meanShape", "maxGt"};

// Three, because pitch is read from the third; the second is computed but enters neither angle.
constexpr int kComponents = 3;
constexpr int kYawComponent = 0;
constexpr int kPitchComponent = 2;

PointSetIndex ChoosePointSet(const FaceLandmarks& face) {
  constexpr double kVisibleFrom = 0.2;
  // The weakest points decide, since glasses may leave a few corners visible.
  constexpr int kEyePointsJudged = 8;
  // A visible mouth settles it, however poor the eyes. Otherwise the eyes count by their eight
  // weakest scores: with four at 0.9 and eight at 0.1 the mean of all twelve would be 0.37, but
  // the judged mean is 0.1, so the eyes are left out too.
  if (MeanScore(face, kMouth) >= kVisibleFrom) return kAllPoints;
  return MeanOfLowestScores(face, kBothEyes, kEyePointsJudged) < kVisibleFrom ? kWithoutEyesAndMouth
                                                                              : kWithoutMouth;
}

std::string ModelPath(const std::string& directory, int kind, int points) {
  return directory + "/" + kFileStems[kind] + "_" + std::to_string(points) + "kp.txt";
}

// Overwrites only the cells that the file has a value for; an absent file, a missing line or a
// short line leaves the rest as it was. The matrix's own size bounds both loops, so one without
// rows takes nothing. A blank line still uses up a row.
void ReadMatrix(const std::string& path, cv::Mat& matrix) {
  std::ifstream file(zq::platform::DevicePath(path));
  std::string line;
  std::string value;
  for (int row = 0; row < matrix.rows && std::getline(file, line); ++row) {
    std::istringstream values(line);
    for (int column = 0; column < matrix.cols && std::getline(values, value, ','); ++column) {
      matrix.at<float>(row, column) = static_cast<float>(MyStrToFloat(value.c_str()));
    }
  }
}

// `omit` is asked once per row, in row order. Only the first two columns, x and y, are zeroed;
// further columns stay 1.
template <typename Omit>
cv::Mat MakeMask(int rows, int columns, Omit omit) {
  cv::Mat mask = cv::Mat::ones(rows, columns, CV_32F);
  for (int row = 0; row < rows; ++row) {
    if (omit(row)) std::fill_n(mask.ptr<float>(row), std::min(columns, 2), 0.0f);
  }
  return mask;
}

}  // namespace

void HeadPoseEstimator::Load(const std::string& directory) {
  for (size_t set = 0; set < m_Models.size(); ++set) {
    const int points = kPointSets[set].points;
    // Rows run over single coordinates, x and y of each point in turn, so point 5 has rows 10 and
    // 11. The same order holds for `kXMean`.
    m_Models[set][kEvectors] = cv::Mat::zeros(2 * points, 2 * points, CV_32F);
    m_Models[set][kXMean] = cv::Mat::zeros(2 * points, 1, CV_32F);
    m_Models[set][kMeanShape] = cv::Mat::zeros(points, 2, CV_32F);
    m_Models[set][kMaxGt] = cv::Mat::zeros(2, 1, CV_32F);
  }
  m_FullMask = cv::Mat::ones(FaceLandmarks::kCount, 2, CV_32F);
  for (int kind = 0; kind < kMatrixKinds; ++kind) {
    LoadHeadPoseNormalizationParameters(directory, kind);
  }
}

void HeadPoseEstimator::Release() { *this = HeadPoseEstimator(); }

// Expects the matrices at their final size. The result is 0 for an unknown kind and for an absent
// file alike.
int HeadPoseEstimator::LoadHeadPoseNormalizationParameters(const std::string& directory, int kind) {
  if (kind < 0 || kind >= kMatrixKinds) return 0;
  for (size_t set = 0; set < m_Models.size(); ++set) {
    ReadMatrix(ModelPath(directory, kind, kPointSets[set].points), m_Models[set][kind]);
  }
  return 0;
}

std::optional<HeadAngles> HeadPoseEstimator::Estimate(const FaceLandmarks& face) {
  if (m_FullMask.empty()) return std::nullopt;
  const PointSetIndex index = ChoosePointSet(face);
  const PointSet& set = kPointSets[index];
  const ShapeModel& model = m_Models[index];

  std::array<cv::Point2f, FaceLandmarks::kCount> points;
  std::transform(face.points.begin(), face.points.end(), points.begin(),
                 [](const _QM_POINT& point) { return cv::Point(point.x, point.y); });
  // The matrix only wraps `points`, cut to the chosen set, so the array must outlive the call. The
  // fit takes out the face's position and its roll in the image, which would otherwise swamp the
  // small changes of shape that a turn of the head causes.
  m_Procrustes.procrustes(model[kMeanShape], cv::Mat(set.points, 1, CV_32FC2, points.data()));

  // `reshape` shares the data of `yPrime`, so the division by `maxGt` overwrites the fitted points
  // there. The next fit writes them anew.
  const cv::Mat coefficients = compute_head_pose(m_Procrustes.yPrime.reshape(1), model[kMaxGt],
                                                 model[kXMean], model[kEvectors], kComponents,
                                                 set.points, 2, m_FullMask.rowRange(0, set.points));
  const float yaw_deg = set.yaw(coefficients.at<float>(kYawComponent));
  const float pitch_deg = set.pitch(coefficients.at<float>(kPitchComponent));
  // Landmarks that coincide have size 0, and dividing by it carries NaN into both angles. This has
  // to precede the clamp, which would let NaN through and turn an infinity into a plausible 80
  // degrees.
  if (!std::isfinite(yaw_deg) || !std::isfinite(pitch_deg)) return std::nullopt;
  return HeadAngles{std::clamp(yaw_deg, -kMaxHeadAngleDeg, kMaxHeadAngleDeg),
                    std::clamp(pitch_deg, -kMaxHeadAngleDeg, kMaxHeadAngleDeg)};
}

cv::Mat compute_head_pose(cv::Mat shape, const cv::Mat& maxGt, const cv::Mat& xMean,
                          const cv::Mat& evectors, int components, int points, int values_per_point,
                          const cv::Mat& mask) {
  for (int row = 0; row < shape.rows; ++row) {
    shape.at<float>(row, 0) /= maxGt.at<float>(0);
    shape.at<float>(row, 1) /= maxGt.at<float>(1);
  }

  cv::Mat coefficients = cv::Mat::zeros(1, components, CV_32F);
  size_t used = 0;
  // `i` counts all coordinates of the model, `used` only those present in `shape`. If the mask
  // omits point 1, `i` skips 2 and 3 while `used` stays at 2, so the third value of `shape` is
  // compared with entry 4 of the mean.
  for (int i = 0; i < points * values_per_point && used < shape.total(); ++i) {
    if (mask.ptr<float>()[i] == 0.0f) continue;
    const float deviation = shape.ptr<float>()[used++] - xMean.at<float>(i);
    for (int k = 0; k < components; ++k) {
      coefficients.at<float>(k) += deviation * evectors.at<float>(i, k);
    }
  }
  return coefficients;
}

cv::Mat generate_random_mask(int rows, int columns, float probability) {
  // Calls within the same second start from the same seed and so draw the same numbers.
  std::minstd_rand0 generator(static_cast<uint32_t>(std::time(nullptr)));
  std::uniform_real_distribution<float> draw(0.0f, 1.0f);
  return MakeMask(rows, columns, [&](int) { return probability > draw(generator); });
}

// `source` must be stored without gaps between its rows. With two columns the index is that of the
// score: row 4 reads element 2 + 12 = 14.
cv::Mat generate_binary_mask(const cv::Mat& source, int rows, int columns, float threshold) {
  return MakeMask(rows, columns,
                  [&](int row) { return threshold > source.ptr<float>()[columns + 3 * row]; });
}

}  // namespace qm::detect
