#!/usr/bin/env bash
# Builds the project. Usage: scripts/build.sh [build-folder] [extra cmake options...]
# Where ccache is installed it caches the compiler's results, so a clean clone
# (or a second work tree) builds what did not change from the cache. Paths
# below the project's parent folder are hashed relative to it, and the
# precompiled headers' defines and times are tolerated as ccache requires.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
