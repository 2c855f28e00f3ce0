#pragma once

#include <cstdint>
#include <string>

namespace zq::rpc {

/// Where the host fetches an upgrade from. On the wire: the version byte, three spare bytes, and
/// the address, which ends at a zero byte or with the payload.
struct CVemla_tagUpgradeInfo {
  uint8_t uVersion = 0;
  std::string uURL;
};

}  // namespace zq::rpc
