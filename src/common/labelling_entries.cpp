// The union-find lookup of "adas/forward_helpers.h", which the labelling itself does not call.

#include "adas/forward_helpers.h"
#include "src/common/labelling.h"

namespace {

/// True when the path from `label` goes down, step by step, to a root, as in a forest of labels.
/// Walking a host's table that is none would loop, or leave it.
bool LeadsToARoot(const int32_t* parent, int32_t label) {
  while (parent[label] != label) {
    if (parent[label] < 0 || parent[label] > label) return false;
    label = parent[label];
  }
  return true;
}

}  // namespace

int32_t qmfind(int32_t* parent, int32_t label) {
  if (parent == nullptr || label < 0 || !LeadsToARoot(parent, label)) return -1;
  return qm::qmfind(parent, label);
}
