// The union-find lookup of "adas/forward_helpers.h", which the labelling itself does not call.

#include "adas/forward_helpers.h"
#include "src/common/labelling.h"

int32_t qmfind(int32_t* parent, int32_t label) { return qm::qmfind(parent, label); }
