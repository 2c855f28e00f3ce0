// The minimisers' default control records and outcome texts, which the host may read and change.

#include "adas/levenberg_marquardt.h"

// The single-precision tolerances are the nearest floats of 1e-11 and 1e-3.
dax_levmarqt_config_struct dax_levmarqt_config_float_imu = {
    1e-11f, 1e-11f, 1e-11f, 1e-11f, 100, 10, 1, nullptr, 0, -1, -1};
dax_levmarqt_config_struct dax_levmarqt_config_float = {1e-3f, 1e-3f,   1e-3f, 1e-3f, 100, 10,
                                                        1,     nullptr, 0,     -1,    -1};
dax_levmarqt_config_struct dax_levmarqt_config_double = {1e-11f, 1e-11f,  1e-11f, 1e-11f, 100, 100,
                                                         1,      nullptr, 0,      -1,     -1};
levmarqt_config_struct levmarqt_config_float = {1e-7, 1e-7,    1e-7, 1e-7, 100, 100,
                                                1,    nullptr, 0,    -1,   -1};
levmarqt_config_struct levmarqt_config_double = {1e-9, 1e-9,    1e-9, 1e-9, 100, 120,
                                                 1,    nullptr, 0,    -1,   -1};

// Both minimisers report their outcomes in the same words.
#define LEVMARQT_SHORT_TEXTS                                                                     \
  {                                                                                              \
    "found zero", "converged (f)", "converged (p)", "converged (2)", "degenerate", "call limit", \
        "failed (f)", "failed (p)", "failed (o)", "no memory", "invalid input", "user break",    \
  }
#define LEVMARQT_LONG_TEXTS                                                           \
  {                                                                                   \
    "found zero (summarize of squares below underflow limit)",                        \
        "converged  (the relative error in the summarize of squares is at most tol)", \
        "converged  (the relative error of the parameter vector is at most tol)",     \
        "converged  (both errors are at most tol)",                                   \
        "trapped    (by degeneracy; increasing epsilon might help)",                  \
        "exhausted  (number of function calls exceeding preset patience)",            \
        "failed     (ftol<tol: cannot reduce summarize of squares any further)",      \
        "failed     (xtol<tol: cannot improve approximate solution any further)",     \
        "failed     (gtol<tol: cannot improve approximate solution any further)",     \
        "crashed    (not enough memory)",                                             \
        "exploded   (fatal coding error: improper input parameters)",                 \
        "stopped    (break requested within function evaluation)",                    \
  }

const char* const levmarqt_shortmsg[LEVMARQT_OUTCOMES] = LEVMARQT_SHORT_TEXTS;
const char* const levmarqt_infmsg[LEVMARQT_OUTCOMES] = LEVMARQT_LONG_TEXTS;
const char* const dax_levmarqt_shortmsg[LEVMARQT_OUTCOMES] = LEVMARQT_SHORT_TEXTS;
const char* const dax_levmarqt_infmsg[LEVMARQT_OUTCOMES] = LEVMARQT_LONG_TEXTS;
