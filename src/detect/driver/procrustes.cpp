/*
 * Fits one 2D shape onto another by shift, turn and, if wanted, scale, and brings whole sets of
 * shapes into line with their common mean. Both shapes of a pair are reduced to unit size about
 * their centroids, the singular value decomposition of their correlation gives the best turn, and
 * the result is put back at the target's place. `procrustes` leaves its outcome in the object's
 * members, so each call replaces the previous one's. Points are rows of floats, paired by index.
 */
#include "src/detect/driver/procrustes.h"

#include <cmath>

namespace qm::detect {
namespace {

using Row = cv::Matx12f;

/// A shape seen from its centroid and in units of its own size.
class UnitShape {
 public:
  // Takes n x 2 floats or n x 1 pairs alike, one point per row, as a view without a copy. For (0,
  // 0) and (6, 8) the centroid is (3, 4) and the norm is sqrt(25 + 25), about 7.07.
  explicit UnitShape(const cv::Mat& shape) : points_(shape.reshape(2, shape.rows)) {
    const cv::Scalar mean = cv::mean(points_);
    centroid_ = Row(static_cast<float>(mean[0]), static_cast<float>(mean[1]));
    double squares = 0.0;
    for (int i = 0; i < size(); ++i) squares += Centred(i).ddot(Centred(i));
    norm_ = std::sqrt(static_cast<float>(squares));
  }

  int size() const { return points_.rows; }
  const Row& centroid() const { return centroid_; }
  float norm() const { return norm_; }
  // Past the end it gives the centroid, so when the source has fewer points than the target, the
  // unpaired ones add nothing to the correlation.
  Row operator[](int i) const { return i < size() ? Centred(i) * (1.0f / norm_) : Row::zeros(); }

 private:
  Row Centred(int i) const { return Row(points_.ptr<float>(i)) - centroid_; }

