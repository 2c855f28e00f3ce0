// The entries of the algorithm layer that the channel reaches, directly or through the store.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "adas/layer.h"

int ZqGetAlglibVersionFunc(char* out, int length) {
  std::snprintf(out, static_cast<size_t>(length), "L1");
  return 0;
}

// A picture's fourth byte stands for the face in it; see `test::Jpeg`.
int ZqGetJpgFaceFeatureFunc(const void* jpeg, int length, _FACE_FEATURE_INFO* out) {
  const uint8_t face = length > 3 ? static_cast<const uint8_t*>(jpeg)[3] : 0;
  *out = {};
  std::fill(std::begin(out->fFaceFeature), std::end(out->fFaceFeature), face);
  out->nErrorCode = face == 0 ? 2 : 0;
  return 0;
}

int ZqGetEventWarnParamConfigFunc(_EventWarnParamConfig*) { return 0; }
int ZqSetEventWarnParamConfigFunc(const _EventWarnParamConfig*) { return 0; }
