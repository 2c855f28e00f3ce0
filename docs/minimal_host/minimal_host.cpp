// The least that a host does: it starts the service, boots it over the channel, keeps its
// parameter image, reports the vehicle's state, feeds one camera and takes the alarms.
// docs/host-integration.md explains it.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "adas/common_api.h"
#include "adas/host_records.h"
#include "adas/parameter_image.h"
#include "adas/service.h"
#include "platform/clock.h"
#include "platform/pool_frame.h"
#include "rpc_lib/adas_srv.pb.h"
#include "rpc_lib/base_srv.pb.h"

namespace api = adas::service;
namespace wire = base::service;

int ASI_OnEventInd(void* /*context*/, uint32_t tick_ms, const ASI_AlarmEvent* event) {
  std::printf("%u ms: alarm %d of group %d\n", tick_ms, event->number, event->group);
  return 0;
}

namespace {

std::string U32(size_t value) {
  const auto word = static_cast<uint32_t>(value);
  return {reinterpret_cast<const char*>(&word), sizeof word};
}

template <typename Record>
std::string BytesOf(const Record& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

/// How this vehicle's forward camera is installed, in cm.
constexpr tagAsiCVemla_ADASCAMPARAM kInstallation = {130, 100, 120, 240, 450, 600};

/// The host's copy of the main parameters. On a blank EEPROM the service takes all of it.
capi_SendInitParamToSvc InitParams() {
  capi_SendInitParamToSvc params{};
  params.Ver = ASI_INIT_VERSION_WATER_CONF;
  params.SyncSeq = 1;
  tagAsiCVemla_WARNPARAM& warn = params.Warn;
  warn.u8FcwEnable = 1;
  warn.u8FcwWarnThre = 27;  // 2.7 s to collision
  warn.u8FcwUpSpeed = 30;
  warn.u16FcwDuaTime = 50;
  warn.u8HwlEnable = 1;
  warn.u8HmwNoticeThre = 12;
  warn.u8HwlUpSpeed = 50;
  warn.u16HwlDuaTime = 100;
  warn.u8LdwEnable = 1;
  warn.u8LdwUpSpeed = 60;
  warn.u16LdwDuaTime = 50;
  warn.u16AdasX = ASI_REFERENCE_WIDTH / 2;
  warn.u16AdasY = ASI_REFERENCE_HEIGHT / 2;
  params.AdasCam = kInstallation;
  params.Ext.uValid = ASI_RECORD_VALID;
  params.Ext.uSize = sizeof params.Ext;
  params.Ext.uVersion = ASI_EXT_VERSION_SIMILARITY;
  params.Ext2.uValid = ASI_RECORD_VALID;
  params.Ext2.uVersion = ASI_EXT2_VERSION_LANES;
  return params;
}

/// A header or a body behind its type and length.
std::string Section(wire::DataType type, const google::protobuf::MessageLite& message) {
  const std::string bytes = message.SerializeAsString();
  wire::TypeLen type_len;
  type_len.set_typelen(type << 16 | static_cast<int>(bytes.size()));
  return type_len.SerializeAsString() + bytes;
}

class Channel {
 public:
  /// The service opens its port shortly after it has been started.
  Channel() {
    const char* port = std::getenv("ADAS_CHANNEL_PORT");
    sockaddr_in address{
        AF_INET, htons(port ? std::atoi(port) : 9999), {htonl(INADDR_LOOPBACK)}, {}};
    while (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      zq::osal::sleep_ms(50);
    }
  }
  ~Channel() { close(socket_); }

  void Send(api::ApiId id, const google::protobuf::MessageLite* body = nullptr) {
    wire::Header header;
    header.set_servicetype(wire::TYPE_ADAS_SERVICE);
    header.set_msgtype(wire::MSG_TYPE_REQUEST);
    header.set_apiid(id);
    std::string packet = Section(wire::DATA_TYPE_HEADER, header);
    if (body != nullptr) packet += Section(wire::DATA_TYPE_BODY, *body);
    packet = U32(packet.size()) + packet;
    const std::lock_guard lock(send_mutex_);
    send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL);
  }

  /// A common-API request whose payload fits one package.
  void SendCommon(uint32_t id, const std::string& payload) {
    api::CAPI_Request request;
    request.set_capiid(id);
    request.set_data(U32(1) + U32(payload.size()) + U32(payload.size()) + U32(1) + U32(1) +
                     payload);
    Send(api::AID_AIS_CAPI_REQUEST, &request);
  }

  /// Reads until `Close`, and answers what must be answered. The terminal's EEPROM is this
  /// process's memory here, blank at the start.
  void Serve() {
    std::string eeprom(ASI_EEPROM_SIZE, '\xFF');
    uint32_t length = 0;
    while (recv(socket_, &length, sizeof length, MSG_WAITALL) == sizeof length) {
      std::string packet(length, 0);
      if (recv(socket_, packet.data(), length, MSG_WAITALL) <= 0) return;
      const std::optional<api::CAPI_Request> indication = CommonIndication(packet);
      if (!indication) continue;
      if (indication->capiid() == ASI_CAPI_SVC_REQUST_READ_EEP_V3) {
        std::puts("The service asks for its EEPROM image.");
        SendCommon(ASI_CAPI_SVC_REQUST_READ_EEP_V3, eeprom);
        SendCommon(ASI_CAPI_SET_INITPARAM, BytesOf(InitParams()));
      } else if (indication->capiid() == ASI_CAPI_SVC_REQUST_WRITE_EEP_V3) {
        Store(PayloadOf(*indication), eeprom);
      }
    }
  }

  void Close() { shutdown(socket_, SHUT_RDWR); }

 private:
  static std::optional<api::CAPI_Request> CommonIndication(const std::string& packet) {
    constexpr size_t kTypeLenBytes = 5;
    wire::TypeLen type_len;
    type_len.ParseFromString(packet.substr(0, kTypeLenBytes));
    const size_t header_bytes = type_len.typelen() & 0xFFFF;
    wire::Header header;
    header.ParseFromString(packet.substr(kTypeLenBytes, header_bytes));
    const size_t body_start = 2 * kTypeLenBytes + header_bytes;
    if (header.apiid() != api::AID_AIS_CAPI_IND || body_start > packet.size()) return {};
    api::CAPI_Request indication;
    if (!indication.ParseFromString(packet.substr(body_start))) return {};
    return indication;
  }

  /// What a single package carries behind its head of five words.
  static std::string PayloadOf(const api::CAPI_Request& indication) {
    constexpr size_t kPackageHeadBytes = 20;
    return indication.data().size() > kPackageHeadBytes
               ? indication.data().substr(kPackageHeadBytes)
               : std::string();
  }

  /// Keeps an image that the service asks to store; a real host writes it to its EEPROM.
  static void Store(const std::string& image, std::string& eeprom) {
    Cvemla_EepromDataV3 stored;
    if (image.size() != ASI_EEPROM_SIZE) return;
    std::memcpy(&stored, image.data(), sizeof stored);
    if (std::memcmp(stored.magic, ASI_EEPROM_MAGIC, sizeof stored.magic) != 0) return;
    eeprom = image;
    const bool installed =
        std::memcmp(&stored.payload.adas_cam, &kInstallation, sizeof kInstallation) == 0;
    std::printf("The service stores an image of version 0x%x %s.\n", stored.header.version,
                installed ? "with the installation it was given" : "with another installation");
  }

  int socket_ = socket(AF_INET, SOCK_STREAM, 0);
  std::mutex send_mutex_;
};

void ReportVehicle(Channel& channel) {
  api::RealTimeInfo state;
  state.set_bcdtime("\x26\x06\x01\x08\x30\x15");
  state.set_uspeed(20);
  channel.Send(api::AID_AIS_REALTIMEINFO, &state);
}

}  // namespace

