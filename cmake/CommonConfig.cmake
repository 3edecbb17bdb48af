# Settings every Scrivio target shares: link scrivio_common instead of repeating them.
add_library(scrivio_common INTERFACE)
target_compile_features(scrivio_common INTERFACE cxx_std_20)
target_compile_definitions(scrivio_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER
)
if(MSVC)
  target_compile_options(scrivio_common INTERFACE /W4 /permissive- /utf-8)
else()
  target_compile_options(scrivio_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
endif()
# Warnings fail the build where SCRIVIO_WERROR is on, as in CI.
option(SCRIVIO_WERROR "Treat compiler warnings as errors" OFF)
if(SCRIVIO_WERROR)
  target_compile_options(scrivio_common INTERFACE $<IF:$<BOOL:${MSVC}>,/WX,-Werror>)
endif()

# A shared library's export macro, generated into <target>_export.h and public to its users:
# the macro marks what the library exports (dllexport while it is built and dllimport for its
# users on Windows; default visibility elsewhere, where everything else is hidden).
include(GenerateExportHeader)
function(scrivio_export_header target macro)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/export/${target}")
  generate_export_header(${target} BASE_NAME ${target} EXPORT_MACRO_NAME ${macro}
    EXPORT_FILE_NAME "${dir}/${target}_export.h")
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${dir}>")
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Libraries and programs that ship go to the bundle folder; Linux finds them through $ORIGIN.
function(scrivio_bundle_target target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${SCRIVIO_BUNDLE_DIR}"
    LIBRARY_OUTPUT_DIRECTORY "${SCRIVIO_BUNDLE_DIR}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()
