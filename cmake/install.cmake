# What a host is built against: both libraries, their headers, the channel's schemas, a pkg-config
# file and the example hosts. The tree may be moved after it is installed.

include(GNUInstallDirs)
set(header_folder ${CMAKE_INSTALL_INCLUDEDIR}/adas_svc)
set(schema_folder ${CMAKE_INSTALL_DATADIR}/adas_svc)
set(pkgconfig_folder ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(example_folder ${CMAKE_INSTALL_DOCDIR}/examples)

# The seams between the service and the algorithm layer: a host can neither use nor link them.
# They go to a folder of their own, which adas_svc.pc leaves off the include path, and an install
# component of their own ("internal").
set(internal_headers server.h vehicle_speed.h judged_speed_entry.h)

set_target_properties(adas_svc PROPERTIES INSTALL_RPATH $ORIGIN)
install(TARGETS adas_svc adas_platform)
set(leave_out)
foreach(header IN LISTS internal_headers)
  list(APPEND leave_out PATTERN ${header} EXCLUDE)
  install(FILES include/adas/${header} DESTINATION ${header_folder}/internal/adas
          COMPONENT internal)
endforeach()
install(DIRECTORY include/adas DESTINATION ${header_folder} ${leave_out})
install(DIRECTORY platform DESTINATION ${header_folder}
        FILES_MATCHING PATTERN *.h PATTERN internal EXCLUDE PATTERN testing.h EXCLUDE)
install(DIRECTORY rpc_lib DESTINATION ${schema_folder} FILES_MATCHING PATTERN *.proto)
install(FILES docs/minimal_host/Makefile docs/minimal_host/minimal_host.cpp
        DESTINATION ${example_folder}/minimal_host)
install(FILES tests/package/c_channel.c DESTINATION ${example_folder})

file(RELATIVE_PATH up_to_prefix /${pkgconfig_folder} /)
configure_file(cmake/adas_svc.pc.in adas_svc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/adas_svc.pc DESTINATION ${pkgconfig_folder})
