#!/usr/bin/env bash
# What the browser build costs while nobody plays, in Debian's headless
# Chromium: tests/web/cpu.js over the page scripts/make_web.sh builds (see
# there for what it measures).
#   bench/web_cpu.sh [SECONDS [RUNS]]   (default: 20, 3)
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
packages=(chromium nodejs)
command -v npm >/dev/null || packages+=(npm)
scripts/install_missing.sh --no-removals "${packages[@]}"
scripts/make_web.sh
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/cpu.js "$project_root/dist/web" "${1:-20}" "${2:-3}"
