#!/usr/bin/env bash
# The browser tests' set-up: the web build (what `make web` does) and the
# pinned playwright-core from package-lock.json, installed into NODE_DIR.
# usage: build_site.sh SOURCE_DIR NODE_DIR
set -euo pipefail
src="$1" node_dir="$2"
cd "$src"
LM_WEB_STACK="$(scripts/build-web-stack)"
export LM_WEB_STACK
cmake --preset web >/dev/null
cmake --build --preset web

mkdir -p "$node_dir"
if ! cmp -s tests/web/package-lock.json "$node_dir/package-lock.json" || [[ ! -d "$node_dir/node_modules/playwright-core" ]]; then
  cp tests/web/package.json tests/web/package-lock.json "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi
