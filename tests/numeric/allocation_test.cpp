// A steady fit allocates nothing: the minimisers run per frame.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <opencv2/core.hpp>

#include "src/numeric/levenberg_marquardt.h"
#include "tests/support/allocation_count.h"

namespace qm {
namespace {

constexpr int kParameters = 2;
constexpr int kSamples = 50;
constexpr double kScale = 1.5, kRate = -0.7;

// Samples of kScale * exp(kRate * t) for t from 0 to 1.
template <typename T>
void DecayResiduals(const T* par, int m, const void*, T* residuals, int*) {
  for (int i = 0; i < m; ++i) {
    const T t = static_cast<T>(i) / m;
    residuals[i] = par[0] * std::exp(par[1] * t) - static_cast<T>(kScale * std::exp(kRate * t));
  }
}

void DecayJacobian(const float* par, int, int m, const void*, float* jacobian) {
  for (int i = 0; i < m; ++i) {
    const float t = static_cast<float>(i) / m;
    jacobian[i] = std::exp(par[1] * t);
    jacobian[m + i] = par[0] * t * jacobian[i];
  }
}

TEST(AllocationCount, SeesOperatorNewAndAlignedBuffers) {
  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  std::unique_ptr<int> kept;  // so that the compiler cannot leave the allocation out
  EXPECT_EQ(test::AllocationsDuring([&] { kept = std::make_unique<int>(); }), 1u);
  void* aligned = nullptr;
  EXPECT_EQ(test::AllocationsDuring([&] { ASSERT_EQ(posix_memalign(&aligned, 64, 100), 0); }), 1u);
  std::free(aligned);
#if !defined(__SANITIZE_ADDRESS__)
  // The C library refuses an alignment that is no power of two, and allocates nothing for it. (The
  // address sanitizer's runtime, which then owns the function, reports such a call as an error.)
  for (const size_t bad_alignment : {size_t{0}, size_t{24}, sizeof(void*) / 2}) {
    EXPECT_EQ(test::AllocationsDuring([&] {
                EXPECT_EQ(posix_memalign(&aligned, bad_alignment, 100), EINVAL) << bad_alignment;
              }),
              0u);
  }
#endif
  void* page = nullptr;
  EXPECT_EQ(test::AllocationsDuring([&] { page = pvalloc(100); }), 1u);
  std::free(page);
  EXPECT_GE(test::AllocationsDuring([] { cv::Mat1b(64, 64).setTo(1); }), 1u);
  EXPECT_EQ(test::AllocationsDuring([] {}), 0u);
}

TEST(Minimisers, ASteadyFitAllocatesNothing) {
  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  ASSERT_NE(dax_levmarqt_minimizer_init(nullptr, kParameters, kSamples), nullptr);
  ASSERT_EQ(levmarqt_minimizer_init(kParameters, kSamples), 1);
  const auto fit_single = [] {
    float par[kParameters] = {1, 0};
    dax_levmarqt_status_struct status;
    dax_levmarqt_minimizer(kParameters, par, kSamples, nullptr, DecayResiduals<float>,
                           DecayJacobian, &dax_levmarqt_config_float_imu, &status);
    EXPECT_NEAR(par[0], kScale, 1e-3);
    EXPECT_NEAR(par[1], kRate, 1e-3);
  };
  const auto fit_double = [] {
    double par[kParameters] = {1, 0};
    levmarqt_status_struct status;
    levmarqt_minimizer(kParameters, par, kSamples, nullptr, DecayResiduals<double>,
                       &levmarqt_config_double, &status);
    EXPECT_NEAR(par[0], kScale, 1e-6);
    EXPECT_NEAR(par[1], kRate, 1e-6);
  };
  fit_single();
  fit_double();
  EXPECT_EQ(test::AllocationsDuring(fit_single), 0u);
  EXPECT_EQ(test::AllocationsDuring(fit_double), 0u);
  dax_levmarqt_minimizer_release();
  levmarqt_minimizer_release();
}

}  // namespace
}  // namespace qm
