#!/usr/bin/env bash
# Installs from Debian's packages whatever building and playing the game need
# (`make run`); with the word "test", also the tools only the tests use
# (`make test`). Does nothing when everything is there already.
#
#   tools/setup-deps.sh         compilers, libraries (the score board's HTTP (cpp-httplib, Boost.Beast), SQLite,
#                               PostgreSQL client, OpenSSL and ICU among them), the data build's tools (gettext's msgfmt among them,
#                               po4a for the manual pages), fonts, soundfont
#   tools/setup-deps.sh windows and MinGW-w64, NSIS, zip and Wine (make windows)
#   tools/setup-deps.sh test    and clang (fuzzing), valgrind, Xvfb, xdotool, ImageMagick,
#                               the desktop-file, AppStream, MIME, manual page and package checkers,
#                               FFmpeg (zelm-replay render's encoder, needed by nothing else),
#                               polib and fontTools (the translation catalogues' checks),
#                               PostgreSQL (a throw-away cluster for the score board's tests), brotli (its
#                               attack tests' bombs) and
#                               Chromium (the board's page, read back headless), and the aarch64
#                               cross compiler, its arm64 libraries and qemu (the replay tool on ARM)
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev libasound2-dev
  libfontconfig-dev zlib1g-dev libsimpleini-dev libstb-dev nlohmann-json3-dev
  libcpp-httplib-dev libboost-dev libssl-dev libsqlite3-dev libpqxx-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-vlgothic fonts-dejavu-core fluid-soundfont-gm fluidsynth
  librsvg2-bin abcmidi lame sox libsox-fmt-mp3 python3 gzip gettext po4a
)
# The browser version (make web, and make test, which tests it): Debian's
# emscripten builds the game and the libraries from Debian's sources
# (dpkg-dev unpacks them); fontTools cuts the font down.
web_packages=(emscripten node-acorn nodejs dpkg-dev python3-fonttools fontconfig)
if [ "${1:-}" = web ]; then
  packages+=("${web_packages[@]}")
fi
# The Windows version (make windows), not needed by make test: Debian's
# MinGW-w64 (posix threads, for std::thread) builds it and the libraries from
# Debian's sources (dpkg-dev unpacks them), GoogleTest's sources its tests,
# NSIS the installer, zip the portable folder; Wine runs the checks in Xvfb.
windows_packages=(g++-mingw-w64-x86-64-posix dpkg-dev libgtest-dev nsis zip wine wine64 xvfb)
if [ "${1:-}" = windows ]; then
  packages+=("${windows_packages[@]}")
fi
if [ "${1:-}" = test ]; then
  # Headless Chromium, driven by puppeteer-core from npm, for the page's tests.
  # A Node.js that brings its own npm keeps it (Debian's npm would replace it).
  packages+=("${web_packages[@]}" chromium)
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "${1:-}" = test ]; then
  packages+=(
    clang libclang-rt-14-dev clang-format clang-tidy valgrind
    xvfb xfonts-base xdotool imagemagick x11-utils libxtst-dev
    desktop-file-utils appstream shared-mime-info libfile-mimeinfo-perl dpkg-dev lintian man-db
    ffmpeg
    python3-polib python3-fonttools
    postgresql chromium
    libbrotli-dev python3-brotli
  )
fi

if [ "${1:-}" = test ]; then
  # The replay tool for aarch64, run under qemu, on the arm64 libraries that
  # Debian's multiarch installs beside the host's (the five-runtime check).
  packages+=(g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 libcpp-httplib-dev:arm64 libstdc++6:arm64)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
