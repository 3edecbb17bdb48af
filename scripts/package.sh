#!/usr/bin/env bash
# Builds Scrivio (scripts/build.sh) and its Debian package into build/package/:
#   scrivio_<version>_<architecture>.deb
# Install it with: sudo apt install ./build/package/scrivio_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
cd "$root"
rm -rf build/package
cpack --preset deb
rm -rf build/package/_CPack_Packages
ls build/package/*.deb
