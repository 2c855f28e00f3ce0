#pragma once

#include <memory>
#include <unordered_map>

// Lets the service's members reach one another by id without knowing each other's types. There is
// no queue: the target's `OnMsg` runs at once on the sender's thread, on the sender's data.

namespace zq::rpc {

enum MemberId : int {
  kParamMember = 2,
  kFaceDbMember = 3,
  kAlgoManagerMember = 4,
};

/// Messages to the algorithm manager unless noted. The parameter is null unless noted.
enum e_ZQ_SVC_MSG : int {
  e_ZQ_SVC_MSG_SET_DEVICE_PARAM = 1,     ///< `CVemla_tagDeviceParam*`
  e_ZQ_SVC_MSG_SET_INIT_ALGO_PARAM = 2,  ///< `CVemla_tagAlgoInitParam*`
  e_ZQ_SVC_MSG_CALIB_ADAS = 3,
  e_ZQ_SVC_MSG_ADAS_AUTO_CALIB = 4,
  e_ZQ_SVC_MSG_CALIB_DMS = 5,
  e_ZQ_SVC_MSG_SET_BSD_REGION = 7,  ///< `uint32_t*`, the blind-spot position
  e_ZQ_SVC_MSG_CALIB_OVERBOARD = 8,
  e_ZQ_SVC_MSG_GET_FEATURE_LIST = 9,    ///< To the face database, which answers with the next one.
  e_ZQ_SVC_MSG_SEND_FEATURE_LIST = 10,  ///< `fid_All_FEATURELIST*`
  e_ZQ_SVC_MSG_FEATURE_CHANGED = 11,
  e_ZQ_SVC_MSG_FACE_IDENTIFY = 12,
  e_ZQ_SVC_MSG_SET_RECOG_MODE = 13,  ///< `fid_CVemla_tagRECOGMODE*`
  e_ZQ_SVC_MSG_UPGRADE_INFO = 14,    ///< `CVemla_tagUpgradeInfo*`
  e_ZQ_SVC_MSG_INIT_ALGO = 17,
  e_ZQ_SVC_MSG_SET_CTRL_PARAM = 18,
  e_ZQ_SVC_MSG_EXT_PARAM_CHANGE = 19,
  e_ZQ_SVC_MSG_FRONTAL_ESTIMATE = 20,
  e_ZQ_SVC_MSG_FRONTAL_CAPTURE = 21,
  e_ZQ_SVC_MSG_EXT2_PARAM_CHANGE = 22,
  e_ZQ_SVC_MSG_SET_BSD_CONF = 23,
  e_ZQ_SVC_MSG_SET_PASSENGER_REGION = 24,
};

class zq_svc_member_base;

class zq_svc_mediator_base {
 public:
  virtual ~zq_svc_mediator_base() = default;
  virtual int SendMsg(unsigned target, int msgid, void* param) = 0;
  virtual void Register(unsigned id, const std::shared_ptr<zq_svc_member_base>& member) = 0;
};

class zq_svc_member_base {
 public:
  virtual ~zq_svc_member_base() = default;
  virtual int SendMsg(int target, int msgid, void* param) = 0;
  /// `param` is valid during the call only.
  virtual int OnMsg(int msgid, void* param) = 0;

 protected:
  /// Hands a message to the mediator and returns the target's result; -1 before registration.
  int SendThroughMediator(int target, int msgid, void* param);

 private:
  friend class zq_svc_mediator;
  zq_svc_mediator_base* m_pMediator = nullptr;
};

/// Takes no lock: register everybody before the first message. It keeps a member alive only while
/// that member handles a message; one that has been released counts as not registered.
class zq_svc_mediator : public zq_svc_mediator_base {
 public:
  /// The target's result; -1 when nobody is registered under `target`.
  int SendMsg(unsigned target, int msgid, void* param) override;
  /// The first member registered under an id keeps it.
  void Register(unsigned id, const std::shared_ptr<zq_svc_member_base>& member) override;

 private:
  std::unordered_map<unsigned, std::weak_ptr<zq_svc_member_base>> m_Members;
};

}  // namespace zq::rpc
