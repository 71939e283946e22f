#!/usr/bin/env bash
# Renders the brand pictures of the web interface from the SVG sources beside this script
# into web/public (copied into every build). The outputs are committed, so a build needs none
# of these tools; run this again after changing a source. Needs rsvg-convert (librsvg2-bin)
# and ImageMagick's convert.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
public="$here/../public"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$public/brand"

rsvg-convert -w 32 -h 32 "$here/icon.svg" -o "$work/icon-32.png"
/usr/bin/convert "$work/icon-32.png" -strip -define png:color-type=6 "$public/brand/icon-32.png"
for n in 1 2; do
  rsvg-convert -w 760 -h 1013 "$here/login-slide-$n.svg" -o "$work/slide.png"
  /usr/bin/convert "$work/slide.png" -strip -quality 84 -sampling-factor 4:2:0 \
    "$public/brand/login-slide-$n.jpg"
done

# favicon.ico: 16, 32 and 48 pixel images, each stored as PNG inside the icon container.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
sizes=(16 32 48)
for s in "${sizes[@]}"; do
  rsvg-convert -w "$s" -h "$s" "$here/icon.svg" -o "$work/raw-$s.png"
  /usr/bin/convert "$work/raw-$s.png" -strip -define png:color-type=6 "$work/icon-$s.png"
done
{
  le16 0; le16 1; le16 ${#sizes[@]}
  offset=$((6 + 16 * ${#sizes[@]}))
  for s in "${sizes[@]}"; do
    bytes=$(stat -c %s "$work/icon-$s.png")
    printf "\\x$(printf %02x "$s")\\x$(printf %02x "$s")\\x00\\x00"
    le16 1; le16 32; le32 "$bytes"; le32 "$offset"
    offset=$((offset + bytes))
  done
  for s in "${sizes[@]}"; do cat "$work/icon-$s.png"; done
} > "$public/favicon.ico"
