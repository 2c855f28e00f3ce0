#include "adas_svc/channel/face_member.h"

#include <algorithm>
#include <cstring>

#include "adas_svc/base/common_api_id.h"
#include "adas_svc/channel/wire_bytes.h"
#include "platform/device.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Hosts expect this much of a feature list.

constexpr char kProtocolVersion[] = "ZQ-FID-V1.0.0";

// Keeps the files of successive fetches apart. Host-API thread only.
uint32_t g_fetchCount = 0;

/// Fills a zeroed list; an unknown driver has no name and no features.
int GetFeatureList(FaceDb& db, uint32_t driver_id, fid_FEATURELIST& list) {
  constexpr size_t kFeatureBytes = ASI_FACE_FEATURE_LENGTH * sizeof(float);
  list.uDriverId = driver_id;
  list.uFeatureLen = ASI_FACE_FEATURE_LENGTH;
  for (uint32_t slot = 1; slot <= ASI_FACE_SLOT_COUNT; ++slot) {
    DriverBlob feature;
    if (const int result = db.FID_Db_Get_Feature(driver_id, slot, feature)) return result;
    PutText(feature.name, list.uDriverName);
    // A blob of any other size is no feature, and would shift the ones behind it.
    if (feature.bytes.size() != kFeatureBytes) {
      ZQ_LOG_DETAIL("Faceid: driverID %d ,index %d,image size: %d , pkgdata: %p ", driver_id, slot,
                    static_cast<int>(feature.bytes.size()),
                    static_cast<void*>(feature.bytes.data()));
      continue;
    }
    std::memcpy(&list.pFeatureData[list.featureNum++ * ASI_FACE_FEATURE_LENGTH],
                feature.bytes.data(), kFeatureBytes);
  }
  ZQ_LOG_DETAIL(
      "Faceid: uDriverId : %d ,name %s , feature_num %d ,uFeatureLen %d, pFeatureData %p ",
      driver_id, TextOf(BytesOf(list.uDriverName)).c_str(), list.featureNum, list.uFeatureLen,
      static_cast<void*>(list.pFeatureData));
  return kResultOk;
}

std::string FetchedPicturePath(uint32_t driver_id, uint32_t slot, uint32_t fetch) {
  char path[sizeof(fid_FETCHREPLY::path)];
  std::snprintf(path, sizeof path, "/tmp/_fid_img_%d_%d_%d.jpg", driver_id, slot, fetch);
  return path;
}

}  // namespace

zq_capi_faceid::zq_capi_faceid(const std::string& directory, const std::string& file_name)
    : m_directory(platform::DevicePath(directory)), m_dbPath(m_directory + file_name) {}

int zq_capi_faceid::SendMsg(int target, int msgid, void* param) {
  ZQ_LOG_DETAIL("Faceid:  target %d, msgid %d, param %p", target, msgid, param);
  return SendThroughMediator(target, msgid, param);
}

int zq_capi_faceid::OnMsg(int msgid, void* param) {
  ZQ_LOG_DETAIL("Faceid: msgid %d, param %p", msgid, param);
  if (msgid == 0) ZQ_LOG_DETAIL("Faceid: do nothing");
  if (msgid != e_ZQ_SVC_MSG_GET_FEATURE_LIST) return 0;

  ZQ_LOG_DETAIL("Faceid: Get feature list");
  std::optional<fid_All_FEATURELIST> all = GetAllDriverFeature();
  if (!all) {
    ZQ_LOG_ERROR("Faceid: pdata is nullptr");
    return 0;
  }
  SendMsg(kAlgoManagerMember, e_ZQ_SVC_MSG_SEND_FEATURE_LIST, &*all);
  ZQ_LOG_DETAIL("Faceid: SendMsg e_ZQ_SVC_MSG_SEND_FEATURE_LIST done");
  return 0;
}

