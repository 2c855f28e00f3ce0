// The host's records reach the service through four doors: a SET, the image answered at start, the
// host's own copy of its records (196) and a restore (190). Whatever a value is, it must end alike
// at all four: in force, held to the same working value, or refused so that what was in force
// stays. The sweep is generated from a list of fields and the range each may take.

#include <limits>
#include <optional>
#include <string>

#include "tests/params/terminal.h"
#include "tests/support/sweep.h"

namespace test {
namespace {

using namespace zq::rpc;
using Manager = CParamCfgMng;

struct Record {
  const char* name;
  size_t size;
  size_t image_offset;  ///< In the EEPROM image
  size_t copy_offset;   ///< In the host's own copy
  std::function<int(Manager&, ByteView)> set;
  std::function<Bytes()> in_force;
};

const Record kWarn = {
    "warn",
    56,
    32,
    40,
    [](Manager& m, ByteView r) { return m.ASI_Set_AlgoWarnParam(r, kSourceHost, true); },
    [] { return Slice(Raw(*Store().GetAdapterAsiWarnParam()), 0, 56); }};
const Record kCamera = {
    "camera",
    8,
    88,
    96,
    [](Manager& m, ByteView r) { return m.ASI_Set_AdasCamParam(r, kSourceHost); },
    [] { return Slice(Raw(*Store().GetAdapterAsiADASCam()), 0, 8); }};
const Record kExt = {"ext",
                     40,
                     656,
                     104,
                     [](Manager& m, ByteView r) { return m.ASI_Set_AlgoExtParam(r, kSourceHost); },
                     [] { return Slice(Raw(*Store().GetAdapterAsiAlgoParamExt()), 0, 40); }};
const Record kExt2 = {
    "ext2", 68, 1660, 144,
    [](Manager& m, ByteView r) { return m.ASI_Set_AlgoExtParam2(r, kSourceHost); },
    // Bytes 66 and 67 are never the host's.
    [] { return Slice(Raw(*Store().GetAdapterAsiAlgoParamExt2()), 0, 66); }};

struct Range {
  int64_t lowest, highest;
};

struct Field {
  const char* name;
  const Record* record;
  size_t offset;
  size_t width;  ///< 1 or 2 bytes
  /// The values a function works with, units of the field. None: every value the field holds is
  /// one, so only the agreement of the doors is judged.
  std::optional<Range> valid;
  /// Bytes of the record changed from the factory's before the field is, and where.
  size_t base_at = 0;
  const char* base = "";
};

// Ranges: the lane distance code 0 to 40, the collision and headway times 0.5 s to 9.9 s, detection
// times of one unit at least, forward intervals of 1 s at least, face similarities up to 99 %, the
// pedestrian time up to 9 s and the urban one up to 9.9 s, the vanishing point where the forward
// calibration takes it (322 to 959 across, 12 to 699 down).
const Field kFields[] = {
    {"eye-closing detection time", &kWarn, 1, 1, Range{1, 255}},
    {"eye-closing interval", &kWarn, 2, 2, std::nullopt},
    {"eye-closing speed", &kWarn, 4, 1, std::nullopt},
    {"camera-covered detection time", &kWarn, 26, 1, Range{1, 255}},
    {"absent-driver detection time low", &kWarn, 31, 1, std::nullopt},
    {"collision time", &kWarn, 36, 1, Range{5, 99}},
    {"collision interval", &kWarn, 38, 2, Range{10, 65535}},
    {"headway time", &kWarn, 41, 1, Range{5, 99}},
    {"lane interval", &kWarn, 46, 2, Range{10, 65535}},
    {"lane distance code", &kWarn, 48, 1, Range{0, 40}},
    {"vanishing x", &kWarn, 52, 2, Range{322, 959}},
    {"vanishing y", &kWarn, 54, 2, Range{12, 699}},
    {"camera height", &kCamera, 0, 1, std::nullopt},
    {"front distance", &kCamera, 1, 1, std::nullopt},
    {"left distance", &kCamera, 2, 1, std::nullopt},
    {"vehicle width", &kCamera, 3, 1, std::nullopt},
    {"wheel base", &kCamera, 4, 2, std::nullopt},
    {"vehicle length", &kCamera, 6, 2, std::nullopt},
    {"left turn angle", &kExt, 4, 1, std::nullopt},
    {"overload detection time", &kExt, 9, 1, std::nullopt},
    {"belt interval", &kExt, 16, 2, std::nullopt},
    {"blind-spot upper speed", &kExt, 34, 1, std::nullopt},
    {"face similarity upper", &kExt, 38, 1, Range{0, 99}},
    {"face similarity lower", &kExt, 39, 1, Range{0, 99}},
    {"pedestrian time", &kExt2, 3, 1, Range{0, 9}},
    {"pedestrian interval", &kExt2, 4, 2, Range{1, 65535}},
    {"urban collision time", &kExt2, 21, 1, Range{0, 99}},
    {"no-alignment detection time", &kExt2, 27, 1, std::nullopt},
    {"camera-covered hold time", &kExt2, 51, 1, std::nullopt},
    {"driver-monitoring level", &kExt2, 62, 1, std::nullopt},
    // Switched on, an event needs a speed window that a speed falls in.
    {"blind-spot upper speed, on", &kExt, 34, 1, Range{1, 255}, 33, "01"},
    {"blind-spot lower speed, on up to 60", &kExt, 35, 1, Range{0, 60}, 33, "01 3C"},
    {"pedestrian upper speed, on", &kExt2, 6, 1, Range{1, 255}, 2, "01"},
    {"urban collision lower speed, on", &kExt2, 25, 1, Range{0, 200}, 20, "01"},
};

struct Case {
  const Field* field;
  int64_t value;
  std::string name;
};

/// The lowest valid, one below it, the highest, one above, 0, -1 and the type's largest: those
/// that the field's bytes can hold, each once.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Field& field : kFields) {
    const int64_t largest = field.width == 1 ? 0xFF : 0xFFFF;
    const Range range = field.valid.value_or(Range{0, largest});
    std::vector<int64_t> values;
    for (const int64_t v : {range.lowest, range.lowest - 1, range.highest, range.highest + 1,
                            int64_t{0}, int64_t{-1}, largest}) {
      const int64_t held = v == -1 ? largest : v;  // -1 in the field's bytes
      if (held < 0 || held > largest) continue;
      if (std::find(values.begin(), values.end(), held) == values.end()) values.push_back(held);
    }
    for (const int64_t v : values) {
      cases.push_back({&field, v, std::string(field.name) + " " + std::to_string(v)});
    }
  }
  return cases;
}

