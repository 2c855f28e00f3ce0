#pragma once

/* Marks what the libraries offer to their host. Every other symbol is hidden. */
#define ADAS_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define ADAS_BEGIN_C extern "C" {
#define ADAS_END_C }
#define ADAS_ASSERT_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), "layout of " #type)
#else
#define ADAS_BEGIN_C
#define ADAS_END_C
#define ADAS_ASSERT_SIZE(type, bytes) _Static_assert(sizeof(type) == (bytes), "layout of " #type)
#endif
