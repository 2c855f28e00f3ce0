/*
 * Copies five default solver configurations into one common record, so that a single loop can
 * compare them with literal values. A second test walks two pairs of message tables by outcome
 * number and compares their texts. No fit runs here: the checks pin down constants that a host can
 * read, so changing a default or a wording in the solver has to be matched here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "adas/levenberg_marquardt.h"

namespace {

// The expected tolerance and patience stand first, then the values found. Read fills the members
// by position, so their order must match its braces.
struct DefaultRecord {
  const char* name;
  double tolerance;
  int32_t patience;
  double ftol, xtol, gtol, epsilon, stepbound;
  int32_t record_patience, scale_diag, print_level, print_max_pars, print_max_resid;
  bool print_file_set;
};

// As a template it accepts configurations of different types; float members widen to double
// without changing value.
template <typename Config>
DefaultRecord Read(const char* name, double tolerance, int32_t patience, const Config& c) {
  return {name,
          tolerance,
          patience,
          c.ftol,
          c.xtol,
          c.gtol,
          c.epsilon,
          c.stepbound,
          c.patience,
          c.scale_diag,
          c.print_level,
          c.print_max_pars,
          c.print_max_resid,
          c.print_file != nullptr};
}

// A host reads the defaults through the public header; a fit reads one of them as it runs.
TEST(LevmarqtDefaults, HoldTheirTolerancesAndPatience) {
  // The comparison is exact, so the f suffix matters: 1e-11f widened to double is not 1e-11. The
  // "dax double" record is thus expected to hold a value rounded to single precision, while
  // "float" is expected to hold the double 1e-7.
  const DefaultRecord records[] = {
      // name                 tolerance patience
      Read("float_imu", 1e-11f, 10, dax_levmarqt_config_float_imu),
      Read("dax float", 1e-3f, 10, dax_levmarqt_config_float),
      Read("dax double", 1e-11f, 100, dax_levmarqt_config_double),
      Read("float", 1e-7, 100, levmarqt_config_float),
      Read("double", 1e-9, 120, levmarqt_config_double),
  };
  for (const DefaultRecord& r : records) {
    for (const double value : {r.ftol, r.xtol, r.gtol, r.epsilon}) {
      EXPECT_EQ(value, r.tolerance) << r.name;
    }
    EXPECT_EQ(r.stepbound, 100) << r.name;
    EXPECT_EQ(r.record_patience, r.patience) << r.name;
    EXPECT_EQ(r.scale_diag, 1) << r.name;
    EXPECT_FALSE(r.print_file_set) << r.name;
    EXPECT_EQ(r.print_level, 0) << r.name;
    EXPECT_EQ(r.print_max_pars, -1) << r.name;
    EXPECT_EQ(r.print_max_resid, -1) << r.name;
  }
}

// Each table gives every outcome its documented texts, read as a host reads them.
TEST(LevmarqtDefaults, NameEachOutcome) {
  struct Texts {
    const char* brief;
    const char* full;
  };
  // The position in the array is the outcome number. A text too many does not compile, and one too
  // few leaves a null pointer that fails the comparison. Texts are compared character by
  // character, including the runs of spaces.
  const Texts expected[LEVMARQT_OUTCOMES] = {
      {"found zero", "found zero (summarize of squares below underflow limit)"},
      {"converged (f)",
       "converged  (the relative error in the summarize of squares is at most tol)"},
      {"converged (p)", "converged  (the relative error of the parameter vector is at most tol)"},
      {"converged (2)", "converged  (both errors are at most tol)"},
      {"degenerate", "trapped    (by degeneracy; increasing epsilon might help)"},
      {"call limit", "exhausted  (number of function calls exceeding preset patience)"},
      {"failed (f)", "failed     (ftol<tol: cannot reduce summarize of squares any further)"},
      {"failed (p)", "failed     (xtol<tol: cannot improve approximate solution any further)"},
      {"failed (o)", "failed     (gtol<tol: cannot improve approximate solution any further)"},
      {"no memory", "crashed    (not enough memory)"},
      {"invalid input", "exploded   (fatal coding error: improper input parameters)"},
      {"user break", "stopped    (break requested within function evaluation)"},
  };
  struct Table {
    const char* name;
    const char* const* brief;
    const char* const* full;
  };
  const Table tables[] = {{"dax", dax_levmarqt_shortmsg, dax_levmarqt_infmsg},
                          {"double", levmarqt_shortmsg, levmarqt_infmsg}};
  for (const Table& table : tables) {
    for (int outcome = 0; outcome < LEVMARQT_OUTCOMES; ++outcome) {
      EXPECT_STREQ(table.brief[outcome], expected[outcome].brief) << table.name << outcome;
      EXPECT_STREQ(table.full[outcome], expected[outcome].full) << table.name << outcome;
    }
  }
}

}  // namespace
