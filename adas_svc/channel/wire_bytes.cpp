#include "adas_svc/channel/wire_bytes.h"

#include <algorithm>

namespace zq::rpc {

std::string TextOf(ByteView field) {
  return {field.begin(), std::find(field.begin(), field.end(), 0)};
}

void Append(std::vector<uint8_t>& to, ByteView bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace zq::rpc
