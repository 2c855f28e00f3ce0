#pragma once

// The box trackers' record is the host's.
#include "adas/box_groups.h"
