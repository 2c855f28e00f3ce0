/*
 * Fits parameters by minimising the norm of a residual vector with the Levenberg-Marquardt method.
 * An entry function resets the status and checks the input through Admit, then Minimise starts a
 * Run if a work block is large enough. A Run linearises the residuals, factorises the Jacobian and
 * tries damped steps until one is accepted or a test ends it. Its arrays all lie in one WorkBlock
 * and several lend their space to one another, so the order of its steps matters. The float and
 * double blocks outlive the calls: init fills them and release empties them.
 */
#include "src/numeric/levenberg_marquardt.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <utility>

#include "src/numeric/levmarqt_report.h"
#include "src/numeric/trust_region.h"

namespace qm {

namespace {

using detail::Trial;

// Indexed by outcome, so the order must follow the outcome codes; the assertion below checks the
// length, not the order.
constexpr LevmarqtResult kResultOfOutcome[] = {
    kLevmarqtFoundZero,       kLevmarqtConvergedSum, kLevmarqtConvergedStep, kLevmarqtConvergedBoth,
    kLevmarqtDegenerate,      kLevmarqtCallLimit,    kLevmarqtStalledSum,    kLevmarqtStalledStep,
    kLevmarqtStalledGradient, kLevmarqtNoMemory,     kLevmarqtInvalidInput,  kLevmarqtUserBreak,
};
static_assert(std::size(kResultOfOutcome) == kLevmarqtOutcomeCount);

template <typename T>
class WorkBlock {
 public:
  /// Uses the caller's `buffer`, or allocates when it is null. Stays empty when memory runs out.
  void Reset(T* buffer, int n, int m) {
    *this = {};
    // The 6.0 and 2.0 make this a double calculation, so large sizes are refused instead of
    // overflowing an int.
    if (n < 0 || m < 0 || (n + 6.0) * (m + 2.0) * sizeof(T) > INT32_MAX) return;
    const size_t size = LevmarqtWorkSize(n, m);
    if (buffer == nullptr) {
      owned_.reset(new (std::nothrow) T[size]);
      buffer = owned_.get();
    }
    // The pivots are allocated even when the caller supplies the buffer.
    pivots_.reset(new (std::nothrow) int[n]);
    if (buffer == nullptr || !pivots_) return;
    // Set last: values_ stays null and the sizes zero unless both buffer and pivots exist. A
    // caller's buffer is not owned and must outlive its use here.
    values_ = buffer;
    size_ = size;
    max_parameters_ = n;
  }

  // Counts two arrays of m, the n x m Jacobian and five arrays of n: n = 3, m = 10 needs 5 * 10 +
  // 15 = 65 values. A smaller n may come with a larger m than at Reset, but n is bounded
  // separately by the pivots.
  bool Fits(int n, int m) const {
    return n <= max_parameters_ && (uint64_t{2} + n) * m + uint64_t{5} * n <= size_;
  }

  T* values() const { return values_; }
  int* pivots() const { return pivots_.get(); }

 private:
  T* values_ = nullptr;
  size_t size_ = 0;
  int max_parameters_ = 0;
  std::unique_ptr<T[]> owned_;
  std::unique_ptr<int[]> pivots_;
};

// Shared by all calls of their type, so runs that use the same block must not overlap in time.
WorkBlock<float> LM_BUFFER;
WorkBlock<double> LM_BUFFER_DOUBLE;

template <typename T>
struct Problem {
  int n;
  T* par;
  int m;
  const void* data;
  ResidualFunction<T> residuals;
  /// Null for forward differences.
  void (*jacobian)(const T* par, int n, int m, const void* data, T* jacobian);
};

/// One minimisation. Each outer iteration linearises the residuals; its inner iterations shrink the
/// trust region until a step within it lowers their sum of squares.
template <typename T>
class Run {
 public:
  // Keeps references to the problem, config and status and pointers into the block, so all of them
  // must outlive the run.
  Run(const Problem<T>& problem, const LevmarqtConfig<T>& config, const WorkBlock<T>& block,
      LevmarqtStatus<T>* status)
      : problem_(problem),
        n_(problem.n),
        m_(problem.m),
        par_(problem.par),
        config_(config),
        status_(*status),
        report_(n_, config),
        pivots_(block.pivots()),
        residuals_(block.values()) {}