  cv::Mat points_;
  Row centroid_;
  float norm_ = 0.0f;
};

struct Turn {
  cv::Matx22f rotation;
  float agreement;  ///< Sum of the dot products of the paired points after the turn.
};

/// The orthogonal R that brings Y * R closest to X, from `correlation` = X' * Y.
Turn BestTurn(const cv::Matx22f& correlation, bool allow_reflection) {
  cv::Matx21f singular;
  cv::Matx22f u;
  cv::Matx22f vt;
  cv::SVDecomp(correlation, singular, u, vt);
  // A mirror is given up along the axis where that costs least.
  const bool unmirror = !allow_reflection && cv::determinant(u * vt) < 0.0;
  const float sign = unmirror ? -1.0f : 1.0f;
  return {vt.t() * cv::Matx22f(1.0f, 0.0f, 0.0f, sign) * u.t(), singular(0) + sign * singular(1)};
}

cv::Mat AsColumns(const cv::Mat& shape) { return shape.reshape(1, shape.rows); }

Procrustes::Points AsPoints(const cv::Mat& shape) {
  Procrustes::Points points;
  if (!shape.empty()) shape.reshape(2, shape.rows).copyTo(points);
  return points;
}

template <typename Change>
std::vector<cv::Mat> ChangeEach(const std::vector<cv::Mat>& shapes, Change change) {
  std::vector<cv::Mat> changed;
  changed.reserve(shapes.size());
  for (const cv::Mat& shape : shapes) changed.push_back(change(shape));
  return changed;
}

// Needs at least one shape, all of one size and type. Averaging unit shapes that differ gives one
// shorter than 1, hence the division by its norm.
cv::Mat UnitMean(const std::vector<cv::Mat>& shapes) {
  cv::Mat mean = cv::Mat::zeros(shapes.front().size(), shapes.front().type());
  for (const cv::Mat& shape : shapes) mean += shape;
  mean /= static_cast<double>(shapes.size());
  return mean / cv::norm(mean, cv::NORM_L2);
}

}  // namespace

float Procrustes::procrustes(const cv::Mat& X, const cv::Mat& Y) {
  const UnitShape target(X);
  const UnitShape source(Y);

  cv::Matx22f correlation = cv::Matx22f::zeros();
  for (int i = 0; i < target.size(); ++i) correlation += target[i].t() * source[i];
  const Turn turn = BestTurn(correlation, allowReflection);

  // Between unit shapes the agreement is also the best scale, so a poorer match is drawn smaller.
  const float fitted_size = useScaling ? turn.agreement * target.norm() : source.norm();
  if (useScaling) {
    scale = fitted_size / source.norm();
    // Both errors are squared distances in units of the target's squared size: an agreement of 0.9
    // leaves 1 - 0.81 = 0.19 with scaling.
    error = 1.0f - turn.agreement * turn.agreement;
  } else {
    const float size_ratio = source.norm() / target.norm();
    error = 1.0f + size_ratio * size_ratio - 2.0f * turn.agreement * size_ratio;
  }

  // Keeps the old buffer when the size is unchanged, so a matrix that still shares an earlier
  // `yPrime` sees the new points.
  yPrime.create(target.size(), 1, CV_32FC2);
  for (int i = 0; i < target.size(); ++i) {
    const Row fitted = source[i] * turn.rotation * fitted_size + target.centroid();
    yPrime.at<cv::Point2f>(i) = {fitted(0), fitted(1)};
  }
  const Row shift = target.centroid() - source.centroid() * turn.rotation * scale;
  // The wrapper points at a local matrix, so the values have to be copied out before the return.
  cv::Mat(turn.rotation, false).copyTo(rotation);
  cv::Mat(shift, false).copyTo(translation);
  return error;
}

float Procrustes::procrustes(const Points& X, const Points& Y) {
  return procrustes(cv::Mat(X), cv::Mat(Y));
}

Procrustes::Points Procrustes::yPrimeAsVector() const { return AsPoints(yPrime); }

std::vector<cv::Mat> Procrustes::recenter(const std::vector<cv::Mat>& X) {
  // `cv::mean` works per channel, so x and y get their own means only in two-channel shapes. Later
  // passes of `generalizedProcrustes` hand in single-channel ones, which the first pass has
  // already centred.
  return ChangeEach(X, [](const cv::Mat& shape) -> cv::Mat { return shape - cv::mean(shape); });
}

std::vector<cv::Mat> Procrustes::normalize(const std::vector<cv::Mat>& X) {
  return ChangeEach(
      X, [](const cv::Mat& shape) -> cv::Mat { return shape / cv::norm(shape, cv::NORM_L2); });
}

// Only turns, and may mirror whatever `allowReflection` says. The shapes must already be centred
// and have as many points as `meanShape`.
std::vector<cv::Mat> Procrustes::align(const std::vector<cv::Mat>& X, const cv::Mat& meanShape) {
  return ChangeEach(X, [&](const cv::Mat& shape) -> cv::Mat {
    const cv::Mat correlation = AsColumns(meanShape).t() * AsColumns(shape);
    return AsColumns(shape) * cv::Mat(BestTurn(correlation, true).rotation);
  });
}

std::vector<cv::Mat> Procrustes::generalizedProcrustes(std::vector<cv::Mat>& X, cv::Mat& meanShape,
                                                       int iterLimit, float tolerance) {
  if (X.empty()) return {};
  // The first shape can serve as it is: against centred shapes its offset cancels out, and its
  // size does not affect the turn.
  meanShape = AsColumns(X.front());
  for (int pass = 0;; ++pass) {
    X = align(normalize(recenter(X)), meanShape);
    const cv::Mat new_mean = UnitMean(X);
    const auto change = static_cast<float>(cv::norm(new_mean, meanShape, cv::NORM_L2));
    // At most `iterLimit` + 2 passes run, so a limit of 0 allows two. On return `meanShape` is the
    // mean that the shapes were last aligned to, not the one just computed from them.
    if (pass > iterLimit || change <= tolerance) return X;
    meanShape = new_mean;
  }
}

std::vector<Procrustes::Points> Procrustes::generalizedProcrustes(const std::vector<Points>& X,
                                                                  Points& meanShape, int iterLimit,
                                                                  float tolerance) {
  // These matrices wrap the caller's points without copying. `X` still stays unchanged, since each
  // step builds new matrices.
  std::vector<cv::Mat> shapes(X.begin(), X.end());
  cv::Mat mean;
  std::vector<Points> aligned;
  for (const cv::Mat& shape : generalizedProcrustes(shapes, mean, iterLimit, tolerance)) {
    aligned.push_back(AsPoints(shape));
  }
  meanShape = AsPoints(mean);
  return aligned;
}

}  // namespace qm::detect
