/* A host written in C speaks the channel with protobuf-c's classes of the installed schemas: it
 * starts the service, sends the initialisation (API 1) and waits for the service to ask for its
 * EEPROM image. ADAS_CHANNEL_PORT names the port. Exit status 0 when the request comes. */

#define _POSIX_C_SOURCE 200809L

#include <arpa/inet.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "adas/common_api.h"
#include "adas/service.h"
#include "rpc_lib/adas_srv.pb-c.h"
#include "rpc_lib/base_srv.pb-c.h"

enum { kTypeLenBytes = 5, kMaxPacketBytes = 131080, kConnectTries = 100 };

int ASI_OnEventInd(void* context, uint32_t tick_ms, const ASI_AlarmEvent* event) {
  (void)context, (void)tick_ms, (void)event;
  return 0;
}

/* A TypeLen item: the section's kind in the high 16 bits, its length in the low 16. */
static size_t PutTypeLen(uint8_t* out, uint32_t kind, size_t bytes) {
  Base__Service__TypeLen type_len = BASE__SERVICE__TYPE_LEN__INIT;
  type_len.typelen = (int32_t)(kind << 16 | (uint32_t)bytes);
  return base__service__type_len__pack(&type_len, out);
}

static int Connect(int port) {
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons((uint16_t)port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int tries = 0; tries < kConnectTries; ++tries) {
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(socket_fd, (const struct sockaddr*)&address, sizeof address) == 0) return socket_fd;
    close(socket_fd);
    const struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  return -1;
}

static int SendInit(int socket_fd) {
  Base__Service__Header header = BASE__SERVICE__HEADER__INIT;
  header.servicetype = BASE__SERVICE__TYPE__TYPE_ADAS_SERVICE;
  header.msgtype = BASE__SERVICE__MSG_TYPE__MSG_TYPE_REQUEST;
  header.apiid = ADAS__SERVICE__API_ID__AID_AIS_INIT;
  header.requestseq = 1;
  uint8_t packet[256];
  const size_t header_bytes = base__service__header__get_packed_size(&header);
  size_t length = PutTypeLen(packet + 4, BASE__SERVICE__DATA_TYPE__DATA_TYPE_HEADER, header_bytes);
  length += base__service__header__pack(&header, packet + 4 + length);
  const uint32_t prefix = (uint32_t)length; /* little-endian on every target */
  memcpy(packet, &prefix, sizeof prefix);
  return send(socket_fd, packet, 4 + length, MSG_NOSIGNAL) == (ssize_t)(4 + length) ? 0 : -1;
}

/* The common-API id of an indication packet, or 0 for any other packet. */
static uint32_t CommonIndicationId(const uint8_t* packet, size_t length) {
  if (length < kTypeLenBytes) return 0;
  Base__Service__TypeLen* type_len = base__service__type_len__unpack(NULL, kTypeLenBytes, packet);
  if (type_len == NULL) return 0;
  const size_t header_bytes = (uint32_t)type_len->typelen & 0xFFFF;
  base__service__type_len__free_unpacked(type_len, NULL);
  const size_t body_start = 2 * kTypeLenBytes + header_bytes;
  if (body_start > length) return 0;
  Base__Service__Header* header =
      base__service__header__unpack(NULL, header_bytes, packet + kTypeLenBytes);
  if (header == NULL) return 0;
  const int is_indication = header->apiid == ADAS__SERVICE__API_ID__AID_AIS_CAPI_IND;
  base__service__header__free_unpacked(header, NULL);
  if (!is_indication) return 0;
  Adas__Service__CAPIRequest* request =
      adas__service__capi__request__unpack(NULL, length - body_start, packet + body_start);
  if (request == NULL) return 0;
  const uint32_t id = request->capiid;
  adas__service__capi__request__free_unpacked(request, NULL);
  return id;
}

int main(void) {
  const char* port = getenv("ADAS_CHANNEL_PORT");
  if (port == NULL) return 1;
  ASI_InitSvcInstance();
  const int socket_fd = Connect(atoi(port));
  if (socket_fd < 0) return 2;
  /* The service asks within a second or two; a minute without a packet is a failure. */
  const struct timeval patience = {60, 0};
  setsockopt(socket_fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  if (SendInit(socket_fd) != 0) return 3;

  static uint8_t packet[kMaxPacketBytes];
  uint32_t length = 0;
  while (recv(socket_fd, &length, sizeof length, MSG_WAITALL) == sizeof length) {
    if (length > sizeof packet || recv(socket_fd, packet, length, MSG_WAITALL) != (ssize_t)length)
      return 4;
    if (CommonIndicationId(packet, length) == ASI_CAPI_SVC_REQUST_READ_EEP_V3) {
      close(socket_fd);
      return 0;
    }
  }
  return 5;
}
