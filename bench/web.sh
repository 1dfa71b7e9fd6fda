#!/usr/bin/env bash
# The web page's speed in headless Chromium on software WebGL (SwiftShader), whole runs of the
# browser test (tests/web/browser_test.py --bench): the first title frame after opening the
# page (performance.now() at the game's first drawn frame; fresh profile, nothing cached),
# frames per second over 10 s standing in the first Mountain mission at 1280x720, and the
# download (wasm, data, scripts and page, gzip as web/serve.py sends them).
# Goals: title <= 3 s, mission >= 30 frames/s, download <= 15 MB. Prints one JSON line per
# run and the medians with the load average; bench/RESULTS.md keeps the last figures.
#   bash bench/web.sh [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}
cmake --preset web >/dev/null
cmake --build --preset web -j 3 >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for _ in $(seq "$runs"); do
  python3 tests/web/browser_test.py --bench | tail -n 2 | head -n 1 | tee -a "$out"
done
python3 - "$out" <<'PY'
import json, os, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
med = {k: statistics.median(r[k] for r in rows if k in r) for k in rows[0]} if rows else {}
print("median", json.dumps(med), "load average", " ".join(f"{v:.1f}" for v in os.getloadavg()))
PY
