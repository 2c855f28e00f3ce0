/*
 * Turns parameter records into log text, as raw hex or as named fields. The hex side rests on
 * `Hex`: `DumpData` splits a view into lines, and the detail variants add the
 * `g_ParamInit_LogDetail` check before they reach it. The field printers read a record and write
 * it with fixed formats, whatever that flag says. `LogInitParams` combines several of them for one
 * host record and uses the record's version to decide which parts to print. Nothing here changes a
 * parameter.
 */
#include "adas_svc/params/config_log.h"

#include <iterator>

#include "adas_svc/base/checksum.h"
#include "adas_svc/base/zq_tool.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// `format` takes the record's CRC and its hex text.
void PrintRecord(const char* format, ByteView bytes) {
  // The format must hold `%u` and then `%s`, in that order, for it arrives as a variable. The
  // string from `Hex` is a temporary that lives to the end of this statement, so its `c_str()`
  // must not be kept for later.
  ZQ_LOG_DETAIL(format, Crc32(bytes), Hex(bytes).c_str());
}

// Bytes an image of the given layout version occupies. Anything newer than
// `ASI_IMAGE_VERSION_8103` counts as the full `Cvemla_EepromDataV3`; an older version that is not
// named here falls through to 1876. The newer-than test alone is a range, the others match one
// version exactly.
size_t ImageLength(uint16_t version) {
  if (version > ASI_IMAGE_VERSION_8103) return sizeof(Cvemla_EepromDataV3);
  if (version == ASI_IMAGE_VERSION_8103) return 1896;
  if (version == ASI_IMAGE_VERSION_EXT2) return 1760;
  return version == ASI_IMAGE_VERSION_FIRST ? 1692 : 1876;
}

}  // namespace

std::atomic<bool> g_ParamInit_LogDetail{false};

std::string Hex(ByteView bytes) { return ZqTool::HexToString(bytes.data, bytes.size); }

void DumpData(ByteView bytes) {
  constexpr size_t kBytesPerLine = 32;
  // Steps by offset, so 70 bytes give three lines, at offsets 0, 32 and 64. An empty view logs
  // nothing.
  for (size_t offset = 0; offset < bytes.size; offset += kBytesPerLine) {
    ZQ_LOG(kLogTrace, "%s", Hex(bytes.Sub(offset, kBytesPerLine)).c_str());
  }
}

void DumpInDetail(ByteView bytes) {
  if (g_ParamInit_LogDetail) DumpData(bytes);
}

void DumpImageInDetail(ByteView image) {
  // The version has to be known before the length, so the image is first read as the newest layout
  // and its header consulted. A version-8103 image then dumps 1896 bytes instead of the whole
  // structure.
  const auto padded = ReadRecord<Cvemla_EepromDataV3>(image);
  DumpInDetail(BytesOf(padded).Sub(0, ImageLength(padded.header.version)));
}

void Dump8103(const CVemla_8103ParamExt& block) {
  // Goes straight to `DumpData`, so the block is dumped even when `g_ParamInit_LogDetail` is off.
  DumpData(BytesOf(block.uData).Sub(0, block.uSize));
}

