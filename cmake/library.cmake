# libadas_svc.so: the service and the algorithm layer. It leaves ASI_OnEventInd to its host.

get_property(modules GLOBAL PROPERTY ADAS_LIBRARY_MODULES)
add_library(adas_svc SHARED)
foreach(module IN LISTS modules)
  target_sources(adas_svc PRIVATE $<TARGET_OBJECTS:${module}>)
endforeach()
set_target_properties(adas_svc PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(adas_svc PRIVATE ${modules} PUBLIC adas_platform)

foreach(library adas_svc adas_platform)
  set(script ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  target_link_options(${library} PRIVATE LINKER:--version-script=${script})
  set_target_properties(${library} PROPERTIES LINK_DEPENDS ${script})
endforeach()