bool zq_capi_faceid::HasDatabase() const {
  if (is_file_existed(m_dbPath)) return true;
  ZQ_LOG_ERROR("Faceid: no sqlite db file : %s ", m_dbPath.c_str());
  return false;
}

int zq_capi_faceid::WithDb(const DbWork& work) {
  const std::lock_guard lock(m_dbMutex);
  FaceDb db(m_dbPath);
  return work(db);
}

std::optional<fid_All_FEATURELIST> zq_capi_faceid::GetAllDriverFeature() {
  if (!HasDatabase()) return std::nullopt;
  fid_All_FEATURELIST all;
  const int result = WithDb([&](FaceDb& db) {
    std::vector<DriverName> drivers;
    int code = db.FID_Db_Get_Driver_Name_Id(drivers);
    all.drivers.resize(drivers.size());
    for (size_t i = 0; i < drivers.size() && code == kResultOk; ++i) {
      code = GetFeatureList(db, drivers[i].id, all.drivers[i]);
    }
    return code;
  });
  if (result != kResultOk) return std::nullopt;
  return all;
}

CapiReply zq_capi_faceid::ASI_FID_List_Record() {
  std::vector<DriverName> drivers;
  if (HasDatabase()) {
    const int result = WithDb([&](FaceDb& db) { return db.FID_Db_Get_Driver_Name_Id(drivers); });
    if (result != kResultOk) return CapiReply::NoData(result);
  }
  const auto driverNum = static_cast<uint32_t>(drivers.size());
  CapiReply reply = CapiReply::Data(BytesOf(driverNum));
  for (const DriverName& driver : drivers) {
    fid_RECORDENTRY entry{driver.id, ASI_DRIVER_NAME_SIZE, {}};
    PutText(driver.name, entry.uDriverName);
    Append(reply.data, BytesOf(entry));
  }
  ZQ_LOG_DETAIL("Faceid: ASI_FID_List_Record success , Ret %d", reply.result);
  return reply;
}

CapiReply zq_capi_faceid::ASI_FID_List_Feature(uint32_t driver_id) {
  if (!HasDatabase()) return CapiReply::NoData(kResultNoDatabase);
  ZQ_LOG_DETAIL("Faceid:  Start Get feature ");
  fid_FEATURELIST list{};
  const int result = WithDb([&](FaceDb& db) { return GetFeatureList(db, driver_id, list); });
  if (result != kResultOk) return CapiReply::NoData(result);
  ZQ_LOG_DETAIL("Faceid:  datalen %d  ", int{ASI_FEATURE_REPLY_SIZE});
  ZQ_LOG_DETAIL("Faceid: ASI_FID_List_Feature success ,Ret: %d", result);
  return CapiReply::Data(BytesOf(list).Sub(0, ASI_FEATURE_REPLY_SIZE));
}

CapiReply zq_capi_faceid::ASI_FID_Query_Info(uint32_t driver_id) {
  if (!HasDatabase()) return CapiReply::NoData(kResultNoDatabase);
  DriverBlob info;
  WithDb([&](FaceDb& db) { return db.FID_Db_Get_Driver_Other_Info(driver_id, info); });
  if (info.bytes.empty()) return CapiReply::NoData(kResultNoDatabase);

  fid_DRIVERINFO reply{};
  reply.uDriverId = driver_id;
  PutText(info.name, reply.uDriverName);
  reply.uInfoLen = static_cast<uint32_t>(std::min<size_t>(info.bytes.size(), ASI_DRIVER_INFO_SIZE));
  std::copy_n(info.bytes.begin(), reply.uInfoLen, reply.uDriverInfo);
  ZQ_LOG_DETAIL("Faceid: ASI_FID_Query_Info success, Ret %d", kResultOk);
  return CapiReply::Data(BytesOf(reply));
}

