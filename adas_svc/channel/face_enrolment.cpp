// The requests that change the driver database. A picture is checked and its feature extracted
// before the database is touched, so a bad picture destroys nothing.

#include <algorithm>
#include <utility>

#include "adas_svc/base/common_api_id.h"
#include "adas_svc/channel/face_member.h"
#include "adas_svc/channel/wire_bytes.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kRetryPauseMs = 20;
constexpr char kLastAddedPicture[] = "/var/run/add.jpg";

constexpr char kDeleteAgain[] = "Faceid: FID_Db_Delete_Driver again";

/// How a request logs the two writes of a slot. Both are formats that take the result.
struct SlotLog {
  const char* picture_failed;
  const char* feature_written;
};
constexpr SlotLog kAddLog = {"Faceid: FID_Db_Update_Image failed. ret %d ",
                             "Faceid: FID_Db_Update_Feature. ret %d "};
constexpr SlotLog kUpdateLog = {kAddLog.picture_failed, "Faceid: FID_Db_Update_Feature . ret %d "};
constexpr SlotLog kChangeLog = {"Faceid: FID_Db_Update_Image failed,Ret %d ",
                                "Faceid: delete feature,ret %d"};

/// Null `content` empties the slot.
int WriteSlot(FaceDb& db, uint32_t driver_id, uint32_t slot, const SlotContent* content,
              const SlotLog& log) {
  const ByteView picture = content != nullptr ? content->picture : ByteView();
  const ByteView feature = content != nullptr ? BytesOf(content->feature) : ByteView();
  if (const int result = db.FID_Db_Update_Image(driver_id, slot, picture)) {
    ZQ_LOG_ERROR(log.picture_failed, result);
    return result;
  }
  const int result = db.FID_Db_Update_Feature(driver_id, slot, feature);
  ZQ_LOG_DETAIL(log.feature_written, result);
  return result;
}

/// `PreparePicture` for one slot of a driver who is in the table.
int PrepareForKnownDriver(ByteView picture, const PictureLimits& limits,
                          const std::string& directory, SlotContent& content) {
  const int result = PreparePicture(picture, limits, directory, limits.free_bytes_to_add, content);
  if (result == kResultNotEnrolled) ZQ_LOG_ERROR("Faceid: Extract feature from img failed");
  return result;
}

/// There must be one.
uint32_t LowestFreeSlot(const SlotFlags& taken) {
  uint32_t slot = 0;
  for (const bool has_picture : taken) {
    ZQ_LOG_DETAIL("Faceid:  img_list[%d] : %d  ", slot++, has_picture);
    if (!has_picture) break;
  }
  ZQ_LOG_DETAIL("Faceid: Now Add one image,find the id: %d  ", slot);
  return slot;
}

/// A request's pictures that passed, each under the slot of its place in the request.
struct Enrolment {
  std::vector<std::pair<uint32_t, SlotContent>> slots;
  int last_result = kResultOk;
};

Enrolment PrepareEnrolment(const DriverRequest& request, const PictureLimits& limits,
                           const std::string& directory, uint32_t needed_bytes) {
  Enrolment enrolment;
  const auto count = static_cast<uint32_t>(request.picture_count());
  for (uint32_t slot = 1; slot <= count; ++slot) {
    ZQ_LOG_DETAIL("Faceid: Now Add %d image,total %d  ", slot, count);
    const ByteView picture = request.picture(slot - 1);
    ZQ_LOG_DETAIL("Faceid: pdata %p ,lenth %d  ", static_cast<const void*>(picture.data),
                  static_cast<int>(picture.size));
    SlotContent content;
    enrolment.last_result = PreparePicture(picture, limits, directory, needed_bytes, content);
    if (enrolment.last_result == kResultNotEnrolled) {
      ZQ_LOG_ERROR("Faceid: Extract feature from Img failed ");
    }
    if (enrolment.last_result == kResultOk) enrolment.slots.emplace_back(slot, content);
  }
  return enrolment;
}