  int Execute() {
    const LevmarqtOutcome outcome = Iterate();
    status_.outcome = outcome;
    // residuals_ holds the values at the last accepted point, not those of a rejected trial.
    status_.fnorm = levmarqdt_enorm(m_, residuals_);
    report_.End(outcome, par_norm_, par_, status_.fnorm);
    return kResultOfOutcome[outcome];
  }

 private:
  using End = std::optional<LevmarqtOutcome>;

  /// A step is taken when it achieves this share of the reduction that it promised.
  static constexpr T kAcceptedRatio = static_cast<T>(1e-4);

  LevmarqtOutcome Iterate() {
    // Execute takes the norm of this array even if the user stops at the first evaluation, so it
    // must not hold leftovers.
    std::fill_n(residuals_, m_, T{0});
    std::fill_n(scale_, n_, T{1});
    if (!Evaluate(par_, residuals_)) return kOutcomeUserBreak;
    residual_norm_ = levmarqdt_enorm(m_, residuals_);
    report_.Start(par_, residual_norm_);
    // Later steps divide by this norm, so a vanishing one has to end the run here.
    if (residual_norm_ <= kLevmarqtSmallestNorm) return kOutcomeFoundZero;

    for (int outer = 0;; ++outer) {
      if (!Linearise()) return kOutcomeUserBreak;
      report_.Jacobian(n_, m_, jacobian_);
      // Overwrites the Jacobian with its factors, which is why each outer iteration builds a new
      // one.
      Factorise();
      gradient_cosine_ = GradientCosine();
      if (gradient_cosine_ <= config_.gtol) return kOutcomeDegenerate;
      if (outer == 0) {
        OpenTrustRegion();
      } else if (config_.scale_diag != 0) {
        // Scales can grow but not shrink. The column norms must be read before Descend, whose
        // first step reuses their space.
        for (int j = 0; j < n_; ++j) scale_[j] = std::max(scale_[j], column_norms_[j]);
      }
      if (const End end = Descend(outer)) return *end;
    }
  }

  /// Tries steps until one is taken or the run ends.
  End Descend(int outer) {
    for (int inner = 0;; ++inner) {
      Trial<T> trial = ProposeStep();
      // The initial radius is a guess; during the first outer iteration it is cut to the length of
      // the step actually proposed.
      if (outer == 0) radius_ = std::min(radius_, trial.length);
      if (!TryStep(&trial)) return kOutcomeUserBreak;
      report_.Step(outer, inner, damping_, radius_, trial, trial_par_);
      AdaptTrustRegion(trial);
      const bool accepted = trial.ratio >= kAcceptedRatio;
      if (accepted) Accept(trial);
      // Tested after Accept, so that the tests see the new residual and parameter norms along with
      // the adapted radius. A rejected step is tested too, as a shrinking radius can end the run.
      const End end = TestForEnd(trial);
      if (end || accepted) return end;
    }
  }

  /// False when the residual function asks to stop.
  bool Evaluate(const T* par, T* residuals) {
    problem_.residuals(par, m_, problem_.data, residuals, &status_.user_break);
    // Evaluations for forward differences count as well, n for each full Jacobian.
    ++status_.n_evals;
    return status_.user_break == 0;
  }

  bool Linearise() {
    if (problem_.jacobian == nullptr) return TakeForwardDifferences();
    // Cleared first, so the callback may leave zero entries unwritten. It stores by columns, as J
    // reads them.
    std::fill_n(jacobian_, n_ * m_, T{0});
    problem_.jacobian(par_, n_, m_, problem_.data, jacobian_);
    return true;
  }

  bool TakeForwardDifferences() {
    const T relative = std::sqrt(std::max(config_.epsilon, static_cast<T>(kLevmarqtResolution)));
    for (int j = 0; j < n_; ++j) {
      const T value = par_[j];
      // The step follows the size of the parameter but has a floor: with relative = 0.01, a value
      // of 5 moves by 0.05 and a value of 0 by 0.0001.
      const T step = std::max(relative * relative, relative * std::abs(value));
      par_[j] += step;
      if (!Evaluate(par_, trial_residuals_)) return false;
      // Restores the saved value; subtracting the step again could leave a rounding error.
      par_[j] = value;
      for (int i = 0; i < m_; ++i) J(i, j) = (trial_residuals_[i] - residuals_[i]) / step;
    }
    return true;
  }