CapiReply zq_capi_faceid::ASI_FID_List_Pic(uint32_t driver_id) {
  if (!HasDatabase()) return CapiReply::NoData(kResultNoDatabase);
  std::string name;
  SlotFlags has_picture{};
  const int result =
      WithDb([&](FaceDb& db) { return db.FID_Db_Get_Image_List(driver_id, name, has_picture); });
  if (result != kResultOk) return CapiReply::NoData(result);

  fid_PICLIST reply{};
  reply.uDriverId = driver_id;
  PutText(name, reply.uDriverName);
  for (uint32_t slot = 1; slot <= ASI_FACE_SLOT_COUNT; ++slot) {
    if (!has_picture[slot - 1]) continue;
    ZQ_LOG_DETAIL("Faceid:  list[%d] :%d  ", reply.uPicNum, slot);
    reply.pPicList[reply.uPicNum++] = slot;
  }
  return CapiReply::Data(BytesOf(reply));
}

CapiReply zq_capi_faceid::ASI_FID_Fetch_Pic(uint32_t driver_id, uint32_t slot) {
  const uint32_t fetch = ++g_fetchCount;
  if (!HasDatabase()) return CapiReply::NoData(kResultNoDatabase);
  DriverBlob image;
  WithDb([&](FaceDb& db) { return db.FID_Db_Get_Image(driver_id, slot, image); });
  if (image.bytes.empty()) {
    ZQ_LOG_ERROR("Faceid: image size: %d , pkgdata: %p ", 0,
                 static_cast<void*>(image.bytes.data()));
    return CapiReply::NoData(kResultNoRecord);
  }

  const std::string path = FetchedPicturePath(driver_id, slot, fetch);
  if (!Save_File(path, ViewOf(image.bytes))) return CapiReply::NoData(kResultFailed);

  fid_FETCHREPLY reply{{driver_id, {}, slot, sizeof reply.path}, {}};
  PutText(image.name, reply.picture.uDriverName);
  PutText(path, reply.path);
  ZQ_LOG_DETAIL("Faceid: ASI_FID_Fetch_Pic success , Ret %d", kResultOk);
  return CapiReply::Data(BytesOf(reply));
}

CapiReply zq_capi_faceid::ASI_FID_Get_Protocol_Version() {
  const uint32_t length = sizeof kProtocolVersion;
  CapiReply reply = CapiReply::Data(BytesOf(length));
  Append(reply.data, BytesOf(kProtocolVersion));
  ZQ_LOG_DETAIL("Faceid:  datalen %d  ", static_cast<int>(reply.data.size()));
  ZQ_LOG_DETAIL("Faceid: version is %s , lenth is %d, vp_capiId %d ", kProtocolVersion, length,
                ASI_CAPI_FID_GET_PROTOCOL_VERSION);
  return reply;
}

CapiReply zq_capi_faceid::ASI_FID_Recog_CMD() {
  SendMsg(kAlgoManagerMember, e_ZQ_SVC_MSG_FACE_IDENTIFY, nullptr);
  return CapiReply::NoData(kResultOk);
}

int zq_capi_faceid::ASI_FID_Set_Mode(ByteView payload) {
  ZQ_LOG_DETAIL("Faceid:  pMode : %p , vp_capiId %d ", static_cast<const void*>(payload.data),
                ASI_CAPI_FID_SET_MODE);
  if (payload.empty()) return kResultNoRecord;
  auto mode = ReadRecord<fid_CVemla_tagRECOGMODE>(payload);
  ZQ_LOG_DETAIL("Faceid:  uDriverId: %d , uMode: %d , uDbMode: %d , uTimeInterval: %d ",
                mode.uDriverId, mode.uMode, mode.uDbMode, mode.uTimeInterval);
  SendMsg(kAlgoManagerMember, e_ZQ_SVC_MSG_SET_RECOG_MODE, &mode);
  ZQ_LOG_DETAIL("Faceid:  capi: %d success, Ret %d", ASI_CAPI_FID_SET_MODE, kResultOk);
  return kResultOk;
}

}  // namespace zq::rpc