int InsertDriver(FaceDb& db, const DriverRequest& request, const Enrolment& enrolment,
                 const SlotLog& log) {
  if (const int result =
          db.FID_Db_Add_Driver_Baseinfo(request.id(), request.name(), request.info())) {
    ZQ_LOG_ERROR("Faceid: FID_Db_Add_Driver_Baseinfo failed. ret %d ", result);
    return result;
  }
  for (const auto& [slot, content] : enrolment.slots) {
    if (const int result = WriteSlot(db, request.id(), slot, &content, log)) return result;
  }
  return kResultOk;
}

void KeepFirstPicture(const DriverRequest& request) {
  if (request.picture(0).empty()) {
    ZQ_LOG_ERROR("Faceid: Imgsize0=0");
  } else if (Save_File(kLastAddedPicture, request.picture(0))) {
    ZQ_LOG_DETAIL("Faceid: Write file ok");
  }
}

}  // namespace

int zq_capi_faceid::Change(const DbWork& changes) {
  const int result = WithDb([&](FaceDb& db) { return db.InTransaction(changes); });
  if (result == kResultOk) m_tableChanged = true;
  return result;
}

int zq_capi_faceid::ChangeAndShrink(const DbWork& changes, const char* retry_text) {
  int result = Change(changes);
  if (result != kResultOk) {
    osal::sleep_ms(kRetryPauseMs);
    ZQ_LOG_DETAIL("%s", retry_text);
    result = Change(changes);
  }
  if (WithDb(&FaceDb::FID_Db_Vacuum) != kResultOk) ZQ_LOG_INFO("Faceid: FID_Db_Vacuum fail ");
  return result;
}

void zq_capi_faceid::AnnounceChanges(int result) {
  if (std::exchange(m_tableChanged, false) || result == kResultOk) {
    SendMsg(kAlgoManagerMember, e_ZQ_SVC_MSG_FEATURE_CHANGED, nullptr);
  }
}

zq_capi_faceid::Census zq_capi_faceid::LookUp(uint32_t driver_id) {
  Census census;
  census.result = WithDb([&](FaceDb& db) {
    return db.FID_Db_Get_DriverID_Info(driver_id, census.driver_count, census.is_new);
  });
  return census;
}

int zq_capi_faceid::ASI_FID_Add_Record(ByteView payload) {
  const PictureLimits limits = CurrentPictureLimits();
  const auto request = DriverRequest::Parse(payload, limits.largest_bytes);
  if (!request) return kResultDataLost;
  ZQ_LOG_DETAIL("Faceid: capiId%d:[id;name;infoLen;info;imgNum]=[%d;%s;%d;%s;%d] ",
                ASI_CAPI_FID_ADD_RECORD, request->id(), request->name().c_str(),
                static_cast<int>(request->info().size), TextOf(request->info()).c_str(),
                request->offered_count());
  request->LogPictures("Faceid: Driver path: %s , length: %d");
  KeepFirstPicture(*request);
  if (!is_file_existed(m_dbPath)) WithDb(&FaceDb::FID_CreateDB);

  const Census census = LookUp(request->id());
  if (census.result != kResultOk) return census.result;
  ZQ_LOG_DETAIL("Faceid: is_new %d,imgNum %d  ", census.is_new, request->offered_count());
  if (census.is_new && census.driver_count >= kMaxDrivers) {
    ZQ_LOG_INFO("Faceid: driverNum: %d >= %d ", static_cast<int>(census.driver_count),
                int{kMaxDrivers});
    return kResultNotEnrolled;
  }

  const int result =
      census.is_new ? AddNewDriver(*request, limits) : AddToKnownDriver(*request, limits);
  AnnounceChanges(result);
  ZQ_LOG_DETAIL("Faceid: Add Ret %d, driverId: %d, driverName: %s ", result, request->id(),
                request->name().c_str());
  return result;
}

