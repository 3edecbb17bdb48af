# Settings every Scrivio target shares: link scrivio_common instead of repeating them.
add_library(scrivio_common INTERFACE)
target_compile_features(scrivio_common INTERFACE cxx_std_20)
target_compile_definitions(scrivio_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
)
if(MSVC)
  target_compile_options(scrivio_common INTERFACE /W4 /permissive- /utf-8)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(scrivio_common INTERFACE -Wall -Wextra -fcoroutines)
else()
  target_compile_options(scrivio_common INTERFACE -Wall -Wextra)
endif()

# Libraries and programs that ship go to the bundle folder; Linux finds them through $ORIGIN.
function(scrivio_bundle_target target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${SCRIVIO_BUNDLE_DIR}"
    LIBRARY_OUTPUT_DIRECTORY "${SCRIVIO_BUNDLE_DIR}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()
