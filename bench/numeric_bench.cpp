/*
 * Times a fit of an exponential decay to 1 / (1 + t) by the single and the double precision
 * minimiser. The first is handed a Jacobian, the second only the residuals.
 */
#include <cmath>

#include "bench/bench.h"
#include "src/numeric/levenberg_marquardt.h"

namespace {

constexpr int kParameters = 2;
constexpr int kSamples = 200;

template <typename T>
void DecayResiduals(const T* par, int m, const void*, T* residuals, int*) {
  for (int i = 0; i < m; ++i) {
    const T t = static_cast<T>(i) / m;
    residuals[i] = par[0] * std::exp(par[1] * t) - 1 / (1 + t);
  }
}

void DecayJacobian(const float* par, int, int m, const void*, float* jacobian) {
  for (int i = 0; i < m; ++i) {
    const float t = static_cast<float>(i) / m;
    jacobian[i] = std::exp(par[1] * t);
    // The derivatives by par[1] follow all those by par[0]: with m = 200, sample 3 fills entries 3
    // and 203. It reuses the exponential stored just above, so the order matters.
    jacobian[m + i] = par[0] * t * jacobian[i];
  }
}

/// One small fit in each precision. With their work blocks set, neither may allocate.
void Minimisers(benchmark::State& state) {
  qm::dax_levmarqt_minimizer_init(nullptr, kParameters, kSamples);
  qm::levmarqt_minimizer_init(kParameters, kSamples);
  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) {
    // Set anew in each pass, so that no fit starts from the result of the one before.
    float single[kParameters] = {2, -2};
    qm::dax_levmarqt_status_struct single_status;
    qm::dax_levmarqt_minimizer(kParameters, single, kSamples, nullptr, DecayResiduals<float>,
                               DecayJacobian, &qm::dax_levmarqt_config_float, &single_status);
    double precise[kParameters] = {2, -2};
    qm::levmarqt_status_struct precise_status;
    qm::levmarqt_minimizer(kParameters, precise, kSamples, nullptr, DecayResiduals<double>,
                           &qm::levmarqt_config_double, &precise_status);
  }
}

const bench::Case kMinimisers("minimisers", Minimisers, 1.0);

}  // namespace
