#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "adas_svc/base/face_records.h"
#include "adas_svc/base/mediator.h"
#include "adas_svc/channel/capi_reply.h"
#include "adas_svc/channel/face_db.h"
#include "adas_svc/channel/face_picture.h"

namespace zq::rpc {

/// Owns the driver database. It serves the host's requests, on the host-API thread, and hands the
/// drivers' features to face identification, on the thread that asks. Handlers that return an
/// `int` give a `ResultCode` or an SQLite code.
class zq_capi_faceid : public zq_svc_member_base {
 public:
  /// `directory` is a path of the device; `file_name` begins with the separator.
  zq_capi_faceid(const std::string& directory, const std::string& file_name);

  int SendMsg(int target, int msgid, void* param) override;
  /// Answers `e_ZQ_SVC_MSG_GET_FEATURE_LIST` with `e_ZQ_SVC_MSG_SEND_FEATURE_LIST`.
  int OnMsg(int msgid, void* param) override;

  /// Nothing without a database or after a failed read: a partial list would forget drivers.
  std::optional<fid_All_FEATURELIST> GetAllDriverFeature();

  // Changes (face_enrolment.cpp). Each tells the algorithm manager when it is done.

  /// Adds a driver, or pictures to a known one. The result is that of the last picture.
  int ASI_FID_Add_Record(ByteView payload);
  /// Replaces a known driver. No pictures delete the driver; only bad ones change nothing.
  int ASI_FID_Update_Record(ByteView payload);
  int ASI_FID_Delete_Record(uint32_t driver_id);
  /// Replaces one slot; a picture of size 0 empties it.
  int ASI_FID_Change_Pic(ByteView payload);
  int ASI_FID_Reset_Record();

  // Queries and commands.

  CapiReply ASI_FID_List_Record();
  CapiReply ASI_FID_List_Feature(uint32_t driver_id);
  CapiReply ASI_FID_Query_Info(uint32_t driver_id);
  CapiReply ASI_FID_List_Pic(uint32_t driver_id);
  /// Writes the picture to a file, which is the host's from then on, and answers with its path.
  CapiReply ASI_FID_Fetch_Pic(uint32_t driver_id, uint32_t slot);
  static CapiReply ASI_FID_Get_Protocol_Version();
  CapiReply ASI_FID_Recog_CMD();
  static int ASI_FID_Recog_Ind_Ack() { return kResultOk; }
  int ASI_FID_Set_Mode(ByteView payload);

 private:
  using DbWork = std::function<int(FaceDb&)>;
  struct Census {
    int result = 0;
    size_t driver_count = 0;
    bool is_new = true;
  };

  /// Logs when there is none.
  [[nodiscard]] bool HasDatabase() const;
  /// Runs `work` on a connection of its own while no other thread uses the database.
  int WithDb(const DbWork& work);
  /// Applies all of `changes` or none.
  int Change(const DbWork& changes);
  /// A change that frees pages: tried twice, after which the file is shrunk.
  int ChangeAndShrink(const DbWork& changes, const char* retry_text);
  /// After a request that succeeded, or that failed and still changed the table.
  void AnnounceChanges(int result);

  Census LookUp(uint32_t driver_id);
  int AddNewDriver(const DriverRequest& request, const PictureLimits& limits);
  int AddToKnownDriver(const DriverRequest& request, const PictureLimits& limits);
  int ReplaceDriver(const DriverRequest& request, const PictureLimits& limits);

  const std::string m_directory;
  const std::string m_dbPath;
  std::mutex m_dbMutex;
  bool m_tableChanged = false;  ///< Since the algorithm manager was last told.
};

}  // namespace zq::rpc
