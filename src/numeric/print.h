#pragma once

#include <cstdio>

namespace qm::detail {

/// fprintf in the C locale, so that dumps read the same whatever locale the host has chosen.
void Print(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// snprintf in the C locale.
void PrintTo(char* text, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace qm::detail
