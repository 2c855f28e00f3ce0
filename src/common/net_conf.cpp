// The Ethernet interface's configuration file and hardware address.

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "adas/layer_device.h"
#include "src/common/guarded.h"
#include "src/common/print.h"
#include "src/common/profile.h"
#include "src/common/text.h"

namespace {

using qm::FieldText;

constexpr char kNetConfPath[] = "/backup/network/ifcfg-eth0";
constexpr size_t kMacLength = 17;

struct NetKey {
  const char* key;
  char (_NetConf::*field)[32];
  const char* fallback;
};

constexpr NetKey kNetKeys[] = {
    {"MACADDR", &_NetConf::szMac, "02:00:00:00:00:01"},  // Locally administered.
    {"IPADDR", &_NetConf::szIp, "192.168.1.100"},
    {"NETMask", &_NetConf::szMask, "255.255.255.0"},
    {"GATEWAY", &_NetConf::szGateway, "192.168.1.1"},
};

qm::Guarded<_NetConf> g_net_conf;

bool IsIpv4(std::string_view text) {
  in_addr address{};
  return inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

bool IsMac(std::string_view text) {
  if (text.size() != kMacLength) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2 ? text[i] != ':' : qm::getHexValue(text[i]) < 0) return false;
  }
  return true;
}

bool SameTexts(const _NetConf& a, const _NetConf& b) {
  return std::all_of(std::begin(kNetKeys), std::end(kNetKeys), [&](const NetKey& entry) {
    return FieldText(a.*entry.field) == FieldText(b.*entry.field);
  });
}

// The file's other keys and its comments stay.
bool Store(const _NetConf& conf) {
  qm::CProfile file(kNetConfPath);
  for (const NetKey& entry : kNetKeys) file.SetProperty(nullptr, entry.key, conf.*entry.field);
  return file.store() == 0;
}

class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

int LoadNetConf() try {
  QM_INFO("src/QmCommon", "now begin get net conf!\n");
  qm::CProfile file;
  const bool loaded = file.load(kNetConfPath) == 0;
  _NetConf conf{};
  for (const NetKey& entry : kNetKeys) {
    file.GetProperty(nullptr, entry.key, conf.*entry.field, sizeof(conf.*entry.field),
                     entry.fallback);
  }
  g_net_conf.Set(conf);
  if (loaded) {
    QM_INFO("src/QmCommon", "Mac:%s, NetIp:%s, NetMask:%s, NetGw:%s\n", conf.szMac, conf.szIp,
            conf.szMask, conf.szGateway);
  }
  return 0;
} catch (const std::exception&) {
  return -1;
}

int QmGetNetConf(_NetConf* out) {
  if (out == nullptr) return QM_NET_NULL_ARGUMENT;
  *out = g_net_conf.Get();
  return 0;
}

int QmSetNetConf(const _NetConf* conf) try {
  QM_ERR("src/QmCommon", "now begin set net conf!\n");
  if (conf == nullptr) return QM_NET_NULL_ARGUMENT;
  if (!IsIpv4(FieldText(conf->szIp))) return QM_NET_BAD_IP;
  if (!IsIpv4(FieldText(conf->szMask))) return QM_NET_BAD_MASK;
  if (!IsIpv4(FieldText(conf->szGateway))) return QM_NET_BAD_GATEWAY;
  if (!IsMac(FieldText(conf->szMac))) return QM_NET_BAD_MAC;

  // Kept only once it is stored, so that a retry after a failure writes again.
  return g_net_conf.Update([conf](_NetConf& kept) {
    if (!SameTexts(*conf, kept) && !Store(*conf)) return -1;
    kept = *conf;
    return 0;
  });
} catch (const std::exception&) {
  return -1;
}

int GetMacAddress(char* out) {
  if (out == nullptr) return -1;
  const Socket socket;
  if (socket.fd() < 0) {
    std::perror("socket");
    return 2;
  }
  ifreq request{};
  qm::CopyText("eth0", request.ifr_name, sizeof request.ifr_name);
  if (ioctl(socket.fd(), SIOCGIFHWADDR, &request) != 0) {
    std::perror("ioctl");
    return 3;
  }
  const auto byte = [&request](int i) {
    return static_cast<uint8_t>(request.ifr_hwaddr.sa_data[i]);
  };
  std::snprintf(out, kMacLength + 2, "%02x:%02x:%02x:%02x:%02x:%02x\n", byte(0), byte(1), byte(2),
                byte(3), byte(4), byte(5));
  QM_PRINT("%s", out);
  return 0;
}
