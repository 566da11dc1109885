#!/usr/bin/env bash
# Builds the static Qt 6 the Windows window links against, from Debian's own
# qt6-base source (the version of the host's Qt tools, which the cross build
# runs), into a cache outside the clone that every later build on this machine
# reuses. Only what the window uses is built.
#
#   qt-mingw.sh            build when missing; print the prefix on the last line
#   qt-mingw.sh --prefix   print the prefix only (nothing is built)
#   qt-mingw.sh --ready    exit 0 when the cached build is complete
#
# KOMBA_CACHE overrides the cache folder (default /var/cache/komba). A cache made
# with other options or another toolchain has another name and is never used.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/mingw-w64-x86_64.cmake"

version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed 's/[+-].*//')"
if [ -z "$version" ]; then
  echo "qt-mingw: qt6-base-dev is not installed (run scripts/setup)" >&2
  exit 1
fi

options=(
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_testlib=OFF -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF
  # Debian's tree drops the tablet header the Windows plugin includes, and with
  # OpenGL off the plugin's dynamic-GL path does not compile in this version.
  -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_sql_sqlite=OFF -DFEATURE_system_zlib=OFF
  # The file dialog (setups imported and exported, sheets saved) and the PDF writer
  # (setup sheets) stay on.
  # Less to compile on a cold machine. The window draws its own dial and panel in
  # the Fusion style and uses none of these; the Windows platform plugin is built
  # once (not again for Direct2D), and text is Latin, which needs no shaping engine.
  -DFEATURE_direct2d1_1=OFF -DFEATURE_style_windowsvista=OFF
  -DFEATURE_harfbuzz=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF
  -DFEATURE_gif=OFF -DFEATURE_jpeg=OFF -DFEATURE_imageformat_ppm=OFF
  -DFEATURE_imageformat_xbm=OFF -DFEATURE_systemtrayicon=OFF -DFEATURE_sessionmanager=OFF
  -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF
  -DFEATURE_undoview=OFF -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_fontdialog=OFF
  -DFEATURE_colordialog=OFF -DFEATURE_wizard=OFF
  -DFEATURE_columnview=OFF -DFEATURE_dockwidget=OFF -DFEATURE_toolbox=OFF
  -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_keysequenceedit=OFF
  -DFEATURE_fontcombobox=OFF -DFEATURE_commandlinkbutton=OFF -DFEATURE_splashscreen=OFF
  -DFEATURE_syntaxhighlighter=OFF -DFEATURE_datawidgetmapper=OFF -DFEATURE_tablewidget=OFF
  -DFEATURE_textbrowser=OFF -DFEATURE_errormessage=OFF -DFEATURE_progressdialog=OFF
  -DFEATURE_statusbar=OFF
)
# The helpers for Linux framebuffers, and the "minimal" platform plugin, are built
# on every platform, though nothing on Windows uses them; this leaves them out.
patch_tree() {
  sed -i -e 's/^add_subdirectory(devicediscovery)$/if(NOT WIN32)\n&\nendif()/' \
    -e 's/^add_subdirectory(fbconvenience)$/if(NOT WIN32)\n&\nendif()/' \
    src/platformsupport/CMakeLists.txt
  sed -i '/^if(NOT ANDROID AND NOT WASM)$/{n;s/^    add_subdirectory(minimal)$/    if(NOT WIN32)\n&\n    endif()/}' \
    src/plugins/platforms/CMakeLists.txt
}
hash="$( (printf '%s\n' "$version" "${options[@]}"; declare -f patch_tree; cat "$toolchain") |
  sha256sum | cut -c1-12)"
cache="${KOMBA_CACHE:-/var/cache/komba}"
prefix="$cache/qt6-mingw-$version-$hash"

case "${1:-}" in
  --prefix) echo "$prefix"; exit 0 ;;
  --ready) [ -f "$prefix/.complete" ]; exit $? ;;
esac
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work-qt6-mingw-$version-$hash"
mkdir -p "$work/src"
# One build at a time: a second run waits for the first and then finds it done.
exec 8>"$work.lock"
if ! flock -n 8; then
  echo "qt-mingw: another build of it is running; waiting for it to finish"
  flock 8
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
cd "$work/src"
tree="$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)"
if [ -z "$tree" ]; then
  echo "qt-mingw: fetching Debian's qt6-base $version source"
  # Needs the deb-src entry that scripts/setup adds.
  apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" \
    >apt-source.log 2>&1 || {
    cat apt-source.log >&2
    echo "qt-mingw: apt-get source qt6-base failed (run scripts/setup)" >&2
    exit 1
  }
  tree="$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)"
  (cd "$tree" && patch_tree)
fi
tree="$(cd "$tree" && pwd)"

echo "qt-mingw: configuring Qt $version for Windows (static) in $work/build"
mkdir -p "$work/build"
cd "$work/build"
# The build's own tools (moc, rcc, uic) come from the host's Qt; the target is
# cross-compiled with our toolchain file. wine is not needed here.
cmake -S "$tree" -B . -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CROSSCOMPILING_EMULATOR= \
  "${options[@]}" >configure.log 2>&1 || {
  tail -n 40 configure.log >&2
  echo "qt-mingw: configure failed; the whole log is $work/build/configure.log" >&2
  exit 1
}
echo "qt-mingw: building (about 770 steps; ninja's counter follows)"
jobs="${KOMBA_QT_JOBS:-$(nproc)}"
# ninja's whole output goes to build.log; every 25th line of its [n/N] counter is
# shown (it prints the counter line by line when its output is not a terminal). A
# failing ninja must not end the script here (errexit with pipefail) before the
# reason is shown.
set +e
ninja -j "$jobs" 2>&1 | tee build.log | grep --line-buffered -E '^\[[0-9]+/[0-9]+\]' |
  awk '{ if (NR % 25 == 0) { print; fflush() } }'
status="${PIPESTATUS[0]}"
set -e
if [ "$status" -ne 0 ]; then
  tail -n 40 build.log >&2
  echo "qt-mingw: build failed; the whole log is $work/build/build.log" >&2
  exit 1
fi
ninja install >install.log 2>&1 || {
  tail -n 30 install.log >&2
  echo "qt-mingw: install failed; the whole log is $work/build/install.log" >&2
  exit 1
}
touch "$prefix/.complete"
echo "$prefix"