int zq_capi_faceid::AddNewDriver(const DriverRequest& request, const PictureLimits& limits) {
  ZQ_LOG_DETAIL("Faceid: Is new ID, add image data to the driverId %d  ", request.id());
  const Enrolment enrolment =
      PrepareEnrolment(request, limits, m_directory, limits.free_bytes_to_add);
  if (enrolment.slots.empty()) return enrolment.last_result;
  ZQ_LOG_DETAIL("Faceid: now add baseinfo and image to db , driverId %d  ", request.id());
  const int result =
      Change([&](FaceDb& db) { return InsertDriver(db, request, enrolment, kAddLog); });
  return result != kResultOk ? result : enrolment.last_result;
}

int zq_capi_faceid::AddToKnownDriver(const DriverRequest& request, const PictureLimits& limits) {
  ZQ_LOG_DETAIL("Faceid: Is not new ID, add image to the driverId %d  ", request.id());
  std::string name;
  SlotFlags taken{};
  int result =
      WithDb([&](FaceDb& db) { return db.FID_Db_Get_Image_List(request.id(), name, taken); });
  if (result != kResultOk) return result;

  const auto stored = static_cast<int>(std::count(taken.begin(), taken.end(), true));
  const auto offered = static_cast<int>(request.picture_count());
  const int wanted = std::min(offered, int{ASI_FACE_SLOT_COUNT} - stored);
  ZQ_LOG_DETAIL("Faceid: Need to add %d,hope to add %d,now %d in the db  ", wanted, offered,
                stored);

  for (int i = 0; i < wanted; ++i) {
    SlotContent content;
    result = PrepareForKnownDriver(request.picture(i), limits, m_directory, content);
    if (result != kResultOk) continue;
    const uint32_t slot = LowestFreeSlot(taken);
    ZQ_LOG_DETAIL("Faceid: Now add image to db  ");
    result =
        Change([&](FaceDb& db) { return WriteSlot(db, request.id(), slot, &content, kAddLog); });
    taken[slot - 1] = result == kResultOk;
  }
  return result;
}

int zq_capi_faceid::ASI_FID_Update_Record(ByteView payload) {
  const PictureLimits limits = CurrentPictureLimits();
  const auto request = DriverRequest::Parse(payload, limits.largest_bytes);
  if (!request) return kResultDataLost;
  request->LogPictures("Faceid: Driver path: %s, length: %d");
  ZQ_LOG_DETAIL("Faceid: vp_body info :id: %d, name: %s, info: %s,num: %d,data: %p ", request->id(),
                request->name().c_str(), TextOf(request->info()).c_str(), request->offered_count(),
                static_cast<const void*>(request->picture(0).data));
  if (!HasDatabase()) return kResultNoDatabase;

  const Census census = LookUp(request->id());
  if (census.result != kResultOk) return census.result;
  ZQ_LOG_DETAIL("Faceid: is_new: %d, imgNum: %d, driverNum: %d  ", census.is_new,
                request->offered_count(), static_cast<int>(census.driver_count));
  ZQ_LOG_DETAIL("Faceid: recId is %s  ", (std::to_string(request->id()) + "_DriverName").c_str());
  if (census.is_new) {
    ZQ_LOG_INFO("Faceid: driverId: %d , Is new ID in ZQ DB, is_new: %d ", request->id(),
                census.is_new);
    return kResultUpdateUnknownDriver;
  }

  const int result = ReplaceDriver(*request, limits);
  AnnounceChanges(result);
  ZQ_LOG_DETAIL("Faceid: ASI_FID_Update_Record success. Ret %d ", result);
  return result;
}

int zq_capi_faceid::ReplaceDriver(const DriverRequest& request, const PictureLimits& limits) {
  const Enrolment enrolment =
      PrepareEnrolment(request, limits, m_directory, limits.free_bytes_to_update);
  if (request.picture_count() > 0 && enrolment.slots.empty()) return enrolment.last_result;

  ZQ_LOG_DETAIL("Faceid: Is not new ID , run FID_Db_Delete_Driver  ");
  if (!enrolment.slots.empty()) ZQ_LOG_DETAIL("Faceid: Add Baseinfo to DB  ");
  const auto replace = [&](FaceDb& db) {
    const int deleted = db.FID_Db_Delete_Driver(request.id());
    if (deleted != kResultOk || enrolment.slots.empty()) return deleted;
    return InsertDriver(db, request, enrolment, kUpdateLog);
  };
  const int result = ChangeAndShrink(replace, "Faceid: FID_Db_Delete_Driver again  ");
  return result != kResultOk ? result : enrolment.last_result;
}

