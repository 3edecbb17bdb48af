# Sourced by the build scripts: under CI (CI=true) compiler warnings are errors. The presets
# read SCRIVIO_WERROR from the environment; a developer may set it too.
if [ "${CI:-}" = true ]; then
  export SCRIVIO_WERROR="${SCRIVIO_WERROR:-ON}"
fi
