// From the layer's per-frame data to the debug stream's records. The library itself sends no such
// stream. A list holds `count` items; the count is cut to what the record holds, a negative one
// counts as 0, and no item beyond the cut count is read, so an empty list may be null. A null
// record or text, or a null list with items to read, leaves everything as it was. Re-entrant.
// C++ only.
#pragma once

#include "adas/debug_stream_records.h"
#include "adas/detections.h"
#include "adas/export.h"

namespace qm::pipeline {

/// Writes the stream's four version numbers into 4 bytes.
ADAS_API void GetPlatformStructVersion(uint8_t* version);

/// Turns A to Z among the first `length` bytes of `text` into lower case.
ADAS_API void BigChar2Small(char* text, int length);

/// The header of a frame that carries only its picture, and of one with all its records.
ADAS_API void FillNetSendContentInfoOnlyPic(Net_Send_to_QmPlayer_Content_Info_1k_* header,
                                            const _DataFrameInfo& frame);
ADAS_API void FillNetSendContentInfo(Net_Send_to_QmPlayer_Content_Info_1k_* header,
                                     const _DataFrameInfo& frame);

/// What a channel type sees, and at which sizes. An unknown type keeps the crop and the input size.
ADAS_API void FillBufInfo(Buf_Info_64_* info, int value1, int value2, int channel_type);

ADAS_API void ConvertDetectObjToPlantObj(int count, const _QM_ALGINPUTOBJECT* objects,
                                         Detect_Info_30k_* out);
ADAS_API void ConvertTrackObjToPlantObj(int count, const _AD_OBJECT_DETECT* objects,
                                        Track_Info_20k_* out);
/// Takes the first ten speed signs among `objects`; every item up to the tenth sign is read.
ADAS_API void ConvertTsrObjToPlantObj(int count, const _AD_OBJECT_DETECT* objects,
                                      Tsr_Info_1k* out);
ADAS_API void ConvertDetectToPlantFaceLandMarks(int count, const _QM_POINT* points,
                                                _QmArmFaceLandMarksInfo* out);
ADAS_API void ConvertBlindRegionObjToPlantObj(int count, const _QmBlindRegionObj* objects,
                                              BlindRegionObj_Info_20k_* out);
ADAS_API void ConvertAlg2ndRoadToPlantRoad(const __QM_ROAD_INFO& road,
                                           __ARM_SECOND_ROAD_INFO_4k* out);
ADAS_API void ConvertAlgFreespaceregionToPlantFreespaceregion(const QmFreeSpaceReg_& regions,
                                                              FreeSpaceRegionInfo_2k* out);
ADAS_API void ConvertAlarmCtlAreaToPlantObj(const AlarmCtlArea& areas, AlarmCtlArea_128* out);

/// Lists the stretches of cells equal to 1 of the `width` x `height` bytes of `map`, bottom row
/// first, into at most `capacity` runs (6 bytes each). Returns how many were written; 0 for a size
/// outside 1 to 65535, which the runs' 16-bit fields cannot tell.
ADAS_API int enCodeSegMapEx(const uint8_t* map, int width, int height, QmArmEncodePoint* runs,
                            int capacity);

/// Encodes the channel type's planes one after another into at most `capacity` runs. `maps` holds
/// the planes, width x height bytes each: 196,608 bytes for type 0 (six planes of 256 x 128) and
/// 76,800 for the fisheye types 3, 4, 7 and 8 (six of 160 x 80); the other known types have no
/// planes. For a type that the stream does not know, the size and the plane count (at most 32) are
/// those already in `summary`. Null `maps` or `runs` encode nothing, as a capacity of 0 does.
ADAS_API void ConvertDetectSegToPlantSeg(const uint8_t* maps, Seg_Summary_Info_1k5* summary,
                                         QmArmEncodePoint* runs, int capacity, int channel_type);

}  // namespace qm::pipeline
