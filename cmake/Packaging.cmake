# What `cmake --install` and CPack put where: on Linux a Debian package laid out as
# cmake/InstallLayout.cmake describes, with the desktop entry, icons, AppStream metadata and
# manual page; on Windows a folder with the Qt libraries beside Scrivio.exe and an installer
# (cmake/WindowsPackaging.cmake).
if(WIN32)
  include(cmake/WindowsPackaging.cmake)
  return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(dist "${PROJECT_SOURCE_DIR}/dist/linux")
set(staged "${CMAKE_BINARY_DIR}/dist")

# The programs, their libraries and the app library, side by side as in the bundle folder.
install(TARGETS Scrivio scrivio-sim
  RUNTIME DESTINATION "${SCRIVIO_INSTALL_LIBDIR}")
install(TARGETS scrivio_engine scrivio_tts_plugin scrivio_permission_plugin scrivio_ble_plugin
    scrivio_url_launcher_plugin scrivio_text_injector_plugin scrivio_simulated_pen_plugin
  LIBRARY DESTINATION "${SCRIVIO_INSTALL_LIBDIR}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS app
  LIBRARY DESTINATION "${SCRIVIO_INSTALL_LIBDIR}/data"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY "${SCRIVIO_DATA_DIR}/${SCRIVIO_ASSETS_FOLDER}" "${SCRIVIO_BUNDLE_DIR}/scenarios"
  DESTINATION "${SCRIVIO_INSTALL_DATADIR}")

# On the PATH: links to the programs (they find their files relative to where they really are).
file(RELATIVE_PATH host_from_bindir "/${CMAKE_INSTALL_BINDIR}" "/${SCRIVIO_INSTALL_LIBDIR}")
file(MAKE_DIRECTORY "${staged}/bin")
file(CREATE_LINK "${host_from_bindir}/Scrivio" "${staged}/bin/scrivio" SYMBOLIC)
file(CREATE_LINK "${host_from_bindir}/scrivio-sim" "${staged}/bin/scrivio-sim" SYMBOLIC)
install(FILES "${staged}/bin/scrivio" "${staged}/bin/scrivio-sim" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The desktop entry and the AppStream metadata, their texts in the six interface languages
# taken from the message catalogs. The window's class (WM_CLASS) is the program's name.
set(SCRIVIO_WM_CLASS "Scrivio")
set(metadata_values SCRIVIO_APP_ID=${SCRIVIO_APP_ID} SCRIVIO_WM_CLASS=${SCRIVIO_WM_CLASS}
  SCRIVIO_LICENSE=${SCRIVIO_LICENSE} SCRIVIO_COPYRIGHT_HOLDER=${SCRIVIO_COPYRIGHT_HOLDER}
  SCRIVIO_WEBSITE_URL=${SCRIVIO_WEBSITE_URL} SCRIVIO_VERSION=${SCRIVIO_VERSION}
  SCRIVIO_RELEASE_DATE=${SCRIVIO_RELEASE_DATE})
set(catalogs "${PROJECT_SOURCE_DIR}/app/l10n/catalogs")
file(GLOB catalog_files CONFIGURE_DEPENDS "${catalogs}/intl_*.json")
set(write_metadata "${PROJECT_SOURCE_DIR}/tools/write_desktop_metadata.py")
set(desktop_entry "${staged}/${SCRIVIO_APP_ID}.desktop")
set(metainfo "${staged}/${SCRIVIO_APP_ID}.metainfo.xml")
foreach(pair IN ITEMS "scrivio.desktop.in|${desktop_entry}" "scrivio.metainfo.xml.in|${metainfo}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 template)
  list(GET pair 1 output)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${SCRIVIO_FONT_PYTHON}" "${write_metadata}" "${dist}/${template}" "${output}" "${catalogs}"
      ${metadata_values}
    DEPENDS "${dist}/${template}" "${write_metadata}" ${catalog_files}
    VERBATIM)
endforeach()
install(FILES "${desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The icon in the hicolor theme: the SVG, and PNGs rendered from it for the fixed sizes.
set(icon_source "${PROJECT_SOURCE_DIR}/host/windows/resources/app_icon.svg")
set(icons)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(icon "${staged}/icons/${size}x${size}/${SCRIVIO_APP_ID}.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${staged}/icons/${size}x${size}"
    COMMAND svg2png "${icon_source}" "${icon}" ${size} ${size}
    DEPENDS svg2png "${icon_source}"
    VERBATIM)
  list(APPEND icons "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${icon_source}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${SCRIVIO_APP_ID}.svg")

# The manual page (scrivio-sim's is the same page), the copyright file and the changelog, the
# way Debian keeps them: compressed with gzip -9n, so that the package's bytes do not depend on
# when it was built.
execute_process(COMMAND date -u -R -d "${SCRIVIO_RELEASE_DATE}" OUTPUT_VARIABLE SCRIVIO_CHANGELOG_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(SCRIVIO_MAN_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}/scrivio")
configure_file("${dist}/scrivio.1.in" "${staged}/scrivio.1" @ONLY)
configure_file("${dist}/changelog.in" "${staged}/changelog" @ONLY)
configure_file("${dist}/copyright.in" "${staged}/copyright" @ONLY)
set(compressed)
foreach(name scrivio.1 changelog)
  add_custom_command(OUTPUT "${staged}/${name}.gz"
    COMMAND gzip -9nf -k "${staged}/${name}"
    DEPENDS "${staged}/${name}"
    VERBATIM)
  list(APPEND compressed "${staged}/${name}.gz")
endforeach()
file(CREATE_LINK "scrivio.1.gz" "${staged}/scrivio-sim.1.gz" SYMBOLIC)
install(FILES "${staged}/scrivio.1.gz" "${staged}/scrivio-sim.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${staged}/changelog.gz" "${staged}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/scrivio")
install(FILES "${dist}/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME scrivio)

add_custom_target(scrivio_desktop_files ALL DEPENDS "${desktop_entry}" "${metainfo}" ${icons} ${compressed})

include(cmake/DebianPackage.cmake)
