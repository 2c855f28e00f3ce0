#pragma once

#include "adas/settings.h"
