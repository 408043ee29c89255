#!/bin/sh
# Makes resources/bundle/intro_video.mp4 (about 30 s, H.264) from frames the
# project renders itself, with its own fill engine doing the erases.
#   tools/make-intro-video.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
FPS=15
OUT="$ROOT/resources/bundle/intro_video.mp4"

command -v ffmpeg >/dev/null 2>&1 || { echo "make-intro-video: ffmpeg is missing (apt-get install ffmpeg)" >&2; exit 1; }
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j1 --target quillmo-intro-frames

FRAMES=$(mktemp -d)
trap 'rm -rf "$FRAMES"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/quillmo-intro-frames" "$FRAMES" "$FPS"
mkdir -p "$(dirname "$OUT")"
ffmpeg -loglevel error -y -framerate "$FPS" -i "$FRAMES/%04d.png" \
    -c:v libx264 -profile:v main -pix_fmt yuv420p -crf 22 -preset veryslow -tune animation \
    -movflags +faststart -an "$OUT.tmp.mp4"
mv "$OUT.tmp.mp4" "$OUT"
ls -l "$OUT"
