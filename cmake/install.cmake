# What a host is built against: both libraries, their headers, the channel's schemas and a
# pkg-config file. The tree may be moved after it is installed.

include(GNUInstallDirs)
set(header_folder ${CMAKE_INSTALL_INCLUDEDIR}/adas_svc)
set(schema_folder ${CMAKE_INSTALL_DATADIR}/adas_svc)
set(pkgconfig_folder ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(adas_svc PROPERTIES INSTALL_RPATH $ORIGIN)
install(TARGETS adas_svc adas_platform)
install(DIRECTORY include/adas DESTINATION ${header_folder})
install(DIRECTORY platform DESTINATION ${header_folder}
        FILES_MATCHING PATTERN *.h PATTERN internal EXCLUDE PATTERN testing.h EXCLUDE)
install(DIRECTORY rpc_lib DESTINATION ${schema_folder} FILES_MATCHING PATTERN *.proto)

file(RELATIVE_PATH up_to_prefix /${pkgconfig_folder} /)
configure_file(cmake/adas_svc.pc.in adas_svc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/adas_svc.pc DESTINATION ${pkgconfig_folder})
