#!/usr/bin/env bash
# Configures and builds Scrivio into build/ (the program lands in build/bundle/) with the
# "release" preset. Under CI (CI=true) compiler warnings fail the build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/ci-env.sh"
cd "$root"
cmake --preset release
cmake --build --preset release --parallel "$(nproc)"