void Param_Mem_Print(const CVemla_EepromPayload& params) {
  // Leaving here also saves the CRC and hex work below, which would otherwise be done for every
  // record.
  if (!g_ParamInit_LogDetail) return;
  ZQ_LOG_DETAIL("PInit: Mem: Detail: ============================");
  PrintRecord("PInit: Mem: WarnParam: (Crc=%u,Dt=%s)", BytesOf(params.warn));
  PrintRecord("PInit: Mem: Adas: (Crc=%u,Dt=%s)", BytesOf(params.adas_cam));
  PrintRecord("PInit: Mem: WidWdtMap: (Crc=%u,Dt=%s)", BytesOf(params.wid_map));
  // Entries are printed one by one without a CRC; the single CRC after the loop covers the whole
  // array.
  for (unsigned position = 0; position < std::size(params.bsd); ++position) {
    ZQ_LOG_DETAIL("PInit: Mem: Bsd: [%u]: %s", position,
                  Hex(BytesOf(params.bsd[position])).c_str());
  }
  ZQ_LOG_DETAIL("PInit: Mem: Bsd: (Crc32=%u)", Crc32(BytesOf(params.bsd)));
  PrintRecord("PInit: Mem: AlgoEx: (Crc=%u,Dt=%s)", BytesOf(params.ext));
  PrintRecord("PInit: Mem: AlgoInter: (Crc=%u,Dt=%s)", BytesOf(params.algo_inter));
  PrintRecord("PInit: Mem: Overload: (Crc=%u,Dt=%s)", BytesOf(params.overload));
  ZQ_LOG_DETAIL("PInit: Mem: AlgoCrc: (Dt=%s)", Hex(BytesOf(params.algo_crc)).c_str());
  ZQ_LOG_DETAIL("PInit: Mem: Kt4: (Dt=Dump)");
  // The flag was checked on entry, so plain `DumpData` is enough. The record is split into lines
  // there, at `kLogTrace`, unlike the lines above.
  DumpData(BytesOf(params.track));
}

// An event's four numbers are its switch, time, interval and speed.

void LogWarnParam(const char* first_heading, const char* second_heading,
                  const tagAsiCVemla_WARNPARAM& w) {
  // Arguments are matched to the format by position alone: the heading, then six events of four
  // numbers. A new event needs its group and its four arguments in the same place.
  ZQ_LOG_DETAIL(
      "%s Dfw(%u,%u,%u,%u),Dya(%u,%u,%u,%u),Ddw(%u,%u,%u,%u),Dca(%u,%u,%u,%u),Dsa(%u,%u,%u,%u),"
      "Dcw(%u,%u,%u,%u)",
      first_heading, w.u8DfwEnable, w.u8DfwDetTime, w.u16DfwDuaTime, w.u8DfwUpSpeed, w.u8DyaEnable,
      w.u8DyaDetTime, w.u16DyaDuaTime, w.u8DyaUpSpeed, w.u8DdwEnable, w.u8DdwDetTime,
      w.u16DdwDuaTime, w.u8DdwUpSpeed, w.u8DcaEnable, w.u8DcaDetTime, w.u16DcaDuaTime,
      w.u8DcaUpSpeed, w.u8DsaEnable, w.u8DsaDetTime, w.u16DsaDuaTime, w.u8DsaUpSpeed, w.u8DcwEnable,
      w.u8DcwDetTime, w.u16DcwDuaTime, w.u8DcwUpSpeed);
  // The second number is not a detection time for three of these events: Fcw and Hwl show a
  // threshold, Ldw `u8LdwMinCorssTime`. The Adas group starts with `u8Reserved`, followed by the X
  // and Y coordinates.
  ZQ_LOG_DETAIL(
      "%s Daa(%u,%u,%u,%u),Fcw(%u,%u,%u,%u),Hwl(%u,%u,%u,%u),Ldw(%u,%u,%u,%u),Adas(%u,%u,%u)",
      second_heading, w.u8DaaEnable, w.u8DaaDetTime, w.u16DaaDuaTime, w.u8DaaUpSpeed, w.u8FcwEnable,
      w.u8FcwWarnThre, w.u16FcwDuaTime, w.u8FcwUpSpeed, w.u8HwlEnable, w.u8HmwNoticeThre,
      w.u16HwlDuaTime, w.u8HwlUpSpeed, w.u8LdwEnable, w.u8LdwMinCorssTime, w.u16LdwDuaTime,
      w.u8LdwUpSpeed, w.u8Reserved, w.u16AdasX, w.u16AdasY);
}

void LogAdasCamera(const tagAsiCVemla_ADASCAMPARAM& c) {
  ZQ_LOG_DETAIL(
      "Pinit: (High,FDistance,LeftDistance,CarWidth,WheelBase,BWheelBase)-(%u,%u,%u,%u,%u,%u)",
      c.High, c.FDistance, c.LeftDistance, c.CarWidth, c.WheelBase, c.BWheelBase);
}

