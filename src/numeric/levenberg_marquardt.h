// Nonlinear least squares: finds the n parameters that minimise the sum of squares of m residuals
// by the Levenberg-Marquardt method with a trust region.
//
// The single-precision minimiser serves the per-frame lane fits: it takes an analytic Jacobian and
// never allocates. The double-precision one serves calibration and uses forward differences. Each
// has one process-wide work block, so only one run of a precision may be active at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "adas/levenberg_marquardt.h"

namespace qm {

// The control records are the host's, in "adas/levenberg_marquardt.h".
template <typename T>
struct LevmarqtConfigOf;
template <>
struct LevmarqtConfigOf<float> {
  using type = ::dax_levmarqt_config_struct;
};
template <>
struct LevmarqtConfigOf<double> {
  using type = ::levmarqt_config_struct;
};
template <typename T>
using LevmarqtConfig = typename LevmarqtConfigOf<T>::type;

template <typename T>
struct LevmarqtStatus {
  T fnorm = 0;             ///< Euclidean norm of the final residuals
  int32_t n_evals = 0;     ///< residual evaluations
  int32_t outcome = 0;     ///< a LevmarqtOutcome
  int32_t user_break = 0;  ///< set by the residual function to stop the run
};

using ::dax_levmarqt_config_struct;
using dax_levmarqt_status_struct = LevmarqtStatus<float>;
using ::levmarqt_config_struct;
using levmarqt_status_struct = LevmarqtStatus<double>;

// The defaults and the outcome texts.
using ::dax_levmarqt_config_double;
using ::dax_levmarqt_config_float;
using ::dax_levmarqt_config_float_imu;
using ::dax_levmarqt_infmsg;
using ::dax_levmarqt_shortmsg;
using ::levmarqt_config_double;
using ::levmarqt_config_float;
using ::levmarqt_infmsg;
using ::levmarqt_shortmsg;

/// How a run ended; indexes the text tables.
enum LevmarqtOutcome : int32_t {
  kOutcomeFoundZero,
  kOutcomeConvergedSum,
  kOutcomeConvergedStep,
  kOutcomeConvergedBoth,
  kOutcomeDegenerate,
  kOutcomeCallLimit,
  kOutcomeStalledSum,
  kOutcomeStalledStep,
  kOutcomeStalledGradient,
  kOutcomeNoMemory,
  kOutcomeInvalidInput,
  kOutcomeUserBreak,
  kLevmarqtOutcomeCount
};

static_assert(kLevmarqtOutcomeCount == LEVMARQT_OUTCOMES);

/// What a minimiser returns. Callers judge a fit by ranges of these values.
enum LevmarqtResult : int {
  kLevmarqtBadParameterCount = 1,
  kLevmarqtTooFewResiduals = 2,
  kLevmarqtBadTolerance = 3,
  kLevmarqtBadPatience = 4,
  kLevmarqtBadStepBound = 5,
  kLevmarqtBadScaling = 6,
  kLevmarqtNoMemory = 7,
  kLevmarqtFoundZero = 8,
  kLevmarqtConvergedSum = 9,
  kLevmarqtConvergedStep = 10,
  kLevmarqtConvergedBoth = 11,
  kLevmarqtDegenerate = 12,
  kLevmarqtCallLimit = 13,
  kLevmarqtStalledSum = 14,
  kLevmarqtStalledStep = 15,
  kLevmarqtStalledGradient = 16,
  kLevmarqtInvalidInput = 17,
  kLevmarqtUserBreak = 18,
};

/// Writes the m residuals at `par`. Setting `*user_break` stops the run.
template <typename T>
using ResidualFunction = void (*)(const T* par, int m, const void* data, T* residuals,
                                  int* user_break);

/// Writes the derivative of residual i by parameter j at jacobian[j * m + i]. The array arrives
/// zeroed.
using JacobianFunction = void (*)(const float* par, int n, int m, const void* data,
                                  float* jacobian);

/// Elements of a work block that serves every run of up to n parameters and m residuals.
constexpr size_t LevmarqtWorkSize(size_t n, size_t m) { return 2 * n + m * (n + 6); }

/// Sets the single-precision work block: the caller's `buffer` of LevmarqtWorkSize(n, m) floats, or
/// one of its own when that is null. Returns the block; null when memory ran out.
float* dax_levmarqt_minimizer_init(float* buffer, int n, int m);
/// Forgets the block, and frees it unless it is the caller's.
void dax_levmarqt_minimizer_release();

/// Moves `par` from the start point to the last accepted one, and returns a LevmarqtResult:
/// kLevmarqtNoMemory when there is no work block or the problem does not fit into it.
int dax_levmarqt_minimizer(int n, float* par, int m, const void* data,
                           ResidualFunction<float> residuals, JacobianFunction jacobian,
                           const dax_levmarqt_config_struct* config,
                           dax_levmarqt_status_struct* status);

/// Allocates the double-precision work block: 1, or 0 when memory ran out.
int levmarqt_minimizer_init(int n, int m);
void levmarqt_minimizer_release();

/// As dax_levmarqt_minimizer, but a run that finds no fitting work block allocates its own.
int levmarqt_minimizer(int n, double* par, int m, const void* data,
                       ResidualFunction<double> residuals, const levmarqt_config_struct* config,
                       levmarqt_status_struct* status);

/// One progress line: `n` parameters and a norm.
void levmarqdt_print_pars(int n, const double* par, double fnorm, FILE* stream);

}  // namespace qm
