/*
 * Runs the single and double precision minimisers on small problems with known answers and checks
 * the parameters found, the code returned and the number of evaluations. A Problem travels through
 * the minimiser as the opaque data pointer, and the Residuals and Jacobian callbacks turn it back
 * into residuals and derivatives. The typed fixture's Solve hides the difference between the
 * precisions: single precision gets a Jacobian and a work block, double precision neither. The
 * last two tests call the trust-region step and the norm on their own.
 */
#include "src/numeric/levenberg_marquardt.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>

#include "src/numeric/trust_region.h"
#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

using testing::AllOf;
using testing::HasSubstr;

struct Problem {
  std::vector<double> start;
  int m;
  /// Returns residual i at `p` and writes its derivatives.
  std::function<double(const std::vector<double>& p, int i, double* derivatives)> model;
  // Evaluations are counted from 1, so 0 never stops a run.
  int break_at_evaluation = 0;
  // Mutable because the callbacks see the problem through a pointer to const.
  mutable int evaluations = 0;
};

template <typename T>
void Residuals(const T* par, int m, const void* data, T* residuals, int* user_break) {
  const auto& problem = *static_cast<const Problem*>(data);
  // The model computes in double for both precisions, so just the parameters and the results are
  // rounded to T. The derivatives go into a buffer that is thrown away.
  std::vector<double> p(par, par + problem.start.size()), unused(p.size());
  for (int i = 0; i < m; ++i) residuals[i] = static_cast<T>(problem.model(p, i, unused.data()));
  *user_break = ++problem.evaluations == problem.break_at_evaluation;
}

void Jacobian(const float* par, int n, int m, const void* data, float* jacobian) {
  for (int i = 0; i < m; ++i) {
    // Zeroed afresh for each residual, so a derivative that the model does not write counts as
    // zero.
    std::vector<double> derivatives(n);
    static_cast<const Problem*>(data)->model({par, par + n}, i, derivatives.data());
    // Adds to what is there, so it depends on the minimiser clearing the Jacobian before each
    // call. Solve's NaN-filled block would expose one that did not.
    for (int j = 0; j < n; ++j) jacobian[j * m + i] += static_cast<float>(derivatives[j]);
  }
}

Problem Rosenbrock() {
  return {{-1.2, 1.0}, 2, [](const std::vector<double>& p, int i, double* d) {
            d[0] = i == 0 ? -20 * p[0] : -1;
            d[1] = i == 0 ? 10 : 0;
            return i == 0 ? 10 * (p[1] - p[0] * p[0]) : 1 - p[0];
          }};
}

/// Each instant is measured twice with opposite errors, so the best fit is the true (5, -0.7, 1).
constexpr double kError = 0.05;
Problem NoisyDecay() {
  return {{1.0, -0.1, 0.5}, 40, [](const std::vector<double>& p, int i, double* d) {
            // Integer division pairs the samples: 0 and 1 are at t = 0, 2 and 3 at 0.25, and the
            // last two at 4.75.
            const double t = 0.25 * (i / 2);
            const double measured = 5 * std::exp(-0.7 * t) + 1 + (i % 2 == 0 ? kError : -kError);
            d[0] = std::exp(p[1] * t);
            // Uses d[0], which must therefore be set first.
            d[1] = p[0] * t * d[0];
            d[2] = 1;
            return p[0] * d[0] + p[2] - measured;
          }};
}

template <typename T>
class Minimiser : public testing::Test {
 protected:
  static constexpr bool kSingle = std::is_same_v<T, float>;
  static constexpr double kTolerance = kSingle ? 1e-3 : 1e-6;

  int Solve(const Problem& problem) {
    par.assign(problem.start.begin(), problem.start.end());
    const auto n = static_cast<int>(par.size());
    // The single precision minimiser works in a block that init hands it, and it is released
    // before the vector that owns the memory goes out of scope.
    if constexpr (kSingle) {
      // Exactly as large as promised, and dirty.
      std::vector<float> block(LevmarqtWorkSize(n, problem.m), NAN);
      dax_levmarqt_minimizer_init(block.data(), n, problem.m);
      const int result = dax_levmarqt_minimizer(n, par.data(), problem.m, &problem, Residuals<T>,
                                                Jacobian, &config, &status);
      dax_levmarqt_minimizer_release();
      return result;
    } else {
      return levmarqt_minimizer(n, par.data(), problem.m, &problem, Residuals<T>, &config, &status);
    }
  }

  static constexpr T kTight = kSingle ? 1e-7 : 1e-9;
  LevmarqtConfig<T> config = {kTight, kTight, 1e-11, 1e-14, 100, 100, 1, nullptr, 0, -1, -1};
  LevmarqtStatus<T> status;
  std::vector<T> par;
};

using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(Minimiser, Precisions);