/// The service finds its files below ADAS_ROOT. Without it, this host lays out a device of its own
/// in the folder "minimal_host_device" here, and leaves the machine's /appset, /tmp and /var/run
/// alone. On a terminal, ADAS_ROOT=/ gives the service the machine's own folders.
void UseDeviceFolder() {
  if (std::getenv("ADAS_ROOT") != nullptr) return;
  const std::filesystem::path root = std::filesystem::absolute("minimal_host_device");
  for (const char* folder : {"appset/qmconfig/data", "usr_data", "tmp", "var/run"}) {
    std::filesystem::create_directories(root / folder);
  }
  setenv("ADAS_ROOT", root.c_str(), 1);
}

int main() {
  UseDeviceFolder();
  ASI_InitSvcInstance();
  Channel channel;
  std::thread reader(&Channel::Serve, &channel);
  channel.Send(api::AID_AIS_INIT);

  // A real host feeds each camera from a thread of its own, and goes on for good.
  zq::platform::PoolFrame frame(1280, 720);
  std::memset(frame.luma(), 128, frame.size());
  int frames_taken = 0;
  while (frames_taken < 10) {
    ReportVehicle(channel);
    zq::osal::sleep_ms(200);
    if (__atomic_load_n(&g_HT6Initted, __ATOMIC_ACQUIRE) == 0) continue;
    ++frame->count;
    frame->timestamp = zq::osal::get_tick_us64();
    frames_taken += ASI_WriteImageFrame(0, ASI_CAMERA_DRIVER, frame.get(), frame.size()) == 0;
  }
  std::printf("The service took %d frames.\n", frames_taken);

  channel.Close();
  reader.join();
}
