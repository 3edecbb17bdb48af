# The Windows release (docs/windows-release.md): `cmake --install` lays the program out as it
# runs, Scrivio.exe with the engine and plug-in DLLs beside it and the app library and assets in
# data\, then windeployqt copies the Qt libraries, plug-ins and translations they use beside
# them; CPack's NSIS generator wraps that folder in an installer with a Start-menu entry, the
# icon and an uninstaller.
install(TARGETS Scrivio scrivio_engine scrivio_tts_plugin scrivio_permission_plugin scrivio_ble_plugin
    scrivio_url_launcher_plugin scrivio_text_injector_plugin
  RUNTIME DESTINATION .
  LIBRARY DESTINATION .
  ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data
  ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
install(DIRECTORY "${SCRIVIO_DATA_DIR}/${SCRIVIO_ASSETS_FOLDER}" DESTINATION data)

# windeployqt looks at every binary that links Qt: the host, the engine, the plug-ins and the
# app library (its name ends in .so on every platform; it is a DLL all the same).
set(deployed_binaries Scrivio.exe)
foreach(target scrivio_engine scrivio_tts_plugin scrivio_permission_plugin scrivio_ble_plugin
    scrivio_url_launcher_plugin scrivio_text_injector_plugin)
  list(APPEND deployed_binaries "$<TARGET_FILE_NAME:${target}>")
endforeach()
list(APPEND deployed_binaries "data/$<TARGET_FILE_NAME:app>")
install(CODE "
  execute_process(
    COMMAND \"$<TARGET_FILE:Qt6::windeployqt>\" --release --no-quick-import --no-system-d3d-compiler
      --no-opengl-sw --dir . --libdir . --plugindir plugins ${deployed_binaries}
    WORKING_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\"
    COMMAND_ECHO STDOUT
    COMMAND_ERROR_IS_FATAL ANY)
")
# The C++ runtime of the compiler, installed beside the program (no separate redistributable).
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

set(CPACK_GENERATOR "NSIS")
set(CPACK_PACKAGE_NAME "Scrivio")
set(CPACK_PACKAGE_VENDOR "${SCRIVIO_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_VERSION "${SCRIVIO_VERSION_FOUR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop companion for Bluetooth LE scanning pens")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Scrivio")
set(CPACK_PACKAGE_FILE_NAME "Scrivio-${SCRIVIO_PRODUCT_VERSION}-win64")
# The Start-menu entry: Scrivio.exe under the name "Scrivio", with the program's own icon.
set(CPACK_PACKAGE_EXECUTABLES "Scrivio;Scrivio")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/host/windows/resources/app_icon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/host/windows/resources/app_icon.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "Scrivio.exe")
set(CPACK_NSIS_DISPLAY_NAME "Scrivio")
set(CPACK_NSIS_PACKAGE_NAME "Scrivio")
set(CPACK_NSIS_URL_INFO_ABOUT "${SCRIVIO_WEBSITE_URL}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "Scrivio.exe")
include(CPack)
