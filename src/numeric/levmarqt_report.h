// Everything the minimisers print. Private to this folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "src/numeric/levenberg_marquardt.h"
#include "src/numeric/print.h"

namespace qm::detail {

template <typename T>
void PrintParameters(FILE* stream, int n, const T* par) {
  for (int j = 0; j < n; ++j) Print(stream, " %16.9g", double{par[j]});
}

template <typename T>
void PrintParameterLine(FILE* stream, int n, const T* par, double norm) {
  PrintParameters(stream, n, par);
  Print(stream, " => %18.11g\n", norm);
}

/// Complains of the first fault in a run's input and returns its LevmarqtResult; 0 without one.
template <typename T>
int CheckInput(int n, int m, const LevmarqtConfig<T>& config) {
  if (n < 1) {
    Print(stderr, "levmarqt: invalid number of parameters %i\n", n);
    return kLevmarqtBadParameterCount;
  }
  if (m < n) {
    Print(stderr, "levmarqt: number of data points (%i) smaller than number of parameters (%i)\n",
          m, n);
    return kLevmarqtTooFewResiduals;
  }
  if (config.ftol < 0 || config.xtol < 0 || config.gtol < 0) {
    Print(stderr, "levmarqt: negative tolerance (at least one of %g %g %g)\n", double{config.ftol},
          double{config.xtol}, double{config.gtol});
    return kLevmarqtBadTolerance;
  }
  if (config.patience < 1) {
    // The records are the host's to change, so the limit may lie beyond an int.
    const int64_t limit = int64_t{config.patience} * (int64_t{n} + 1);
    Print(stderr, "levmarqt: nonpositive function evaluations limit %i\n",
          static_cast<int>(std::max<int64_t>(limit, INT32_MIN)));
    return kLevmarqtBadPatience;
  }
  if (config.stepbound <= 0) {
    Print(stderr, "levmarqt: nonpositive stepbound %g\n", double{config.stepbound});
    return kLevmarqtBadStepBound;
  }
  if (config.scale_diag != 0 && config.scale_diag != 1) {
    Print(stderr, "levmarqt: logical variable scale_diag=%i, should be 0 or 1\n",
          config.scale_diag);
    return kLevmarqtBadScaling;
  }
  return 0;
}

/// What one trial step promised and what it gave. Reductions are shares of the sum of squares.
template <typename T>
struct Trial {
  T length;         ///< scaled norm of the step
  T predicted;      ///< reduction by the linear model
  T slope;          ///< measure of the model's slope along the step
  T residual_norm;  ///< at the trial point
  T actual;         ///< reduction found
  T ratio;          ///< actual over predicted
};

/// The progress printout of one run, at the configured level.
template <typename T>
class ProgressReport {
 public:
  ProgressReport(int n, const LevmarqtConfig<T>& config)
      : config_(config),
        level_(config.print_level),
        stream_(config.print_file != nullptr ? config.print_file : stdout),
        shown_(config.print_max_pars == -1 ? n : std::min(config.print_max_pars, n)) {}

  void Start(const T* par, T residual_norm) const {
    if (level_ != 0) Line("levmarqt start ", par, residual_norm);
  }

  void Jacobian(int n, int m, const T* jacobian) const {
    if (level_ < 10) return;
    Print(stdout, "\nlevmarqt Jacobian\n");
    for (int i = 0; i < m; ++i) {
      Print(stdout, "  ");
      for (int j = 0; j < n; ++j) Print(stdout, "%.5e ", double{jacobian[j * m + i]});
      Print(stdout, "\n");
    }
  }

  void Scaling(const T* par, T scaled_norm) const {
    if (level_ >= 2) Line("levmarqt diag  ", par, scaled_norm);
    if (level_ < 3) return;
    Print(stream_,
          "  o  i     lmpar    prered          ratio    dirder      delta      pnorm               "
          "  fnorm");
    for (int j = 0; j < shown_; ++j) Print(stream_, "               p%i", j);
    Print(stream_, "\n");
  }

  void Step(int outer, int inner, T damping, T radius, const Trial<T>& trial, const T* par) const {
    if (level_ == 2) {
      Print(stream_, "levmarqt (%i:%i) ", outer, inner);
      PrintParameterLine(stream_, shown_, par, trial.residual_norm);
    } else if (level_ >= 3) {
      Print(stdout, "%3i %2i %9.2g %9.2g %14.6g %9.2g %10.3e %10.3e %21.15e", outer, inner,
            double{damping}, double{trial.predicted}, double{trial.ratio}, double{trial.slope},
            double{radius}, double{trial.length}, double{trial.residual_norm});
      PrintParameters(stream_, shown_, par);
      Print(stream_, "\n");
    }
  }

  void End(int outcome, T scaled_norm, const T* par, T residual_norm) const {
    if (level_ >= 2) {
      Print(stdout, "levmarqt outcome (%i) xnorm %g ftol %g xtol %g\n", outcome,
            double{scaled_norm}, double{config_.ftol}, double{config_.xtol});
    }
    if (level_ % 2 != 0) Line("levmarqt final ", par, residual_norm);
  }

 private:
  void Line(const char* title, const T* par, T norm) const {
    Print(stream_, "%s", title);
    PrintParameterLine(stream_, shown_, par, norm);
  }

  const LevmarqtConfig<T>& config_;
  const int level_;
  FILE* const stream_;
  const int shown_;
};

}  // namespace qm::detail