TYPED_TEST(Minimiser, FindsKnownMinimaWithAndWithoutScaling) {
  for (const int scaling : {1, 0}) {
    this->config.scale_diag = scaling;
    // Codes 8 to 11 are the ways a run can converge; which of them comes first depends on
    // rounding.
    EXPECT_THAT(this->Solve(Rosenbrock()), AllOf(testing::Ge(8), testing::Le(11)));
    EXPECT_TRUE(Near(this->par, Rows(1, {1, 1}), this->kTolerance));
    EXPECT_LT(this->status.n_evals, 100);

    EXPECT_THAT(this->Solve(NoisyDecay()), AllOf(testing::Ge(9), testing::Le(11)));
    EXPECT_TRUE(Near(this->par, Rows(1, {5, -0.7, 1}), this->kTolerance));
    // At the best fit each of the 40 residuals is 0.05 in size, so the norm is 0.05 * sqrt(40),
    // about 0.316.
    EXPECT_NEAR(this->status.fnorm, kError * std::sqrt(40), this->kTolerance);
  }
}

TYPED_TEST(Minimiser, LeavesAParameterWithoutInfluenceAlone) {
  Problem problem = NoisyDecay();
  // The model never writes a derivative for this fourth parameter, so its Jacobian column is zero.
  // The minimiser must neither divide by that column's norm nor move the parameter.
  problem.start.push_back(42);
  this->Solve(problem);
  EXPECT_TRUE(Near(this->par, Rows(1, {5, -0.7, 1, 42}), this->kTolerance));
}

// From p = 10 the full step is log(10) / 0.1, about 23, and ends near -13, where the logarithm is
// NaN. The minimiser has to reject that residual and try shorter steps.
TYPED_TEST(Minimiser, BacksOffFromWhereTheModelIsUndefined) {
  // The first undamped step goes to a negative p.
  this->Solve({{10.0}, 1, [](const std::vector<double>& p, int, double* d) {
                 d[0] = 1 / p[0];
                 return std::log(p[0]);
               }});
  EXPECT_NEAR(this->par[0], 1, this->kTolerance);
}

TYPED_TEST(Minimiser, SaysHowARunEnded) {
  Problem solved = Rosenbrock();
  solved.start = {1, 1};
  // Starting on the minimum, one evaluation is enough to see that the residuals are zero.
  EXPECT_EQ(this->Solve(solved), 8);
  EXPECT_EQ(this->status.n_evals, 1);

  // A constant residual gives a Jacobian of zeros, so there is no direction to go in.
  EXPECT_EQ(this->Solve({{1.0}, 2, [](const std::vector<double>&, int, double*) { return 3.0; }}),
            12);
  EXPECT_STREQ(levmarqt_shortmsg[this->status.outcome], "degenerate");

  for (const int evaluation : {1, 4}) {
    Problem interrupted = Rosenbrock();
    interrupted.break_at_evaluation = evaluation;
    EXPECT_EQ(this->Solve(interrupted), 18);
    EXPECT_EQ(this->status.n_evals, evaluation);
    EXPECT_STREQ(levmarqt_shortmsg[this->status.outcome], "user break");
  }

  this->config.patience = 2;
  EXPECT_EQ(this->Solve(Rosenbrock()), 13);
  // The limit for a patience of 2 with two parameters is reached at 6 evaluations. Double
  // precision has no Jacobian callback and spends evaluations on its derivatives, so it may pass
  // the limit by up to 2.
  EXPECT_THAT(this->status.n_evals, AllOf(testing::Ge(6), testing::Le(this->kSingle ? 6 : 8)));
}

TYPED_TEST(Minimiser, ReportsTheFirstFaultOfItsInput) {
  Problem problem = Rosenbrock();
  const std::function<void()> faults[] = {
      [&] { this->config.scale_diag = 2; },
      [&] { this->config.stepbound = 0; },
      [&] { this->config.patience = 0; },
      [&] { this->config.gtol = -1; },
      [&] { problem.m = 1; },
      [&] { problem.start.clear(); },
  };
  // The faults pile up in the reverse of the order in which they are checked, so each new one
  // hides those before it and the code falls from 6 to 1. The last two are fewer residuals than
  // parameters and no parameters at all.
  int expected = 6;
  for (const auto& add_fault : faults) {
    add_fault();
    EXPECT_EQ(this->Solve(problem), expected--);
    EXPECT_EQ(this->status.outcome, 10);
  }
  EXPECT_EQ(problem.evaluations, 0);
}

// The records are the host's: a patience whose call limit lies below any int is a fault like 0.
TYPED_TEST(Minimiser, RefusesAPatienceOfAnySign) {
  this->config.patience = INT32_MIN;
  EXPECT_EQ(this->Solve(Rosenbrock()), 4);
  EXPECT_EQ(this->status.outcome, 10);
}