int zq_capi_faceid::ASI_FID_Delete_Record(uint32_t driver_id) {
  ZQ_LOG_DETAIL("Faceid:  driverId : %d , drvId %d ,vp_capiId %d ", driver_id, driver_id,
                ASI_CAPI_FID_DELETE_RECORD);
  if (!HasDatabase()) return kResultNoDatabase;
  const Census census = LookUp(driver_id);
  if (census.result != kResultOk) {
    ZQ_LOG_ERROR("Faceid: SVC ListRecordFromDb failed: error=%d ", census.result);
    return kResultDeleteUnknownDriver;
  }
  if (census.is_new) {
    ZQ_LOG_ERROR("Faceid:  No such driverID: %d ", driver_id);
    return kResultDeleteUnknownDriver;
  }

  const int result =
      ChangeAndShrink([&](FaceDb& db) { return db.FID_Db_Delete_Driver(driver_id); }, kDeleteAgain);
  AnnounceChanges(result);
  ZQ_LOG_DETAIL("Faceid: ASI_FID_Delete_Record success , Ret: %d", result);
  return result;
}

int zq_capi_faceid::ASI_FID_Change_Pic(ByteView payload) {
  const auto head = ReadRecord<fid_DBPIC>(payload);
  const ByteView picture = payload.Sub(sizeof head, head.imgDataSize);
  if (payload.size < sizeof head || picture.size < head.imgDataSize) return kResultDataLost;
  ZQ_LOG_DETAIL("Faceid: vp_capiId %d, driverId : %d ,picnum :%d ,imgsize :%d ,pkgdata %p  ",
                ASI_CAPI_FID_CHANGE_PIC, head.uDriverId, head.uPicNum, head.imgDataSize,
                static_cast<const void*>(picture.data));
  if (!HasDatabase()) return kResultNoDatabase;

  const Census census = LookUp(head.uDriverId);
  if (census.result != kResultOk) return census.result;
  if (census.is_new) {
    ZQ_LOG_INFO("Faceid: Is new ID , return ");
    return kResultChangeUnknownDriver;
  }

  SlotContent content;
  if (!picture.empty()) {
    ZQ_LOG_DETAIL("Faceid: image info:len %d,addr:%p ", head.imgDataSize,
                  static_cast<const void*>(picture.data));
    ZQ_LOG_DETAIL("Faceid: update feature");
    const int prepared =
        PrepareForKnownDriver(picture, CurrentPictureLimits(), m_directory, content);
    if (prepared != kResultOk) return prepared;
  }
  const int result = Change([&](FaceDb& db) {
    return WriteSlot(db, head.uDriverId, head.uPicNum, picture.empty() ? nullptr : &content,
                     kChangeLog);
  });
  AnnounceChanges(result);
  ZQ_LOG_DETAIL("Faceid: ASI_FID_Change_Pic success, Ret %d", result);
  return result;
}

int zq_capi_faceid::ASI_FID_Reset_Record() {
  ZQ_LOG_DETAIL("Faceid: Delete All Now , vp_capiId %d ", ASI_CAPI_FID_RESET_RECORD);
  if (!HasDatabase()) return kResultNoDatabase;
  const int result = ChangeAndShrink(&FaceDb::FID_Db_Delete_ALL, kDeleteAgain);
  AnnounceChanges(result);
  ZQ_LOG_DETAIL("Faceid:  capi: %d success, Ret %d", ASI_CAPI_FID_RESET_RECORD, result);
  return result;
}

}  // namespace zq::rpc
