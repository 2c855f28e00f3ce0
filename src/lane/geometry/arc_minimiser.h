#pragma once

#include "src/lane/geometry/arc_model.h"
#include "src/numeric/levenberg_marquardt.h"

namespace qm::lane {

enum class FitResult {
  kTooFewLanes = -1,
  kConverged = 0,
  kNotConverged = 1,  ///< The parameters are the best found, and are used all the same.
  kRefused = 2,       ///< Refused by the minimiser, or not finite: the parameters are worthless.
  kTooLarge = 4,
};

[[nodiscard]] constexpr bool IsUsable(FitResult result) {
  return result == FitResult::kConverged || result == FitResult::kNotConverged;
}

/// A model in the form that the minimiser calls.
struct ArcProblem {
  const void* data;
  int residual_count;
  ResidualFunction<float> residuals;
  JacobianFunction jacobian;
};

/// Gives the minimiser its process-wide work block, sized for the largest arc model.
void PrepareMinimiser();

/// Improves `parameters` in place, without allocating. One thread at a time.
[[nodiscard]] FitResult Minimise(const ArcProblem& problem,
                                 const dax_levmarqt_config_struct& config,
                                 ArcParameters& parameters);

// The minimiser's two callbacks for a function that builds a model from the problem's data.

template <typename Data, ArcModel (*MakeModel)(const Data&)>
void ModelResiduals(const float* parameters, int /*m*/, const void* data, float* residuals,
                    int* /*user_break*/) {
  MakeModel(*static_cast<const Data*>(data)).Residuals(parameters, residuals);
}

template <typename Data, ArcModel (*MakeModel)(const Data&)>
void ModelJacobian(const float* parameters, int /*n*/, int /*m*/, const void* data,
                   float* jacobian) {
  MakeModel(*static_cast<const Data*>(data)).Jacobian(parameters, jacobian);
}

}  // namespace qm::lane