  /// Leaves R in the upper triangle of the Jacobian, and the matching part of Q' f in `qtf_`.
  void Factorise() {
    // step_ is free until ProposeStep, so it lends its space to the diagonal of R.
    T* const r_diagonal = step_;
    levmarqdt_qrfac(m_, n_, jacobian_, pivots_, r_diagonal, column_norms_, scaled_step_);
    std::copy_n(residuals_, m_, trial_residuals_);
    for (int j = 0; j < n_; ++j) {
      // The reflection is applied while column j still holds it; only then does the diagonal of R
      // take its place. Working on a copy keeps residuals_ intact.
      ApplyReflection(m_, jacobian_, j, trial_residuals_);
      J(j, j) = r_diagonal[j];
      qtf_[j] = trial_residuals_[j];
    }
  }

  /// The largest cosine between the residuals and a column of the Jacobian.
  T GradientCosine() const {
    T largest = 0;
    for (int j = 0; j < n_; ++j) {
      // Column j of R belongs to parameter pivots_[j], while the norms are in parameter order. A
      // zero column is skipped, since it has no direction and would divide by zero.
      const T norm = column_norms_[pivots_[j]];
      if (norm == 0) continue;
      // Q keeps inner products, so R's column times Q' f equals the Jacobian column times f. A
      // product of 6 with norms 3 and 4 gives a cosine of 0.5.
      const T product = std::inner_product(qtf_, qtf_ + j + 1, &J(0, j), T{0});
      largest = std::max(largest, std::abs(product / norm / residual_norm_));
    }
    return largest;
  }

  void OpenTrustRegion() {
    if (config_.scale_diag != 0) {
      // A parameter without influence gets scale 1, as a zero scale would drop it from the step
      // length.
      for (int j = 0; j < n_; ++j) scale_[j] = column_norms_[j] != 0 ? column_norms_[j] : T{1};
    }
    MeasureParameters();
    if (config_.scale_diag != 0) report_.Scaling(par_, par_norm_);
    // With all parameters at zero the radius would be zero too, so stepbound itself is used.
    radius_ = par_norm_ != 0 ? config_.stepbound * par_norm_ : config_.stepbound;
  }

  void MeasureParameters() {
    for (int j = 0; j < n_; ++j) scaled_step_[j] = scale_[j] * par_[j];
    par_norm_ = levmarqdt_enorm(n_, scaled_step_);
  }

  /// Fills `step_`, to be subtracted from the parameters, and what the linear model expects of it.
  Trial<T> ProposeStep() {
    // Borrows the trial residuals, which TryStep refills. It needs n entries of an array of m, so
    // n must not exceed m.
    T* const spare = trial_residuals_;
    levmarqdt_lmpar(n_, jacobian_, m_, pivots_, scale_, qtf_, radius_, &damping_, step_, trial_par_,
                    spare, scaled_step_);
    for (int i = 0; i < n_; ++i) {
      spare[i] = 0;
      // R times the permuted step: its norm is the change of the residuals in the linear model.
      for (int j = i; j < n_; ++j) spare[i] += J(i, j) * step_[pivots_[j]];
    }
    Trial<T> trial{};
    trial.length = levmarqdt_enorm(n_, scaled_step_);
    const T model_share = ShareOfSquares(levmarqdt_enorm(n_, spare));
    const T damping_share = damping_ * ShareOfSquares(trial.length);
    // With a residual norm of 10, a model norm of 6, a step length of 4 and damping 0.5, the
    // shares are 0.36 and 0.08, so 0.36 + 2 * 0.08 = 0.52 is predicted.
    trial.predicted = model_share + 2 * damping_share;
    // The true slope is minus the sum of the shares. The users' fits are tuned to the way this
    // difference shrinks the region.
    trial.slope = damping_share - model_share;
    return trial;
  }

