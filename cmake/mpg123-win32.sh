#!/usr/bin/env bash
# Builds libmpg123 for Windows from Debian's source package: mpg123-win32.sh DIR CC AR
# Leaves DIR/include/mpg123.h (with fmt123.h) and DIR/lib/libmpg123.a; a second run
# with both present does nothing.
#
# The decoder is built with the x86-64 choice of cores (SSE, and AVX where the
# processor has it, picked at run time), as Debian builds the Linux library, so both
# platforms give the same samples on the same machine.
set -euo pipefail
dir="$1"
cc="$2"
ar="$3"
if [ -f "$dir/lib/libmpg123.a" ] && [ -f "$dir/include/mpg123.h" ] && [ -f "$dir/include/fmt123.h" ]; then
  exit 0
fi
mkdir -p "$dir/src" "$dir/include" "$dir/lib"
cd "$dir/src"
tree="$(find . -maxdepth 1 -type d -name 'mpg123-*' | head -n1)"
# Unpacks the downloaded source by hand: the upstream signature (.asc) the .dsc lists
# is missing on some mirrors, which stops apt-get source before it unpacks. apt has
# checked the .dsc against the signed index; the tarballs are checked against it here.
unpack_by_hand() {
  local dsc orig debian name
  dsc="$(ls mpg123_*.dsc 2>/dev/null | head -n1)"
  orig="$(ls mpg123_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1)"
  debian="$(ls mpg123_*.debian.tar.* 2>/dev/null | head -n1)"
  [ -n "$dsc" ] && [ -n "$orig" ] && [ -n "$debian" ] || return 1
  for f in "$orig" "$debian"; do
    sum="$(sha256sum "$f" | cut -d' ' -f1)"
    grep -q "^ $sum [0-9]* $f\$" "$dsc" || {
      echo "mpg123-win32: $f does not match $dsc" >&2
      return 1
    }
  done
  name="$(tar -tf "$orig" | head -n1 | cut -d/ -f1)"
  rm -rf "$name" unpack.tmp
  mkdir unpack.tmp
  tar -C unpack.tmp -xf "$orig"
  tar -C "unpack.tmp/$name" -xf "$debian"
  if [ -f "unpack.tmp/$name/debian/patches/series" ]; then
    grep -v '^\s*\(#\|$\)' "unpack.tmp/$name/debian/patches/series" | while read -r patch _; do
      patch -d "unpack.tmp/$name" -p1 -s <"unpack.tmp/$name/debian/patches/$patch"
    done
  fi
  mv "unpack.tmp/$name" "$name"
  rmdir unpack.tmp
}
if [ -z "$tree" ]; then
  # Needs the deb-src entry that scripts/setup adds.
  if ! apt-get source -qq mpg123 >apt-source.log 2>&1; then
    unpack_by_hand || {
      cat apt-source.log >&2
      echo "mpg123-win32: apt-get source mpg123 failed (run scripts/setup)" >&2
      exit 1
    }
  fi
  tree="$(find . -maxdepth 1 -type d -name 'mpg123-*' | head -n1)"
fi
tree="$(cd "$tree" && pwd)"
# The compiler's name tells configure the target (x86_64-w64-mingw32-gcc-posix).
host="$(basename "$cc")"
host="${host%%-gcc*}"
rm -rf build
mkdir build
# Only the library: no programs, no output modules, no network code.
(cd build &&
  env -u CFLAGS -u CPPFLAGS -u LDFLAGS "$tree/configure" --host="$host" CC="$cc" AR="$ar" \
    --enable-static --disable-shared --with-cpu=x86-64 --disable-modules \
    --with-default-audio=dummy --with-audio=dummy --disable-network \
    --disable-components --enable-libmpg123 CFLAGS=-O2 >configure.log 2>&1 &&
  make src/libmpg123/libmpg123.la >make.log 2>&1) || {
  tail -n 30 build/*.log >&2
  exit 1
}
cp build/src/libmpg123/.libs/libmpg123.a "$dir/lib/libmpg123.a"
cp build/src/libmpg123/mpg123.h "$tree/src/libmpg123/fmt123.h" "$dir/include/"
