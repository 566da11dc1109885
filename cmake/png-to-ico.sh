#!/usr/bin/env bash
# Wraps one PNG picture into a Windows icon file, which may hold PNG data as it is:
#   png-to-ico.sh PICTURE.png ICON.ico
# The picture's width and height (at most 256; 256 is written as 0) come from its
# header.
set -euo pipefail
png="$1"
ico="$2"
mkdir -p "$(dirname "$ico")"
# Bytes 16-23 of a PNG: width and height, big-endian.
read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
  awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
if [ "$width" -lt 1 ] || [ "$width" -gt 256 ] || [ "$height" -lt 1 ] || [ "$height" -gt 256 ]; then
  echo "png-to-ico: $png is ${width}x$height; an icon holds at most 256x256" >&2
  exit 1
fi
size=$(stat -c %s "$png")
# Little-endian numbers as printf escapes.
bytes() {
  local value="$1" count="$2" i
  for ((i = 0; i < count; i++)); do printf '\\x%02x' $(((value >> (8 * i)) & 255)); done
}
{
  # Header: reserved, type 1 (icon), one picture.
  printf "$(bytes 0 2)$(bytes 1 2)$(bytes 1 2)"
  # Its entry: width, height, no palette, reserved, one plane, 32 bits, size, offset 22.
  printf "$(bytes $((width & 255)) 1)$(bytes $((height & 255)) 1)$(bytes 0 2)"
  printf "$(bytes 1 2)$(bytes 32 2)$(bytes "$size" 4)$(bytes 22 4)"
  cat "$png"
} >"$ico.tmp"
mv "$ico.tmp" "$ico"