  bool TryStep(Trial<T>* trial) {
    for (int j = 0; j < n_; ++j) trial_par_[j] = par_[j] - step_[j];
    if (!Evaluate(trial_par_, trial_residuals_)) return false;
    trial->residual_norm = levmarqdt_enorm(m_, trial_residuals_);
    // The share of the sum of squares removed: from norm 10 to 8 it is 1 - 0.64 = 0.36, and 0.36 /
    // 0.52 gives a ratio of 0.69. A prediction of zero gives ratio 0, which rejects the step.
    trial->actual = 1 - ShareOfSquares(trial->residual_norm);
    trial->ratio = trial->predicted != 0 ? trial->actual / trial->predicted : T{0};
    return true;
  }

  void AdaptTrustRegion(const Trial<T>& trial) {
    constexpr T kPoorRatio = 0.25, kGoodRatio = 0.75;
    constexpr auto kTenth = static_cast<T>(0.1);
    // A norm ten times the old one gives 1 - 100 = -99. Beyond that the slope formula is skipped
    // and the region shrinks to a tenth.
    constexpr T kTenfoldNorm = -99;
    if (trial.ratio >= kGoodRatio) {
      radius_ = 2 * trial.length;
      damping_ /= 2;
    } else if (trial.ratio > kPoorRatio) {
      // Zero damping means the region did not restrain the step, so the radius may follow its
      // length; otherwise a middling ratio changes nothing.
      if (damping_ == 0) radius_ = 2 * trial.length;
    } else {  // also when the residuals are not numbers at the trial point
      T factor = kTenth;
      if (trial.actual >= 0) {
        factor = 0.5;
      } else if (trial.actual > kTenfoldNorm) {
        // For slope -0.28 and actual -1 the factor is -0.28 / -1.56 = 0.18; it is held at 0.1 or
        // more.
        factor = std::max(trial.slope / (2 * trial.slope + trial.actual), kTenth);
      }
      radius_ = factor * std::min(radius_, trial.length / kTenth);
      // The factor is below 1, so damping rises as the radius falls.
      damping_ /= factor;
    }
  }

  void Accept(const Trial<T>& trial) {
    std::copy_n(trial_par_, n_, par_);
    std::copy_n(trial_residuals_, m_, residuals_);
    residual_norm_ = trial.residual_norm;
    // Must follow the copy of the parameters. It overwrites scaled_step_, whose length is already
    // kept in the trial.
    MeasureParameters();
  }

  End TestForEnd(const Trial<T>& trial) const {
    const auto sum_settled = [&](double tolerance) {
      // Both the achieved and the promised reduction must be small; the ratio bound rejects a step
      // that gained far more than the model foresaw.
      return std::abs(trial.actual) <= tolerance && trial.predicted <= tolerance &&
             trial.ratio <= 2;
    };
    const bool step_settled = radius_ <= config_.xtol * par_norm_;
    if (residual_norm_ <= kLevmarqtSmallestNorm) return kOutcomeFoundZero;
    if (sum_settled(config_.ftol)) {
      return step_settled ? kOutcomeConvergedBoth : kOutcomeConvergedSum;
    }
    if (step_settled) return kOutcomeConvergedStep;
    // Widened so the product cannot overflow. With patience 100 and n = 3 the run ends once 400
    // evaluations are reached.
    if (status_.n_evals >= int64_t{config_.patience} * (n_ + 1)) return kOutcomeCallLimit;
    // Repeats the tests at the resolution limit, so a run with tighter tolerances still ends when
    // no progress can be resolved.
    if (sum_settled(kLevmarqtResolution)) return kOutcomeStalledSum;
    if (radius_ <= kLevmarqtResolution * par_norm_) return kOutcomeStalledStep;
    if (gradient_cosine_ <= kLevmarqtResolution) return kOutcomeStalledGradient;
    return std::nullopt;
  }

  // Divides before squaring, so large norms do not overflow.
  T ShareOfSquares(T norm) const { return (norm / residual_norm_) * (norm / residual_norm_); }

  T& J(int i, int j) const { return jacobian_[j * m_ + i]; }

