/* The default control records of the library's least-squares minimisers, and the texts of their
 * outcomes. The records are writable, and the library's fits read them as they run, so a change
 * applies to every later fit of its kind: change one only while no forward channel and no
 * end-of-line calibration runs. */
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "adas/export.h"

/* Control of the single-precision minimiser, which the lane fits use. */
typedef struct dax_levmarqt_config_struct {
  float ftol;       /* relative tolerance on the sum of squares */
  float xtol;       /* relative tolerance on the step, against the scaled norm of the parameters */
  float gtol;       /* limit on the cosine between the residuals and any column of the Jacobian */
  float epsilon;    /* relative forward-difference step; this minimiser takes analytic Jacobians */
  float stepbound;  /* first trust radius, in scaled norms of the parameters */
  int32_t patience; /* residual evaluations are limited to patience * (n + 1) */
  int32_t scale_diag;      /* 1 scales the parameters by the Jacobian's column norms, 0 not */
  FILE* print_file;        /* for progress lines; null means standard output */
  int32_t print_level;     /* 0 silent, 1 ends of a run, 2 trials, 3 a table, 10 Jacobians */
  int32_t print_max_pars;  /* parameters on a progress line; -1 for all */
  int32_t print_max_resid; /* not read */
} dax_levmarqt_config_struct;
/* The stream pointer makes the layout depend on the target's pointer width. */
ADAS_ASSERT_SIZE(dax_levmarqt_config_struct, sizeof(FILE*) == 4 ? 44 : 56);

/* Control of the double-precision minimiser, which the end-of-line pose refinement uses. */
typedef struct levmarqt_config_struct {
  double ftol;
  double xtol;
  double gtol;
  double epsilon; /* relative forward-difference step */
  double stepbound;
  int32_t patience;
  int32_t scale_diag;
  FILE* print_file;
  int32_t print_level;
  int32_t print_max_pars;
  int32_t print_max_resid;
} levmarqt_config_struct;
ADAS_ASSERT_SIZE(levmarqt_config_struct, sizeof(FILE*) == 4 ? 64 : 72);

/* Outcomes of a run, which index the text tables: found zero, converged on the sum, on the step,
 * on both, degenerate, call limit, no progress on the sum, on the step, on the gradient, no
 * memory, invalid input, stopped by the residual function. */
#define LEVMARQT_OUTCOMES 12

ADAS_BEGIN_C

/* Tolerances 1e-11, patience 10: the two lane-tracking fits. */
ADAS_API extern dax_levmarqt_config_struct dax_levmarqt_config_float_imu;
/* Tolerances 1e-3, patience 10: the lane arc fit. */
ADAS_API extern dax_levmarqt_config_struct dax_levmarqt_config_float;
/* Tolerances 1e-11, patience 100; single precision despite its name, and used by nothing. */
ADAS_API extern dax_levmarqt_config_struct dax_levmarqt_config_double;
/* Tolerances 1e-7, patience 100; used by nothing. */
ADAS_API extern levmarqt_config_struct levmarqt_config_float;
/* Tolerances 1e-9, patience 120: the end-of-line pose refinement. */
ADAS_API extern levmarqt_config_struct levmarqt_config_double;

/* Short and long texts of each outcome; both minimisers' tables hold the same texts. */
ADAS_API extern const char* const dax_levmarqt_shortmsg[LEVMARQT_OUTCOMES];
ADAS_API extern const char* const dax_levmarqt_infmsg[LEVMARQT_OUTCOMES];
ADAS_API extern const char* const levmarqt_shortmsg[LEVMARQT_OUTCOMES];
ADAS_API extern const char* const levmarqt_infmsg[LEVMARQT_OUTCOMES];

ADAS_END_C
