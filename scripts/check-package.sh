#!/usr/bin/env bash
# Checks the Debian package in build/package/ (scripts/package.sh) as a user's system would
# meet it: lintian, the desktop entry and the AppStream metadata validated, the libraries found
# inside the package, and the program unpacked into a throw-away root and started there under
# its own X server: it reaches the home screen and closes cleanly, and so does scrivio-sim.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
package="$(ls "$root"/build/package/scrivio_*.deb)"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT

lintian --fail-on error,warning "$package"
dpkg-deb -x "$package" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net --explain "$unpacked"/usr/share/metainfo/*.metainfo.xml

# Every program and library finds the others beside it, never in the build folder.
while IFS= read -r elf; do
  runpath="$(readelf -d "$elf" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')"
  # shellcheck disable=SC2016 # the literal $ORIGIN, as the linker reads it
  case "$runpath" in
    '$ORIGIN' | '$ORIGIN/..') ;;
    *) echo "$elf: library search path '$runpath', not \$ORIGIN" >&2; exit 1 ;;
  esac
done < <(find "$unpacked/usr/lib" -type f \( -name '*.so' -o -perm -u+x \))

xvfb-run -a -s "-screen 0 1600x900x24" /usr/bin/python3 "$root/tests/package/installed_test.py" "$unpacked"