  const Problem<T>& problem_;
  const int n_;
  const int m_;
  T* const par_;
  const LevmarqtConfig<T>& config_;
  LevmarqtStatus<T>& status_;
  const detail::ProgressReport<T> report_;

  // The work block, as WorkBlock::Fits counts it.
  int* const pivots_;
  // Each pointer is built from the one before it, and members are initialised in order of
  // declaration, so this order must not change.
  T* const residuals_;
  T* const scale_ = residuals_ + m_;
  T* const qtf_ = scale_ + n_;
  T* const jacobian_ = qtf_ + n_;
  T* const step_ = jacobian_ + n_ * m_;
  T* const trial_par_ = step_ + n_;
  T* const scaled_step_ = trial_par_ + n_;
  T* const trial_residuals_ = scaled_step_ + n_;
  T* const column_norms_ = trial_par_;  // not needed once an outer iteration proposes a step

  T residual_norm_ = 0;
  T par_norm_ = 0;  ///< scaled
  T gradient_cosine_ = 0;
  T radius_ = 0;
  // Kept between steps: levmarqdt_lmpar receives the last value and updates it.
  T damping_ = 0;
};

/// Resets the status and checks the input; a LevmarqtResult when the run cannot start, else 0.
template <typename T>
int Admit(const Problem<T>& problem, const LevmarqtConfig<T>& config, LevmarqtStatus<T>* status) {
  // Reset before the check, so a refused call does not report the counts of an earlier run.
  status->n_evals = 0;
  status->user_break = 0;
  const int fault = detail::CheckInput<T>(problem.n, problem.m, config);
  status->outcome = fault != 0 ? kOutcomeInvalidInput : 0;
  return fault;
}

template <typename T>
int Minimise(const Problem<T>& problem, const LevmarqtConfig<T>& config, const WorkBlock<T>& block,
             LevmarqtStatus<T>* status) {
  if (block.Fits(problem.n, problem.m)) return Run<T>(problem, config, block, status).Execute();
  status->outcome = kOutcomeNoMemory;
  return kLevmarqtNoMemory;
}

}  // namespace

// Must precede dax_levmarqt_minimizer, which has no block of its own to fall back on. Returns null
// when the size is refused or memory runs out.
float* dax_levmarqt_minimizer_init(float* buffer, int n, int m) {
  LM_BUFFER.Reset(buffer, n, m);
  return LM_BUFFER.values();
}

// Frees what Reset allocated; a caller's buffer is merely forgotten.
void dax_levmarqt_minimizer_release() { LM_BUFFER = {}; }

int dax_levmarqt_minimizer(int n, float* par, int m, const void* data,
                           ResidualFunction<float> residuals, JacobianFunction jacobian,
                           const dax_levmarqt_config_struct* config,
                           dax_levmarqt_status_struct* status) {
  const Problem<float> problem = {n, par, m, data, residuals, jacobian};
  if (const int fault = Admit(problem, *config, status)) return fault;
  return Minimise(problem, *config, LM_BUFFER, status);
}

int levmarqt_minimizer_init(int n, int m) {
  LM_BUFFER_DOUBLE.Reset(nullptr, n, m);
  return LM_BUFFER_DOUBLE.values() != nullptr ? 1 : 0;
}

void levmarqt_minimizer_release() { LM_BUFFER_DOUBLE = {}; }

int levmarqt_minimizer(int n, double* par, int m, const void* data,
                       ResidualFunction<double> residuals, const levmarqt_config_struct* config,
                       levmarqt_status_struct* status) {
  const Problem<double> problem = {n, par, m, data, residuals, nullptr};
  if (const int fault = Admit(problem, *config, status)) return fault;
  // The shared block is optional here: without a fitting one, a temporary block serves this call
  // and is freed on return.
  if (LM_BUFFER_DOUBLE.Fits(n, m)) return Minimise(problem, *config, LM_BUFFER_DOUBLE, status);
  WorkBlock<double> own_block;
  own_block.Reset(nullptr, n, m);
  return Minimise(problem, *config, own_block, status);
}

void levmarqdt_print_pars(int n, const double* par, double fnorm, FILE* stream) {
  detail::PrintParameterLine(stream, n, par, fnorm);
}

}  // namespace qm
