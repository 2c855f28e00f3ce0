#pragma once

// The service needs the same conversion, so it lives below both.
#include "platform/numeric_cast.h"  // IWYU pragma: export
