#pragma once

#include "adas/functions.h"

namespace qm::pipeline {

/// The channels that the host's choice of functions asks for, one bit each.
[[nodiscard]] int StartFlagsFor(const _AlgoSwitchParms& switches,
                                const CVemla_tagAlgoInitParam& functions);

}  // namespace qm::pipeline