Bytes Sending(const Field& field, int64_t value) {
  const Record& record = *field.record;
  Bytes bytes =
      With(Slice(FactoryImage(), record.image_offset, record.size), field.base_at, field.base);
  bytes[field.offset] = static_cast<uint8_t>(value);
  if (field.width == 2) bytes[field.offset + 1] = static_cast<uint8_t>(value >> 8);
  return bytes;
}

int64_t FieldOf(const Field& field, const Bytes& record) {
  int64_t value = record.at(field.offset);
  if (field.width == 2) value |= int64_t{record.at(field.offset + 1)} << 8;
  return value;
}

class Doors : public Terminal {
 protected:
  Doors() { zq::platform::RemovePath(kGoodCopy); }

  struct Outcome {
    const char* door;
    Bytes in_force;
  };

  std::vector<Outcome> Through(const Record& record, const Bytes& sent) {
    std::vector<Outcome> outcomes;
    Save(kRunTrack, Track());
    Boot(FactoryImage());
    record.set(*manager_, View(sent));
    outcomes.push_back({"a SET", record.in_force()});

    Bytes image = FactoryImage();
    Put(image, record.image_offset, sent);
    Save(kRunTrack, Track());
    Boot(Sealed(image));
    outcomes.push_back({"the image", record.in_force()});

    Save(kRunTrack, Track());
    zq::platform::RemovePath(kGoodCopy);
    PowerOn();
    manager_->EepData_V3_Rsp(View(FactoryImage()));
    Bytes hosts_copy = InitParamsOf(FactoryImage(), 3);
    Put(hosts_copy, 8, Bytes(32, 0xFF));  // every byte marked as changed
    Put(hosts_copy, record.copy_offset, sent);
    manager_->MA_InitParam_Set(View(hosts_copy));
    FinishLoading();
    outcomes.push_back({"the host's copy", record.in_force()});

    manager_->MA_RestoreAlgoParam(View(Hex("00 07")));
    Run(1250);
    outcomes.push_back({"a restore", record.in_force()});
    return outcomes;
  }
};

TEST_F(Doors, EveryValueEndsAlikeAtEveryDoor) {
  for (const Case& c : SweepSample(Cases(), 12)) {
    SCOPED_TRACE(c.name);
    const Field& field = *c.field;
    const Bytes sent = Sending(field, c.value);
    const Bytes before = Slice(FactoryImage(), field.record->image_offset, field.record->size);
    const auto outcomes = Through(*field.record, sent);
    const Bytes& set = outcomes.front().in_force;
    for (const auto& outcome : outcomes) {
      EXPECT_TRUE(Same(outcome.in_force, set)) << outcome.door << " against a SET";
    }
    const int64_t in_force = FieldOf(field, set);
    if (!field.valid) continue;
    const bool valid = c.value >= field.valid->lowest && c.value <= field.valid->highest;
    if (valid) {
      EXPECT_EQ(in_force, c.value) << "a working value is taken";
    } else {
      // Held to a working value, or refused and the record before kept.
      const bool held = in_force >= field.valid->lowest && in_force <= field.valid->highest;
      EXPECT_TRUE(held || set == before) << "in force " << in_force;
    }
  }
}

}  // namespace
}  // namespace test