void LogExt(const CVemla_tagAlgoParamExt& e) {
  // Event fields are printed only from this version on. The arrow at the end of the first line
  // tells the reader that a second line follows.
  const bool has_events = e.uVersion >= ASI_EXT_VERSION_EVENTS;
  ZQ_LOG_DETAIL("Pinit:DDWAngThld(%u,%u,%u,%u)%s", e.uDDWAngThldLeft, e.uDDWAngThldRight,
                e.uDDWAngThldUp, e.uDDWAngThldDown, has_events ? " --->" : "");
  if (!has_events) return;
  ZQ_LOG_DETAIL(
      "Pinit:Ob(%u,%u,%u,%u),Belt(%u,%u,%u,%u),Phone(%u,%u,%u,%u),Hand(%u,%u,%u,%u),"
      "Deba(%u,%u,%u,%u),Bsd(%u,%u,%u,%u)",
      e.u8ObEnable, e.u8ObDetTime, e.u16ObDuaTime, e.u8ObUpSpeed, e.u8BeltEnable, e.u8BeltDetTime,
      e.u16BeltDuaTime, e.u8BeltUpSpeed, e.u8PhoneEnable, e.u8PhoneDetTime, e.u16PhoneDuaTime,
      e.u8PhoneUpSpeed, e.u8HandEnable, e.u8HandDetTime, e.u16HandDuaTime, e.u8HandUpSpeed,
      e.u8DebaEnable, e.u8DebaDetTime, e.DebaDuaTime, e.u8DebaUpSpeed, e.u8BsdEnable,
      e.u8BsdMinSpeed, e.u16BsdDuaTime, e.u8BsdMaxSpeed);
}

void LogExt2(const CVemla_tagAlgoParamExt2& e) {
  // Two labels differ from their fields: `zd7` shows the three `u8DmsLevel` entries and `dsm`
  // shows `u8BeltMode`.
  ZQ_LOG_DETAIL("Pinit:(%u,%u),Pcw(%u,%u,%u,%u),CrossWalk(%u,%u,%u,%u),zd7(%u,%u,%u) dsm:%u",
                e.uVersion, e.uValid, e.Pcw.u8Enable, e.Pcw.u8DetTime, e.Pcw.u16DuaTime,
                e.Pcw.u8MaxSpeed, e.Cross.u8Enable, e.Cross.u8DetTime, e.Cross.u16DuaTime,
                e.Cross.u8MaxSpeed, e.u8DmsLevel[0], e.u8DmsLevel[1], e.u8DmsLevel[2],
                e.u8BeltMode);
}

void LogDemarcation(int position, const tagAsiCVemla_BSDDEMARCATE& d) {
  ZQ_LOG_DETAIL("Pinit: nBsdDevID:%d (devid,dettype,wid,hei,collision,ver)-(%u,%u,%u,%u,%u,0x%x)",
                position, d.Deviceid, d.Dettype, d.Width, d.Height, d.Collision, d.Version);
  // The names bind to `Bands` by position, b first and o1 last, so reordering the bands would
  // silently swap the labels. A different number of bands would not compile.
  const auto& [b, o3, o2, o1] = d.Bands;
  ZQ_LOG_DETAIL("b(%u,%u,%u,%u),o3(%u,%u,%u,%u),o2(%u,%u,%u,%u),o1(%u,%u,%u,%u)", b.X1, b.Y1, b.X2,
                b.Y2, o3.X1, o3.Y1, o3.X2, o3.Y2, o2.X1, o2.Y1, o2.X2, o2.Y2, o1.X1, o1.Y1, o1.X2,
                o1.Y2);
}

