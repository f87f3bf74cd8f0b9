#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures (once) and builds one build tree.
# ZQ_JOBS caps the parallel compile jobs (default: every core); ZQ_TARGET builds
# one target (for example "game") instead of everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
mkdir -p "$root/$dir"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" > "$root/$dir/configure.log" 2>&1 \
  || { cat "$root/$dir/configure.log"; exit 1; }
cmake --build "$root/$dir" -j "${ZQ_JOBS:-$(nproc)}" ${ZQ_TARGET:+--target "$ZQ_TARGET"}
