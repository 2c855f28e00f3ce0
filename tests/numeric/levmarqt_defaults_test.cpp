#include <gtest/gtest.h>

#include <cmath>

#include "adas/levenberg_marquardt.h"

namespace {

struct DefaultRecord {
  const char* name;
  double tolerance;
  int32_t patience;
  double ftol, xtol, gtol, epsilon, stepbound;
  int32_t record_patience, scale_diag, print_level, print_max_pars, print_max_resid;
  bool print_file_set;
};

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

// A host reads the defaults through the public header; a fit copies one of them.
TEST(LevmarqtDefaults, HoldTheirTolerancesAndPatience) {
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

TEST(LevmarqtDefaults, BothMinimisersNameTheirOutcomesAlike) {
  for (int outcome = 0; outcome < LEVMARQT_OUTCOMES; ++outcome) {
    EXPECT_STREQ(dax_levmarqt_shortmsg[outcome], levmarqt_shortmsg[outcome]) << outcome;
    EXPECT_STREQ(dax_levmarqt_infmsg[outcome], levmarqt_infmsg[outcome]) << outcome;
  }
  EXPECT_STREQ(levmarqt_shortmsg[0], "found zero");
  EXPECT_STREQ(levmarqt_shortmsg[LEVMARQT_OUTCOMES - 1], "user break");
  EXPECT_STREQ(levmarqt_infmsg[9], "crashed    (not enough memory)");
}

}  // namespace
