set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_program(CCACHE ccache)
if(CCACHE AND NOT ADAS_PRECOMPILE)
  # Relative paths in the hash let every checkout share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

# Fused multiply-adds would make armhf and x86-64 round, and so decide, differently.
add_compile_options(-Wall -Wextra -ffp-contract=off $<$<BOOL:${ADAS_WERROR}>:-Werror>)
add_compile_definitions(_FILE_OFFSET_BITS=64)
add_link_options(LINKER:--as-needed)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # It leaves an atomic record to this library when the record is aligned to less than its size.
  link_libraries(atomic)
  # Checks the locks that src/common/thread_annotations.h names against the data they guard.
  add_compile_options(-Wthread-safety -Werror=thread-safety)
endif()

if(ADAS_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1")
  add_compile_options(-fsanitize=${ADAS_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ADAS_SANITIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Instrumentation misleads GCC's flow analysis, and asio's fences are unknown to its thread
    # sanitizer. The other presets keep these warnings.
    add_compile_options(-Wno-maybe-uninitialized -Wno-tsan)
  endif()
else()
  set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG")
endif()
