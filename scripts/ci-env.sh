# Sourced by the build scripts: under CI (CI=true) compiler warnings are errors. The presets
# read SCRIVIO_WERROR from the environment; a developer may set it too. The sanitizer and fuzz
# presets leave it off: instrumented code gets false warnings from the compiler's flow analysis.
if [ "${CI:-}" = true ]; then
  export SCRIVIO_WERROR="${SCRIVIO_WERROR:-ON}"
fi
