// Lets OpenCV, as an independent oracle, look at the same numbers as the code under test.
#pragma once

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <vector>

#include "src/numeric/matrix.h"

namespace qm {

/// A cv::Mat with a row-pointer header over the same cells.
template <typename T>
class Shared : public cv::Mat_<T> {
 public:
  Shared(int rows, int cols) : Shared(cv::Mat::zeros(rows, cols, CV_64F)) {}
  explicit Shared(const cv::Mat& values) {
    values.convertTo(*this, cv::DataType<T>::type);
    for (int i = 0; i < this->rows; ++i) table_.push_back((*this)[i]);
    header_ = {this->rows, this->cols, table_.data()};
  }
  Shared(const Shared&) = delete;

  RowMatrix<T>* get() { return &header_; }

 private:
  std::vector<T*> table_;
  RowMatrix<T> header_;
};

inline cv::Mat1d Random(int rows, int cols) {
  cv::Mat1d m(rows, cols);
  cv::randu(m, -1.0, 1.0);
  return m;
}

inline cv::Mat1d WellConditioned(int n) { return 0.3 * Random(n, n) + 1.5 * cv::Mat1d::eye(n, n); }

inline cv::Mat1d Rows(int rows, std::vector<double> cells) {
  return cv::Mat1d(cells, true).reshape(1, rows);
}

inline testing::AssertionResult Near(cv::InputArray actual, cv::InputArray expected, double limit) {
  cv::Mat a, b;
  actual.getMat().convertTo(a, CV_64F);
  expected.getMat().convertTo(b, CV_64F);
  if (a.size() == b.size() && cv::checkRange(a) && cv::norm(a, b, cv::NORM_INF) <= limit) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "\n" << a << "\ninstead of\n" << b;
}

}  // namespace qm
