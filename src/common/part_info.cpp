// The device's identity record: one copy in memory, one in the device-information store.

#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

#include "adas/layer_device.h"
#include "platform/files.h"
#include "src/common/device_config.h"
#include "src/common/guarded.h"
#include "src/common/print.h"
#include "src/common/text.h"

namespace {

constexpr char kStorePath[] = "/backup/device_info.bin";
constexpr int kSerialText = 0;

qm::Guarded<_DevicePartInfo> g_part_info;

void SetText(_DevicePartInfo& info, int index, std::string_view text) {
  qm::CopyText(text, info.szText[index], sizeof info.szText[index]);
}

// The whole store, which begins with the record.
std::optional<std::vector<uint8_t>> ReadStore() {
  auto bytes = zq::platform::ReadFile(kStorePath);
  if (!bytes) {
    QM_ERR("src/QmCommon", "open %s failed!", kStorePath);
  } else if (bytes->size() < sizeof(_DevicePartInfo)) {
    QM_ERR("src/QmCommon", "read device part info error\n");
    bytes.reset();
  }
  return bytes;
}

}  // namespace

void qm::ClearDevicePartTexts() {
  g_part_info.Update([](_DevicePartInfo& info) {
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 9, 10, 12, 14}) {
      std::memset(info.szText[index], 0, sizeof info.szText[index]);
    }
  });
}

int QmGetDeveiceInfo(_DevicePartInfo* out) {
  if (out != nullptr) *out = g_part_info.Get();
  return 0;
}

int QmSetDeveiceInfo(const _DevicePartInfo* info) {
  if (info == nullptr) return -1;
  g_part_info.Update([info](_DevicePartInfo& kept) {
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14}) {
      SetText(kept, index, qm::FieldText(info->szText[index]));
    }
  });
  return 0;
}

int QmReadDataFromInfo(_DevicePartInfo* out) try {
  if (out == nullptr) return -1;
  const auto store = ReadStore();
  if (!store) return -1;
  std::memcpy(out, store->data(), sizeof *out);
  return 0;
} catch (const std::exception&) {
  return -1;
}

int QmSetDevSn(const char* serial) try {
  if (serial == nullptr) return -1;
  auto store = ReadStore();
  if (!store) return -1;
  _DevicePartInfo stored;
  std::memcpy(&stored, store->data(), sizeof stored);
  SetText(stored, kSerialText, serial);
  std::memcpy(store->data(), &stored, sizeof stored);

  if (!zq::platform::ReplaceFile(kStorePath, store->data(), store->size())) {
    QM_ERR("src/QmCommon", "write device part info error\n");
    return -1;
  }
  g_part_info.Update([serial](_DevicePartInfo& kept) { SetText(kept, kSerialText, serial); });
  return 0;
} catch (const std::exception&) {
  return -1;
}