TYPED_TEST(Minimiser, PrintsTheAskedNumberOfParameters) {
  this->config.print_level = 3;
  this->config.print_max_pars = 1;
  testing::internal::CaptureStdout();
  this->Solve(NoisyDecay());
  // The line break right after p0 shows that the other two parameters are left out.
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              AllOf(HasSubstr("levmarqt start                 1 => "), HasSubstr(" p0\n  0  0 "),
                    HasSubstr("levmarqt outcome ("), HasSubstr("levmarqt final ")));
}

TEST(MinimiserMemory, OnlyDoublePrecisionCanDoWithoutAFittingBlock) {
  const Problem problem = NoisyDecay();
  float single[] = {1, -0.1f, 0.5f};
  dax_levmarqt_status_struct status;
  const auto solve = [&] {
    return dax_levmarqt_minimizer(3, single, 40, &problem, Residuals<float>, Jacobian,
                                  &dax_levmarqt_config_float, &status);
  };
  // Without any block, and then with one made for 10 samples instead of 40, single precision
  // refuses to run.
  EXPECT_EQ(solve(), 7);
  ASSERT_NE(dax_levmarqt_minimizer_init(nullptr, 3, 10), nullptr);
  EXPECT_EQ(solve(), 7);
  EXPECT_EQ(status.outcome, 9);
  dax_levmarqt_minimizer_release();

  // Double precision solves the problem even when the prepared block is too small for its 40
  // samples.
  for (const int capacity : {10, 40}) {
    double par[] = {1, -0.1, 0.5};
    levmarqt_status_struct double_status;
    ASSERT_EQ(levmarqt_minimizer_init(3, capacity), 1);
    levmarqt_minimizer(3, par, 40, &problem, Residuals<double>, &levmarqt_config_double,
                       &double_status);
    EXPECT_NEAR(par[1], -0.7, 1e-6);
  }
  levmarqt_minimizer_release();
}

TEST(TrustRegion, StepSolvesTheDampedEquationsOnTheBoundary) {
  constexpr int kM = 12, kN = 5;
  const cv::Mat1d jacobian = Random(kM, kN) * cv::Mat::diag(Rows(kN, {1, 30, 0.1, 5, 2}));
  const cv::Mat1d residuals = Random(kM, 1), scale = Rows(kN, {1, 2, 0.5, 3, 1});
  for (const double radius : {1e-3, 0.1, 1e3}) {
    // The routines expect matrices column by column while cv::Mat stores rows, so the transpose is
    // passed and r(j, i) is row i of column j.
    cv::Mat1d r = jacobian.t(), qtf = residuals.clone(), step(kN, 1);
    int pivots[kN];
    double diagonal[kN], norms[kN], work[kN], scaled_step[kN], damping = 0;
    levmarqdt_qrfac(kM, kN, r[0], pivots, diagonal, norms, work);
    // Column 1 is scaled by 30 and has the largest norm, so pivoting takes it first.
    EXPECT_EQ(pivots[0], 1);
    for (int j = 0; j < kN; ++j) {
      // The factorisation leaves part of each reflection in the diagonal slot. The reflection must
      // be applied to the residuals before the next line overwrites that slot with the diagonal of
      // R.
      ApplyReflection(kM, r[0], j, qtf[0]);
      r(j, j) = diagonal[j];
    }
    levmarqdt_lmpar(kN, r[0], kM, pivots, scale[0], qtf[0], radius, &damping, step[0], diagonal,
                    work, scaled_step);

    // Checked against the original Jacobian, so the pivoting must have been undone in the step.
    // The step solves for +J'r and is therefore one to subtract.
    const cv::Mat normal = jacobian.t() * jacobian + damping * cv::Mat::diag(scale.mul(scale));
    EXPECT_TRUE(Near(normal * step, jacobian.t() * residuals, 1e-9));
    // At a radius of 1000 the undamped step fits inside and no damping is needed; otherwise the
    // scaled step must end within 10 % of the radius.
    if (radius > 100) {
      EXPECT_EQ(damping, 0);
    } else {
      EXPECT_NEAR(cv::norm(scale.mul(step)), radius, 0.1 * radius);
    }
  }
}

TEST(TrustRegion, NormNeitherOverflowsNorUnderflows) {
  // Squared directly, 3e30 exceeds the float range and 3e-30 becomes zero, so the norm has to
  // scale its terms. The 3-4-5 triangle makes the exact answer known.
  for (const float unit : {1e-30f, 1e-20f, 1.0f, 2e18f, 1e30f}) {
    const float x[] = {3 * unit, -4 * unit};
    EXPECT_FLOAT_EQ(dax_levmarqdt_enorm(2, x), 5 * unit);
  }
}

}  // namespace
}  // namespace qm
