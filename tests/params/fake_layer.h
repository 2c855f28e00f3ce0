#pragma once

#include "adas/layer_types.h"

namespace test {

/// The state behind the three entries of the algorithm layer that the store calls.
struct FakeLayer {
  _EventWarnParamConfig event_warn{};
  int pushes = 0;
  _FACE_FEATURE_INFO face{};
  int face_result = 0;
};
extern FakeLayer layer;

}  // namespace test
