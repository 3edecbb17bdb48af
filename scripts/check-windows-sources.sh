#!/usr/bin/env bash
# Compiles with MinGW-w64 the Windows-only code that no build here produces, as a syntax and
# type check (-fsyntax-only: without a Windows Qt nothing could be linked), so that it cannot
# break unnoticed. Checked are the sources with _WIN32 or Q_OS_WIN branches and those in
# windows/ folders, apart from the Windows host and its tests, which scripts/build-windows-host.sh
# builds in full; headers are checked through the sources that include them.
#   scripts/check-windows-sources.sh            every such source
#   scripts/check-windows-sources.sh FILE...    those sources (paths from the repository's root)
#
# Debian's Qt 6 headers stand in for a Windows Qt. Their platform detection follows the
# compiler (_WIN32 gives Q_OS_WIN, Q_DECL_IMPORT becomes dllimport); their qconfig and feature
# headers are the Linux build's, which the code checked here does not depend on, so no shim
# folder or extra define is needed. Each source gets the defines, include folders and warnings
# of its target from the compile commands of build/ (scripts/build.sh first), which also holds
# the generated headers it includes, less what only Linux has; its export headers are rewritten
# as a Windows build generates them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
compiler=x86_64-w64-mingw32-g++-posix
commands="$root/build/compile_commands.json"
[ -f "$commands" ] || {
  echo "$commands is missing: run scripts/build.sh first" >&2
  exit 1
}

if [ $# -gt 0 ]; then
  sources=("$@")
else
  mapfile -t sources < <(
    {
      git grep -l -E 'Q_OS_WIN|_WIN32' -- '*.cpp'
      git ls-files '*/windows/*.cpp'
    } | grep -v -e '^host/windows/' -e '^tests/windows_host/' | sort -u
  )
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The export macros as CMake generates them for Windows: dllexport while the library itself is
# compiled, dllimport for its users, where Linux has visibility attributes for both.
while IFS= read -r header; do
  target_dir="$scratch/export/$(basename "$(dirname "$header")")"
  mkdir -p "$target_dir"
  sed -e '0,/__attribute__((visibility("default")))/s//__declspec(dllexport)/' \
    -e 's/__attribute__((visibility("default")))/__declspec(dllimport)/' \
    -e 's/__attribute__((visibility("hidden")))//' \
    "$header" >"$target_dir/$(basename "$header")"
done < <(find "$root/build" -path '*/export/*/*_export.h')

# The compiler's arguments for one source, one a line: those the Linux build compiles it with
# or, for a source that build leaves out, those of the nearest source it compiles in the same
# folder or above (the same library's). A library of which the Linux build compiles nothing at
# all gets those of the first source it compiles beneath the nearest folder above that holds
# any: another library of the same layer, with that layer's include folders. Kept are defines,
# include folders and warnings; the folders of Linux-only libraries (libspeechd, GLib, Qt's
# linux-g++ platform folder) and the defines that only the Linux build sets are left out.
windows_flags() {
  /usr/bin/python3 - "$commands" "$root" "$scratch/export" "$1" <<'EOF'
import json, os, shlex, sys

commands, root, exports, source = sys.argv[1:]
linux_only_defines = {"SCRIVIO_TTS_SPEECHD"}
kept_system_folders = ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qcoro6")

entries = {entry["file"]: entry for entry in json.load(open(commands))}
path = os.path.join(root, source)

def first_compiled(folder, beneath):
    files = sorted(file for file in entries
                   if (file.startswith(folder + "/") if beneath else os.path.dirname(file) == folder))
    return entries[files[0]] if files else None

entry = entries.get(path)
folder = os.path.dirname(path)
while entry is None:
    entry = first_compiled(folder, beneath=False)
    if folder == root:
        break
    folder = os.path.dirname(folder)
folder = os.path.dirname(path)
while entry is None and folder != root:
    entry = first_compiled(folder, beneath=True)
    folder = os.path.dirname(folder)
if entry is None:
    sys.exit(f"{source}: no source in its folder, above it or beside it is in {commands}")

def include_folder(folder):
    if os.path.basename(os.path.dirname(folder)) == "export":
        return os.path.join(exports, os.path.basename(folder))
    if folder.startswith(root + "/") or folder.startswith(kept_system_folders):
        return folder
    return None

arguments = entry.get("arguments") or shlex.split(entry["command"])
flags = []
remaining = iter(arguments[1:])
for argument in remaining:
    if argument in ("-I", "-isystem"):
        option, folder = argument, next(remaining)
    elif argument.startswith("-I"):
        option, folder = "-I", argument[2:]
    elif argument == "-o":
        next(remaining)
        continue
    elif argument.startswith("-D"):
        if argument[2:].split("=")[0] not in linux_only_defines:
            flags.append(argument)
        continue
    else:
        if argument.startswith(("-std=", "-W", "-pedantic")):
            flags.append(argument)
        continue
    folder = include_folder(folder)
    if folder:
        flags += [option, folder]
print("\n".join(flags))
EOF
}

check() {
  local text flags
  text="$(windows_flags "$1")" || return 1
  mapfile -t flags <<<"$text"
  "$compiler" -fsyntax-only "${flags[@]}" "$1"
}

# As many at a time as there are cores; each source's diagnostics are printed together.
index=0
for source in "${sources[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
    wait -n || true
  done
  (check "$source" >"$scratch/$index.log" 2>&1 && echo ok >"$scratch/$index.status") &
  index=$((index + 1))
done
wait

failed=()
for index in "${!sources[@]}"; do
  cat "$scratch/$index.log"
  if [ -f "$scratch/$index.status" ]; then
    echo "Windows compile check: ${sources[$index]}: ok"
  else
    echo "Windows compile check: ${sources[$index]}: FAILED"
    failed+=("${sources[$index]}")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "The Windows-only code does not compile with MinGW-w64: ${failed[*]}" >&2
  exit 1
fi
