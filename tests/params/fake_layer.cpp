/*
 * Keeps the last pushed event configuration by value and counts the pushes; the face call hands
 * back whatever face and result a test has preset.
 */
#include "tests/params/fake_layer.h"

#include "adas/layer.h"

test::FakeLayer test::layer;

int ZqSetEventWarnParamConfigFunc(const _EventWarnParamConfig* params) {
  test::layer.event_warn = *params;
  ++test::layer.pushes;
  return 0;
}

int ZqGetEventWarnParamConfigFunc(_EventWarnParamConfig* out) {
  *out = test::layer.event_warn;
  return 0;
}

int ZqGetJpgFaceFeatureFunc(const void*, int, _FACE_FEATURE_INFO* out) {
  *out = test::layer.face;
  return test::layer.face_result;
}
