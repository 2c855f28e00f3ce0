#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/face_records.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zq::rpc {

inline constexpr size_t kMaxDrivers = 200;

struct DriverName {
  uint32_t id = 0;
  std::string name;
};

/// A driver's name and one blob of the row: the information, a picture or a feature.
struct DriverBlob {
  std::string name;
  std::vector<uint8_t> bytes;
};

/// Which of a driver's slots hold a picture; index 0 is slot 1.
using SlotFlags = std::array<bool, ASI_FACE_SLOT_COUNT>;

/// One connection to the driver database: the table `DriverInfoTb`, with a row per driver that
/// holds a name, free information and five slots, numbered from 1, of a picture and its feature.
///
/// Every operation returns SQLite's first failing code, 0 on success. Reading an unknown driver is
/// no failure: it leaves the outputs as they are. One thread at a time.
class FaceDb {
 public:
  /// A failure to open is reported by every operation.
  explicit FaceDb(const std::string& path);

  /// Keeps what `changes` did if it returns 0, and otherwise nothing of it.
  int InTransaction(const std::function<int(FaceDb&)>& changes);

  int FID_CreateDB();

  int FID_Db_Get_DriverID_Info(uint32_t driver_id, size_t& driver_count, bool& is_new);
  /// At most `kMaxDrivers`, in table order.
  int FID_Db_Get_Driver_Name_Id(std::vector<DriverName>& drivers);
  int FID_Db_Get_Driver_Other_Info(uint32_t driver_id, DriverBlob& info);
  int FID_Db_Get_Feature(uint32_t driver_id, uint32_t slot, DriverBlob& feature);
  int FID_Db_Get_Image(uint32_t driver_id, uint32_t slot, DriverBlob& image);
  int FID_Db_Get_Image_List(uint32_t driver_id, std::string& name, SlotFlags& has_picture);

  int FID_Db_Add_Driver_Baseinfo(uint32_t driver_id, const std::string& name, ByteView info);
  /// No bytes empty the slot's picture or feature.
  int FID_Db_Update_Image(uint32_t driver_id, uint32_t slot, ByteView image);
  int FID_Db_Update_Feature(uint32_t driver_id, uint32_t slot, ByteView feature);
  int FID_Db_Delete_Driver(uint32_t driver_id);
  int FID_Db_Delete_ALL();
  int FID_Db_Vacuum();

 private:
  using Value = std::variant<int32_t, std::string, ByteView>;
  using RowReader = std::function<void(sqlite3_stmt*)>;
  struct Closer {
    void operator()(sqlite3* connection) const;
  };

  /// The log's wording for a failure depends on the kind of statement.
  enum class Kind { kCommand, kTableQuery, kRowRead, kRowWrite };

  int Run(Kind kind, const std::string& sql, std::initializer_list<Value> values = {},
          const RowReader& read_row = {});
  int Execute(Kind kind, const std::string& sql, std::initializer_list<Value> values,
              const RowReader& read_row);
  int ReadBlob(uint32_t driver_id, const std::string& length_column, const std::string& data_column,
               DriverBlob& blob);
  int WriteSlot(uint32_t driver_id, const char* content, uint32_t slot, ByteView bytes);

  std::unique_ptr<sqlite3, Closer> m_connection;
  int m_openResult = 0;
};

}  // namespace zq::rpc
