// The configuration-text readers of "adas/layer_device.h", for a host.

#include "adas/layer_device.h"
#include "src/common/text.h"

bool TrueFalse2bool(const char* text) { return text != nullptr && qm::TrueFalse2bool(text); }

int StrExtractPoint(const char* text, int index, _QM_FLOAT_POINT* out) {
  return qm::StrExtractPoint(text, index, out);
}
