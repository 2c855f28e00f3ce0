#include "adas_svc/channel/face_db.h"

#include <sqlite3.h>

#include <algorithm>

#include "adas_svc/channel/wire_bytes.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

struct Finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

/// Each takes SQLite's code and may take its message.
struct FailureFormats {
  const char* not_prepared;
  const char* not_finished;
};

constexpr char kCommandFailed[] = "Faceid: sqlite3_exec failed, ret:%d, errMsg:%s ";
constexpr char kQueryFailed[] = "Faceid: sqlite3_get_table failed, ret:%d, ErrMsg:%s ";
constexpr char kRowFailed[] = "Faceid: sqlite3_finalize failed ,ret:%d ";

// In the order of `FaceDb::Kind`.
constexpr FailureFormats kFailureFormats[] = {
    {kCommandFailed, kCommandFailed},
    {kQueryFailed, kQueryFailed},
    {"Faceid: sqlite3_prepare_v2 failed ,ret %d ", kRowFailed},
    {"Faceid: sqlite3_prepare_v2 failed, ret %d  ", kRowFailed},
};

/// Binds without copying: the values outlive the statement.
struct Binder {
  sqlite3_stmt* statement;
  int index;

  int operator()(int32_t number) const { return sqlite3_bind_int(statement, index, number); }
  int operator()(const std::string& text) const {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), nullptr);
  }
  int operator()(ByteView blob) const {
    if (blob.empty()) return sqlite3_bind_null(statement, index);
    return sqlite3_bind_blob(statement, index, blob.data, static_cast<int>(blob.size), nullptr);
  }
};

// Databases in the field hold ids from 2^31 on as negative numbers.
int32_t StoredId(uint32_t driver_id) { return static_cast<int32_t>(driver_id); }

int32_t LengthOf(ByteView bytes) { return static_cast<int32_t>(bytes.size); }

// A slot outside 1 to 5 names no column, which fails the statement.
std::string SlotColumn(const char* content, const char* field, uint32_t slot) {
  return std::string(content) + "_" + field + "_" + std::to_string(slot);
}

ByteView ColumnBytes(sqlite3_stmt* row, int column) {
  const void* data = sqlite3_column_blob(row, column);
  return {data, static_cast<size_t>(sqlite3_column_bytes(row, column))};
}

std::string ColumnName(sqlite3_stmt* row, int column) {
  return TextOf(ColumnBytes(row, column).Sub(0, ASI_DRIVER_NAME_SIZE));
}

}  // namespace

void FaceDb::Closer::operator()(sqlite3* connection) const { sqlite3_close(connection); }

FaceDb::FaceDb(const std::string& path) {
  sqlite3* connection = nullptr;
  m_openResult = sqlite3_open(path.c_str(), &connection);
  m_connection.reset(connection);
  if (m_openResult != SQLITE_OK) {
    ZQ_LOG_ERROR("Faceid: open sqlite db path:%s, ret:%d", path.c_str(), m_openResult);
  }
}

int FaceDb::Run(Kind kind, const std::string& sql, std::initializer_list<Value> values,
                const RowReader& read_row) {
  const int result =
      m_openResult != SQLITE_OK ? m_openResult : Execute(kind, sql, values, read_row);
  ZQ_LOG_DETAIL("Faceid:  ret %d  ", result);
  return result;
}

int FaceDb::Execute(Kind kind, const std::string& sql, std::initializer_list<Value> values,
                    const RowReader& read_row) {
  const FailureFormats& failure = kFailureFormats[static_cast<size_t>(kind)];
  sqlite3_stmt* prepared = nullptr;
  int result = sqlite3_prepare_v2(m_connection.get(), sql.c_str(), -1, &prepared, nullptr);
  const std::unique_ptr<sqlite3_stmt, Finalizer> statement(prepared);
  if (result != SQLITE_OK) {
    ZQ_LOG_ERROR(failure.not_prepared, result, sqlite3_errmsg(m_connection.get()));
    return result;
  }

  int index = 1;
  for (const Value& value : values) {
    result = std::visit(Binder{prepared, index++}, value);
    if (result != SQLITE_OK) {
      ZQ_LOG_ERROR("Faceid:  sqlite3_bind_blob failed ret %d  ", result);
      return result;
    }
  }

  while ((result = sqlite3_step(prepared)) == SQLITE_ROW) {
    if (read_row) read_row(prepared);
  }
  if (result == SQLITE_DONE) return SQLITE_OK;
  ZQ_LOG_ERROR(failure.not_finished, result, sqlite3_errmsg(m_connection.get()));
  return result;
}

int FaceDb::InTransaction(const std::function<int(FaceDb&)>& changes) {
  int result = Run(Kind::kCommand, "begin immediate");
  if (result != SQLITE_OK) return result;
  result = changes(*this);
  if (result == SQLITE_OK) result = Run(Kind::kCommand, "commit");
  // Some failures, such as a full disk, end the transaction by themselves.
  if (sqlite3_get_autocommit(m_connection.get()) == 0) Run(Kind::kCommand, "rollback");
  return result;
}

