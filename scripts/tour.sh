#!/usr/bin/env bash
# tour.sh OUTDIR [BUILD_DIR]: a picture of every screen and dialog of the game,
# in English (OUTDIR/en/) and in Spanish (OUTDIR/es/), one file per screen
# named after it. The game tours itself from its first scene, tapping as a
# player does, in SDL's offscreen window (no display needed): a new player's
# screens on a fresh data folder, then (with the build's zq_tests, which fills
# a data folder with a named account, the online mode and coins) the online
# ones. It fails when a screen is not reached, a picture is blank, or a
# picture shows a sprite without a drawing. With ImageMagick the BMP pictures
# get a PNG copy beside them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: scripts/tour.sh OUTDIR [BUILD_DIR]}"
build="${2:-$root/build/release}"
game="$build/zunquenzo"
[ -x "$game" ] || { echo "tour.sh: no $game: build it first (./play, or scripts/build.sh build/release)" >&2; exit 1; }
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
png=0
if convert -version 2>/dev/null | grep -q ImageMagick; then png=1; fi
index=0
for lang in en es; do
  data="$(mktemp -d)"
  trap 'rm -rf "$data"' EXIT
  # The language the game starts in, as the settings store it.
  printf '{"ints":{"languageModify":%d}}\n' "$index" > "$data/prefs.json"
  rm -rf "${out:?}/$lang"
  "$game" --tour "$out/$lang" --data-dir "$data" || { echo "tour.sh: the $lang tour failed (see above)" >&2; exit 1; }
  rm -rf "$data"
  if [ -x "$build/zq_tests" ]; then
    data="$(mktemp -d)"
    ZQ_ONLINE_WINDOW_DIR="$data" "$build/zq_tests" --gtest_filter='*OnlineWindowDataFolder*' > "$data.log" 2>&1 \
      || { cat "$data.log" >&2; echo "tour.sh: the online data folder could not be made" >&2; exit 1; }
    rm -f "$data.log"
    sed -i "s/\"languageModify\": *[0-9]*/\"languageModify\": $index/" "$data/prefs.json"
    "$game" --tour "$out/$lang" --tour-part online --data-dir "$data" \
      || { echo "tour.sh: the $lang online tour failed (see above)" >&2; exit 1; }
    rm -rf "$data"
  fi
  if [ "$png" = 1 ]; then
    for f in "$out/$lang"/*.bmp; do convert "$f" "${f%.bmp}.png"; done
  fi
  index=$((index + 1))
done
# Both languages show the same screens.
if ! diff <(cd "$out/en" && ls ./*.bmp) <(cd "$out/es" && ls ./*.bmp) > /dev/null; then
  echo "tour.sh: the English and Spanish tours took different pictures" >&2
  exit 1
fi
echo "tour.sh: $(ls "$out/en"/*.bmp | wc -l) screens in each language, in $out/en and $out/es"
