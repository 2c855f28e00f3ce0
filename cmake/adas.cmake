# One folder is one target, named after the folder.

include(GoogleTest)

# "adas/x.h" for public headers, "src/lane/x.h" for everything else.
add_library(adas_headers INTERFACE)
target_include_directories(adas_headers INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)

# Adds every folder directly below `parent` that has a CMakeLists.txt.
function(adas_add_folders parent)
  file(GLOB lists CONFIGURE_DEPENDS ${parent}/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# adas_module(NAME [LINKS target...])
# A static library of the folder's sources. Those of src/ and adas_svc/ make up libadas_svc.so.
function(adas_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PUBLIC adas_headers ${ARG_LINKS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(src|adas_svc)/")
    set_property(GLOBAL APPEND PROPERTY ADAS_LIBRARY_MODULES ${name})
  endif()
  if(NOT folder MATCHES "^tests/")
    adas_use_precompiled(${name} library_headers)
  endif()
endfunction()

# adas_tests(NAME [TIMEOUT seconds] [COST weight] [LINKS target...])
# The program NAME_tests of the folder's sources. ctest runs each test in a process of its own,
# under the label NAME. A higher COST starts the program's tests earlier when ctest has no times of
# its own yet, as on a fresh clone, so that the longest do not come last and run alone.
function(adas_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "LINKS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_LINKS} test_support)
  adas_use_precompiled(${name}_tests test_headers)
  gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${name} TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST})
endfunction()
