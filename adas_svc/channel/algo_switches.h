// The host's choice of functions, and the switch record that follows from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/functions.h"

namespace zq::rpc {

/// The bytes of a `CVemla_tagAlgoInitParam` of this version: 56 to 92.
size_t AlgoInitLength(uint16_t version);

/// Functions that the record's version does not know are off.
_AlgoSwitchParms ToAlgoSwitches(const CVemla_tagAlgoInitParam& init);

void LogAlgoInit(const CVemla_tagAlgoInitParam& init);

/// Of several blind-spot cameras that are switched on, keeps one chosen at random.
void SetSingleBsd(CVemla_tagAlgoInitParam& init);

}  // namespace zq::rpc