void LogBsdCamera(const CVemla_BSDCameraCalibParam& c) {
  ZQ_LOG_DETAIL(
      "Pinit:rightfront(devid,dettype,camtype)-(%u,%u,%u),focus_Dx(%u,%u),hei_p_y(%u,%u,%u),"
      "bsd(%u,%u)",
      c.Deviceid, c.Dettype, c.uCamType, c.uFocus, c.uCameraDx, c.uCameraHeight, c.uPitch, c.uYaw,
      c.uBsdX, c.uBsdY);
  // Each array element is listed by hand; a change in an array's length needs a matching change in
  // the format.
  ZQ_LOG_DETAIL("distance(%u,%u,%u,%u,%u,%u),vel(%u,%u,%u),speed(%u,%u)", c.uDistance[0],
                c.uDistance[1], c.uDistance[2], c.uDistance[3], c.uDistance[4], c.uDistance[5],
                c.uWarnVel[0], c.uWarnVel[1], c.uWarnVel[2], c.uSpeedThreshold[0],
                c.uSpeedThreshold[1]);
}

void LogWaterConf(const tagAsiCVemla_WATERINJECTIONCONF& c) {
  ZQ_LOG_DETAIL(
      "nVer=%u,nValid=%u,u8WaterInjectionEnable=%u,u8WaterInjectionSpeedUp=%u,"
      "u8WaterInjectionSpeedDown=%u,u16WaterInjectionDuaTime=%u,u8WaterInjectionTime=%u",
      c.nVer, c.nValid, c.u8WaterInjectionEnable, c.u8WaterInjectionSpeedUp,
      c.u8WaterInjectionSpeedDown, c.u16WaterInjectionDuaTime, c.u8WaterInjectionTime);
}

void LogWaterRegions(const CVemla_tagWATERINJECEYIONParam& r) {
  // Water is the fallback heading, used for any kind other than the two tested below. The three
  // formats must take the same arguments, as one call serves them all.
  const char* format = "Pinit: water: (wid,hei,ver)-(%u,%u,0x%x)";
  if (r.uKind == ASI_REGION_KIND_PASSENGER) format = "Pinit: passenger: (wid,hei,ver)-(%u,%u,0x%x)";
  if (r.uKind == ASI_REGION_KIND_PEDESTRIAN)
    format = "Pinit: Pedestrian: (wid,hei,ver)-(%u,%u,0x%x)";
  ZQ_LOG_DETAIL(format, r.uWidth, r.uHeight, r.uVersion);
  const auto& [first, second] = r.Rect;
  ZQ_LOG_DETAIL("first(%u,%u,%u,%u),second(%u,%u,%u,%u)", first.x1, first.y1, first.x2, first.y2,
                second.x1, second.y1, second.x2, second.y2);
}

void LogInitParams(const capi_SendInitParamToSvc& p) {
  // Logs one line for each version step the host lacks, newest first, and stops at
  // `ASI_INIT_VERSION_EXT2`. A host two steps behind `ASI_INIT_VERSION_WATER_CONF`, but not below
  // the lower bound, gets two lines; an up-to-date one gets none.
  for (unsigned newer = ASI_INIT_VERSION_WATER_CONF;
       newer >= ASI_INIT_VERSION_EXT2 && newer > p.Ver; --newer) {
    ZQ_LOG_DETAIL("InitVer0x%x<0x%x", p.Ver, newer);
  }
  ZQ_LOG_DETAIL("Pinit: (Ver,CliSeq,SyncSeq)-(%u,%u,%u) extVer:%u", p.Ver, p.CliSeq, p.SyncSeq,
                p.Ext.uVersion);
  LogWarnParam("Pinit:", "Pinit:", p.Warn);
  LogAdasCamera(p.AdasCam);
  LogExt(p.Ext);
  // `Ext2` is read only when the record's version includes it. The version is printed in decimal
  // here but in hex by the loop above, so 0x21 appears as 33.
  if (p.Ver < ASI_INIT_VERSION_EXT2) {
    ZQ_LOG_DETAIL("Pinit: ParamExt2:%u<0x22", p.Ver);
  } else {
    ZQ_LOG_DETAIL("Pinit: ParamExt2(%u,%u,%u,%u,%u)", p.Ext2.uVersion, p.Ext2.uValid,
                  p.Ext2.u8DmsLevel[0], p.Ext2.u8DmsLevel[1], p.Ext2.u8DmsLevel[2]);
  }
}

}  // namespace zq::rpc
