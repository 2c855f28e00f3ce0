#include "src/detect/driver/similarity_transform.h"

namespace qm::detect {
namespace {

cv::Mat ToPointMatrix(const std::vector<cv::Point2f>& points) {
  cv::Mat matrix;
  cv::Mat(points).reshape(1).convertTo(matrix, CV_64F);
  return matrix;
}

double Residual(const cv::Mat& T, const cv::Mat& uv, const cv::Mat& xy) {
  return cv::norm(tformfwd(T, uv), xy, cv::NORM_L2);
}

}  // namespace

cv::Mat tformfwd(const cv::Mat& T, const cv::Mat& uv) {
  cv::Mat homogeneous;
  cv::hconcat(uv, cv::Mat::ones(uv.rows, 1, CV_64F), homogeneous);
  return homogeneous * T.colRange(0, 2);
}

// The map back from xy to uv is fitted, and then inverted. It is linear in its four unknowns:
//   u = a x + b y + shift_u,   v = a y - b x + shift_v.
cv::Mat find_none_flectives_similarity(const cv::Mat& uv, const cv::Mat& xy) {
  const int pairs = xy.rows;
  cv::Mat equations(2 * pairs, 4, CV_64F);
  cv::Mat observed(2 * pairs, 1, CV_64F);
  for (int i = 0; i < pairs; ++i) {
    const double x = xy.at<double>(i, 0);
    const double y = xy.at<double>(i, 1);
    *equations.ptr<cv::Vec4d>(i) = {x, y, 1.0, 0.0};
    *equations.ptr<cv::Vec4d>(pairs + i) = {y, -x, 0.0, 1.0};
    observed.at<double>(i) = uv.at<double>(i, 0);
    observed.at<double>(pairs + i) = uv.at<double>(i, 1);
  }
  cv::Vec4d unknowns;
  cv::solve(equations, observed, unknowns, cv::DECOMP_SVD);

  const auto [a, b, shift_u, shift_v] = unknowns.val;
  const cv::Matx33d backward(a, -b, 0.0, b, a, 0.0, shift_u, shift_v, 1.0);
  cv::Mat forward = cv::Mat(backward).inv(cv::DECOMP_SVD);
  cv::Mat(cv::Vec3d(0.0, 0.0, 1.0)).copyTo(forward.col(2));
  return forward;
}

cv::Mat find_similarity(const cv::Mat& uv, const cv::Mat& xy) {
  const cv::Mat flip_x(cv::Matx33d::diag({-1.0, 1.0, 1.0}));
  const cv::Mat plain = find_none_flectives_similarity(uv, xy);
  const cv::Mat mirrored = find_none_flectives_similarity(uv, tformfwd(flip_x, xy)) * flip_x;
  return Residual(plain, uv, xy) < Residual(mirrored, uv, xy) ? plain : mirrored;
}

cv::Mat get_similarity_transform(const std::vector<cv::Point2f>& src,
                                 const std::vector<cv::Point2f>& dst, bool reflective) {
  if (src.empty() || src.size() != dst.size()) return {};
  const cv::Mat uv = ToPointMatrix(src);
  const cv::Mat xy = ToPointMatrix(dst);
  const cv::Mat T = reflective ? find_similarity(uv, xy) : find_none_flectives_similarity(uv, xy);
  return T.colRange(0, 2).t();
}

}  // namespace qm::detect
