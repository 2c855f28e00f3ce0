#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::detect {

/// Fits one shape of 2-D points onto another by a shift, a uniform scale and a rotation, or aligns
/// many shapes to their common mean. A shape is N x 1 `CV_32FC2` or N x 2 `CV_32F`, continuous.
///
/// A shape whose points all coincide has no size, and its results are not finite.
/// Every fit rewrites the public members, so an object serves one thread at a time.
class Procrustes {
 public:
  using Points = std::vector<cv::Point2f>;

  Procrustes() = default;
  Procrustes(bool use_scaling, bool allow_reflection)
      : useScaling(use_scaling), allowReflection(allow_reflection) {}

  /// Fits `Y` onto `X` and returns `error`. Points that `Y` lacks count as lying on its centroid;
  /// it must not have more than `X`.
  float procrustes(const cv::Mat& X, const cv::Mat& Y);
  float procrustes(const Points& X, const Points& Y);

  [[nodiscard]] Points yPrimeAsVector() const;

  /// Copies of the shapes with their mean at the origin.
  static std::vector<cv::Mat> recenter(const std::vector<cv::Mat>& X);
  /// Copies of the shapes with an L2 norm of 1.
  static std::vector<cv::Mat> normalize(const std::vector<cv::Mat>& X);
  /// N x 2 copies of the shapes, turned (or mirrored) onto `meanShape`.
  static std::vector<cv::Mat> align(const std::vector<cv::Mat>& X, const cv::Mat& meanShape);

  /// Aligns the shapes to their mean, in place, until the mean moves by no more than `tolerance`
  /// or `iterLimit` + 2 passes are made. Returns the aligned shapes.
  static std::vector<cv::Mat> generalizedProcrustes(std::vector<cv::Mat>& X, cv::Mat& meanShape,
                                                    int iterLimit, float tolerance);
  static std::vector<Points> generalizedProcrustes(const std::vector<Points>& X, Points& meanShape,
                                                   int iterLimit, float tolerance);

  // The last fit, with points as rows: yPrime[i] = scale * Y[i] * rotation + translation.
  cv::Mat translation;  ///< 1 x 2.
  cv::Mat rotation;     ///< 2 x 2; may contain a reflection.
  cv::Mat yPrime;       ///< N x 1 `CV_32FC2`.
  float scale = 1.0f;
  float error = 0.0f;  ///< Squared residual as a share of X's squared size.

 private:
  bool useScaling = true;
  bool allowReflection = true;
};

}  // namespace qm::detect
