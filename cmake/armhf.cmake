# Cross-compiles for armhf against the libraries that ./dev unpacks into the user's cache folder.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(triple arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})

if(DEFINED ENV{XDG_CACHE_HOME})
  set(sysroot $ENV{XDG_CACHE_HOME}/adas_svc/armhf)
else()
  set(sysroot $ENV{HOME}/.cache/adas_svc/armhf)
endif()
set(CMAKE_SYSROOT ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The psabi notes concern GCC releases before 7.1.
set(CMAKE_CXX_FLAGS_INIT "-mfpu=neon -Wno-psabi")

set(folders /lib/${triple} /usr/lib/${triple} /usr/lib/${triple}/blas /usr/lib/${triple}/lapack /usr/lib)
list(TRANSFORM folders PREPEND ${sysroot})
list(JOIN folders ":" library_path)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${library_path}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath-link,${library_path}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${sysroot} -E LD_LIBRARY_PATH=${library_path})
