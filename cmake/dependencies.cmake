# Debian's packages, found by file: its per-module OpenCV packages carry no CMake configuration,
# and the same search serves the armhf sysroot. Each becomes the target dep::NAME.

find_package(Threads REQUIRED)

function(adas_dependency name)
  cmake_parse_arguments(ARG "" "HEADER;LIBRARY" "LINKS" ${ARGN})
  find_path(${name}_INCLUDE_DIR ${ARG_HEADER} PATH_SUFFIXES opencv4 REQUIRED)
  if(ARG_LIBRARY)
    find_library(${name}_LIBRARY ${ARG_LIBRARY} REQUIRED)
    add_library(dep::${name} UNKNOWN IMPORTED)
    set_target_properties(dep::${name} PROPERTIES IMPORTED_LOCATION ${${name}_LIBRARY})
  else()
    add_library(dep::${name} INTERFACE IMPORTED)
  endif()
  target_include_directories(dep::${name} INTERFACE ${${name}_INCLUDE_DIR})
  target_link_libraries(dep::${name} INTERFACE ${ARG_LINKS})
endfunction()

adas_dependency(opencv_core HEADER opencv2/core.hpp LIBRARY opencv_core)
foreach(module imgproc imgcodecs calib3d video)
  adas_dependency(opencv_${module} HEADER opencv2/${module}.hpp LIBRARY opencv_${module}
                  LINKS dep::opencv_core)
endforeach()
adas_dependency(protobuf HEADER google/protobuf/message_lite.h LIBRARY protobuf-lite)
adas_dependency(asio HEADER asio.hpp LINKS Threads::Threads)
adas_dependency(sqlite HEADER sqlite3.h LIBRARY sqlite3)
find_program(PROTOC protoc REQUIRED)

# For sim/, tests and benchmarks only.
adas_dependency(yaml HEADER yaml-cpp/yaml.h LIBRARY yaml-cpp)
adas_dependency(gtest HEADER gtest/gtest.h LIBRARY gtest LINKS Threads::Threads)
adas_dependency(gmock HEADER gmock/gmock.h LIBRARY gmock LINKS dep::gtest)
