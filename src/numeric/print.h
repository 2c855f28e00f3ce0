#pragma once

#include <cstdio>

namespace qm::detail {

/// fprintf in the C locale, so that dumps read the same whatever locale the host has chosen.
void Print(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qm::detail
