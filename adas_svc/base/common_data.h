// The few values that the host sets with its common-data request. Written on the host-API
// thread, readable from any.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zq::rpc {

/// Driver camera to use: 1 front only, 2 rear only, anything else both in turn.
extern std::atomic<uint8_t> g_nPlatSetDsmFrameChnl;

/// The radar that is fitted; 3 until the host says otherwise.
extern std::atomic<uint8_t> g_nRadarType;

/// What the picture overlay prints: plate, driver, channel numbers and pulse speed.
class Zq_Svc_OnCommParamSet {
 public:
  static Zq_Svc_OnCommParamSet* GetInstance();

  /// Applies `count` items, each a 16-bit id, a 16-bit length and the value. Stops at the first
  /// item that passes the end of the `size` bytes.
  void OnCommParamSet(uint8_t count, const uint8_t* items, size_t size);

  /// The host's number for a camera channel (counted from 1); an unmapped one stays as it is.
  [[nodiscard]] uint8_t GetLogicChnl(uint8_t channel) const;
  [[nodiscard]] std::string GetPlate() const;
  [[nodiscard]] std::string GetDriverInfo() const;
  [[nodiscard]] uint16_t GetPluseSpeed() const;

 private:
  void ApplyItem(uint16_t id, const uint8_t* value, uint16_t length);
  void AppendToChannelMap(const uint8_t* value, size_t length);

  mutable std::mutex m_mutex;
  uint16_t m_pulseSpeed = 0;
  std::string m_plate;
  std::string m_driverInfo;
  std::vector<uint8_t> m_channelMap;
};

}  // namespace zq::rpc
