/*
 * Runs the Levenberg-Marquardt minimiser on an arc problem and sorts its result codes into usable
 * and worthless ones; `PrepareMinimiser` must have supplied the work block first.
 */
#include "src/lane/geometry/arc_minimiser.h"

#include <array>
#include <cmath>

namespace qm::lane {

void PrepareMinimiser() {
  // 125 priors and 15 lanes of 200 points make 3125 rows, for up to 20 parameters.
  constexpr int kMaxResiduals = kMaxArcPriors + kMaxArcLanes * kMaxArcPoints;
  static std::array<float, LevmarqtWorkSize(kMaxArcParameters, kMaxResiduals)> work;
  dax_levmarqt_minimizer_init(work.data(), kMaxArcParameters, kMaxResiduals);
}

FitResult Minimise(const ArcProblem& problem, const dax_levmarqt_config_struct& config,
                   ArcParameters& parameters) {
  dax_levmarqt_status_struct status;
  const int result =
      dax_levmarqt_minimizer(parameters.size(), parameters.begin(), problem.residual_count,
                             problem.data, problem.residuals, problem.jacobian, &config, &status);

  const bool refused = result <= kLevmarqtNoMemory || result == kLevmarqtInvalidInput;
  // A single NaN accepted here would pass into the caller's stored fit and its next start.
  const bool finite = std::isfinite(status.fnorm) &&
                      parameters.CountIf([](float value) { return !std::isfinite(value); }) == 0;
  if (refused || !finite) return FitResult::kRefused;
  return result <= kLevmarqtConvergedBoth ? FitResult::kConverged : FitResult::kNotConverged;
}

}  // namespace qm::lane
