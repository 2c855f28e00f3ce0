// Fills a frame's two object lists for the channels that have no tracker. Re-entrant.
#pragma once

#include "src/common/detect_data.h"

namespace qm::pipeline {

/// Lists the detections as they are.
void ListDetections(_DATA_CHANNEL_TYPE_ type, out_info* frame);

/// Lists the blobs of the 320 x 160 head map as objects of class 1.
void QmGetHeadBlurSegData(DetectData* frame);

}  // namespace qm::pipeline
