# Opt-in sanitizer build: -DSCRIVIO_SANITIZE=address,undefined instruments every target (the
# program, its libraries, plug-ins, tests and tools). UBSan stops at the first report so that a
# test fails on it; scripts/test.sh runs the Linux suite in such a build.
set(SCRIVIO_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize= (e.g. address,undefined)")
if(SCRIVIO_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "SCRIVIO_SANITIZE is for GCC and Clang builds")
  endif()
  message(STATUS "Building with -fsanitize=${SCRIVIO_SANITIZE}")
  add_compile_options(-fsanitize=${SCRIVIO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SCRIVIO_SANITIZE})
endif()

# Opt-in fuzz targets (libFuzzer, Clang only): -DSCRIVIO_FUZZ=ON with CXX=clang++, usually
# together with SCRIVIO_SANITIZE; scripts/fuzz.sh configures, builds and runs them.
option(SCRIVIO_FUZZ "Build the libFuzzer targets (Clang)" OFF)
if(SCRIVIO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SCRIVIO_FUZZ needs Clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
