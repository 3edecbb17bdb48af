#!/usr/bin/env bash
# Installs the Debian 12 packages that Scrivio needs. Only what is missing is installed; the
# package lists are refreshed first.
#   scripts/install-deps.sh         what building and running the program needs, and the tests
#   scripts/install-deps.sh --run   only what building and running the program needs
set -euo pipefail

# What the program's own targets need to build, and what it uses while it runs.
run_packages=(
  # build
  g++ cmake ninja-build pkg-config
  # the compiler's cache: a build of sources compiled before takes them from it
  ccache
  # Qt 6 and QCoro
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libxkbcommon-dev qcoro-qt6-dev
  # the scan library: Qt SQL's SQLite driver (QSQLITE), loaded at run time
  libqt6sql6-sqlite
  # Bluetooth LE (QtBluetooth)
  qt6-connectivity-dev
  # speech: speech-dispatcher through libspeechd on Linux, QtTextToSpeech on Windows; the
  # plug-in is built against both, and Qt6TextToSpeech's CMake package needs QtQml's
  # (qt6-declarative-dev); eSpeak NG is the voice speech-dispatcher speaks with
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  qt6-speech-dev qt6-declarative-dev
  # typing scans into other programs on X11: libxdo, loaded at run time (its header checks the
  # signatures at build time)
  libxdo-dev libxdo3
  # Qt's own texts for standard controls in the six interface languages
  qt6-translations-l10n
  # fonts for the interface (Latin and CJK) and the rendered images
  fontconfig fonts-dejavu-core fonts-droid-fallback
  # the fonts the PDF export embeds, prepared into the assets by the build with fontTools (and
  # Python 3, which also writes the desktop entry), and the reading fonts
  fonts-roboto-unhinted fonts-nanum python3 python3-fonttools fonts-opendyslexic fonts-sil-andika
  # opening exported files with the desktop's default application (xdg-open, xdg-mime)
  xdg-utils
  # the word look-up and word translation: the DICT server on this machine and the dictionaries
  # it serves (WordNet and GCIDE for English words, FreeDict between English and German,
  # French, Spanish, Italian, Japanese for translations)
  dictd dict-wn dict-gcide
  dict-freedict-eng-deu dict-freedict-deu-eng dict-freedict-eng-fra dict-freedict-fra-eng
  dict-freedict-eng-spa dict-freedict-spa-eng dict-freedict-eng-ita dict-freedict-ita-eng
  dict-freedict-eng-jpn dict-freedict-jpn-eng
)

# What the tests, the checks and the other builds add.
test_packages=(
  # Bluetooth LE: a mock BlueZ on a private D-Bus
  dbus python3-dbusmock python3-dbus
  # speech: a private speech-dispatcher (with eSpeak NG, above) and a PulseAudio server with a
  # null sink, and Qt's flite engine (it plays through QtMultimedia) to speak through
  # QTextToSpeech here
  pulseaudio pulseaudio-utils qt6-speech-flite-plugin
  # an X server of their own and a client to drive the window
  xvfb xauth python3-xlib
  # a test program that crashes: the backtrace of its core, printed by the test's wrapper
  gdb
  # tests of the exports: PDFs and RTF documents read back by independent tools, and the RTF
  # laid out by LibreOffice Writer (its build without a user interface)
  poppler-utils unrtf libreoffice-writer-nogui
  # the word look-up: the test starts a DICT server (dictd, above) on its own port with
  # databases it makes with dictfmt
  dictfmt
  # the screen reader test: the program driven through its accessibility tree (AT-SPI bus and
  # registry, pyatspi) on a private session bus, with the keyboard and clipboard of its display
  # (xdotool also drives the windows of the typing tests)
  at-spi2-core python3-pyatspi xdotool xclip
  # the Orca test: the screen reader itself, a window manager that gives windows the focus, and
  # dconf's service, which keeps the accessibility switch that Orca turns on (xprop: the test
  # waits for the window manager on the root window)
  orca openbox dconf-service dconf-gsettings-backend x11-utils
  # the fuzz target: Clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the Debian package and its checks: dpkg-shlibdeps (dpkg-dev), lintian, the desktop entry and
  # the AppStream metadata validated
  dpkg-dev lintian desktop-file-utils appstream
  # the source checks: layout and clang-tidy
  clang-format-14 clang-tidy-14
  # the Windows host: cross-compiled with MinGW-w64 and tested under Wine; the same compiler
  # checks the engine's, app's and plug-ins' Windows-only code against the Qt headers above
  g++-mingw-w64-x86-64-posix wine wine64
)

case "${1:-}" in
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  --run) packages=("${run_packages[@]}") ;;
  *)
    echo "usage: $0 [--run]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"