int FaceDb::FID_CreateDB() {
  std::string sql =
      "create table if not exists DriverInfoTb(driver_id integer primary key,"
      "driver_name varchar(32),driverinfo_len integer,driverinfo blob";
  for (uint32_t slot = 1; slot <= ASI_FACE_SLOT_COUNT; ++slot) {
    for (const char* content : {"img", "feature"}) {
      sql += "," + SlotColumn(content, "len", slot) + " integer," +
             SlotColumn(content, "data", slot) + " blob";
    }
  }
  const int result = Run(Kind::kCommand, sql + ")");
  if (result == SQLITE_OK) {
    ZQ_LOG_DETAIL("Faceid: create DB ok  ");
  } else {
    ZQ_LOG_ERROR("Faceid: create table failed ");
    ZQ_LOG_ERROR("Faceid: error conde %d \t error message:%s", result, sqlite3_errstr(result));
  }
  return result;
}

int FaceDb::FID_Db_Get_DriverID_Info(uint32_t driver_id, size_t& driver_count, bool& is_new) {
  driver_count = 0;
  is_new = true;
  return Run(Kind::kTableQuery, "select driver_id from DriverInfoTb", {}, [&](sqlite3_stmt* row) {
    ++driver_count;
    if (sqlite3_column_int(row, 0) == StoredId(driver_id)) is_new = false;
  });
}

int FaceDb::FID_Db_Get_Driver_Name_Id(std::vector<DriverName>& drivers) {
  drivers.clear();
  return Run(Kind::kTableQuery, "select driver_id,driver_name from DriverInfoTb limit ?",
             {int32_t{kMaxDrivers}}, [&](sqlite3_stmt* row) {
               const auto id = static_cast<uint32_t>(sqlite3_column_int(row, 0));
               drivers.push_back({id, ColumnName(row, 1)});
             });
}

int FaceDb::ReadBlob(uint32_t driver_id, const std::string& length_column,
                     const std::string& data_column, DriverBlob& blob) {
  const std::string columns = "driver_name," + length_column + "," + data_column;
  return Run(Kind::kRowRead, "select " + columns + " from DriverInfoTb where driver_id=?",
             {StoredId(driver_id)}, [&](sqlite3_stmt* row) {
               blob.name = ColumnName(row, 0);
               const auto length = static_cast<size_t>(std::max(sqlite3_column_int(row, 1), 0));
               const ByteView bytes = ColumnBytes(row, 2).Sub(0, length);
               blob.bytes.assign(bytes.begin(), bytes.end());
             });
}

int FaceDb::FID_Db_Get_Driver_Other_Info(uint32_t driver_id, DriverBlob& info) {
  return ReadBlob(driver_id, "driverinfo_len", "driverinfo", info);
}

int FaceDb::FID_Db_Get_Feature(uint32_t driver_id, uint32_t slot, DriverBlob& feature) {
  const int result = ReadBlob(driver_id, SlotColumn("feature", "len", slot),
                              SlotColumn("feature", "data", slot), feature);
  if (feature.bytes.empty()) {
    ZQ_LOG_DETAIL("Faceid: feature_len %d, pReadBolbData %p,blob_len %d ", 0,
                  static_cast<void*>(feature.bytes.data()), 0);
  }
  return result;
}

int FaceDb::FID_Db_Get_Image(uint32_t driver_id, uint32_t slot, DriverBlob& image) {
  const int result =
      ReadBlob(driver_id, SlotColumn("img", "len", slot), SlotColumn("img", "data", slot), image);
  const int32_t length = LengthOf(ViewOf(image.bytes));
  ZQ_LOG_DETAIL("Faceid: img_len %d, img_len %d ", length, length);
  return result;
}

int FaceDb::FID_Db_Get_Image_List(uint32_t driver_id, std::string& name, SlotFlags& has_picture) {
  return Run(
      Kind::kTableQuery,
      "select driver_name,img_len_1,img_len_2,img_len_3,img_len_4,img_len_5 from DriverInfoTb "
      "where driver_id=?",
      {StoredId(driver_id)}, [&](sqlite3_stmt* row) {
        name = ColumnName(row, 0);
        int column = 1;
        for (bool& flag : has_picture) flag = sqlite3_column_int(row, column++) > 0;
      });
}

int FaceDb::FID_Db_Add_Driver_Baseinfo(uint32_t driver_id, const std::string& name, ByteView info) {
  return Run(
      Kind::kRowWrite,
      "insert into DriverInfoTb(driver_id,driver_name,driverinfo_len,driverinfo) values(?,?,?,?)",
      {StoredId(driver_id), name, LengthOf(info), info});
}

int FaceDb::WriteSlot(uint32_t driver_id, const char* content, uint32_t slot, ByteView bytes) {
  return Run(Kind::kRowWrite,
             "update DriverInfoTb set " + SlotColumn(content, "len", slot) + "=?," +
                 SlotColumn(content, "data", slot) + "=? where driver_id=?",
             {LengthOf(bytes), bytes, StoredId(driver_id)});
}

int FaceDb::FID_Db_Update_Image(uint32_t driver_id, uint32_t slot, ByteView image) {
  return WriteSlot(driver_id, "img", slot, image);
}

int FaceDb::FID_Db_Update_Feature(uint32_t driver_id, uint32_t slot, ByteView feature) {
  return WriteSlot(driver_id, "feature", slot, feature);
}

int FaceDb::FID_Db_Delete_Driver(uint32_t driver_id) {
  return Run(Kind::kCommand, "delete from DriverInfoTb where driver_id=?", {StoredId(driver_id)});
}

int FaceDb::FID_Db_Delete_ALL() { return Run(Kind::kCommand, "delete from DriverInfoTb"); }

int FaceDb::FID_Db_Vacuum() { return Run(Kind::kCommand, "VACUUM"); }

}  // namespace zq::rpc
