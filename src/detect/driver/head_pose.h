#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "src/detect/driver/head_angles.h"
#include "src/detect/driver/landmarks.h"
#include "src/detect/driver/procrustes.h"

namespace qm::detect {

/// Estimates head angles from face landmarks with a statistical shape model: the points are fitted
/// onto a mean face, and the main components of what remains give yaw and pitch. There are three
/// models, so that a covered mouth, or covered eyes too, can be left out. One thread at a time.
class HeadPoseEstimator {
 public:
  /// The matrices of a model.
  enum MatrixKind : int { kEvectors, kXMean, kMeanShape, kMaxGt, kMatrixKinds };

  /// Reads all twelve files from `directory`. What a file does not give is 0.
  void Load(const std::string& directory);
  void Release();

  /// Reads one kind of matrix for all three models, into the matrices that `Load` has made. The
  /// files hold one row per line, with commas between the values; surplus values are ignored.
  int LoadHeadPoseNormalizationParameters(const std::string& directory, int kind);

  /// Both angles lie within 80 degrees. Nothing when the landmarks coincide or the model is
  /// missing.
  std::optional<HeadAngles> Estimate(const FaceLandmarks& face);

 private:
  using ShapeModel = std::array<cv::Mat, kMatrixKinds>;

  std::array<ShapeModel, 3> m_Models;  ///< For the first 36, 48 and 68 landmarks.
  cv::Mat m_FullMask;
  Procrustes m_Procrustes;
};

// A point mask is a `CV_32F` matrix with a row per point: ones to use the point, zeros to omit it.

/// The first `components` coefficients of an aligned shape, as a row. `shape` holds only the points
/// that the `points` x `values_per_point` mask selects, and is divided by `maxGt` in place.
cv::Mat compute_head_pose(cv::Mat shape, const cv::Mat& maxGt, const cv::Mat& xMean,
                          const cv::Mat& evectors, int components, int points, int values_per_point,
                          const cv::Mat& mask);

/// A mask that omits each point with the given probability; seeded by the time in seconds.
cv::Mat generate_random_mask(int rows, int columns, float probability);

/// A mask that omits the points of `source` (rows of x, y, score) that score below `threshold`.
cv::Mat generate_binary_mask(const cv::Mat& source, int rows, int columns, float threshold);

}  // namespace qm::detect
