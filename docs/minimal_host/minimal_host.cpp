// The least that a host does: it starts the service, boots it over the channel, reports the
// vehicle's state, feeds one camera and takes the alarms. docs/host-integration.md explains it.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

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

constexpr uint32_t kReadEeprom = 142;
constexpr uint32_t kEepromBytes = 2048;

std::string U32(size_t value) {
  const auto word = static_cast<uint32_t>(value);
  return {reinterpret_cast<const char*>(&word), sizeof word};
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

  /// Reads until `Close`, and answers what must be answered: here, as a blank EEPROM.
  void Serve() {
    uint32_t length = 0;
    while (recv(socket_, &length, sizeof length, MSG_WAITALL) == sizeof length) {
      std::string packet(length, 0);
      if (recv(socket_, packet.data(), length, MSG_WAITALL) <= 0) return;
      if (CommonIndicationId(packet) == kReadEeprom) {
        std::puts("The service asks for its EEPROM image.");
        SendCommon(kReadEeprom, std::string(kEepromBytes, '\xFF'));
      }
    }
  }

  void Close() { shutdown(socket_, SHUT_RDWR); }

 private:
  static uint32_t CommonIndicationId(const std::string& packet) {
    constexpr size_t kTypeLenBytes = 5;
    wire::TypeLen type_len;
    type_len.ParseFromString(packet.substr(0, kTypeLenBytes));
    const size_t header_bytes = type_len.typelen() & 0xFFFF;
    wire::Header header;
    header.ParseFromString(packet.substr(kTypeLenBytes, header_bytes));
    const size_t body_start = 2 * kTypeLenBytes + header_bytes;
    if (header.apiid() != api::AID_AIS_CAPI_IND || body_start > packet.size()) return 0;
    api::CAPI_Request indication;
    indication.ParseFromString(packet.substr(body_start));
    return indication.capiid();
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

int main() {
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
