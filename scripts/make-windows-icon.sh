#!/usr/bin/env bash
# Renders the program icon (host/windows/resources/app_icon.svg) into the Windows icon file
# that the host's resources embed. Run after a Linux build (it uses build/tools/svg2png) and
# commit the result; the Windows builds take the .ico as it is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
svg2png="$root/build/tools/svg2png/svg2png"
resources="$root/host/windows/resources"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sizes=(16 24 32 48 64 256)
for size in "${sizes[@]}"; do
  QT_QPA_PLATFORM=offscreen "$svg2png" "$resources/app_icon.svg" "$work/$size.png" "$size" "$size"
done

# An .ico file holding PNG images (understood since Windows Vista): a directory of entries,
# then the images.
/usr/bin/python3 - "$work" "$resources/app_icon.ico" "${sizes[@]}" <<'PY'
import struct, sys
work, target, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(images)
directory = struct.pack("<HHH", 0, 1, len(images))
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size
    directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(target, "wb") as out:
    out.write(directory + b"".join(images))
PY
echo "wrote $resources/app_icon.ico"
