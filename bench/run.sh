#!/usr/bin/env bash
# Builds the release preset and runs sniper-bench; prints each <Topic>_Ours / <Topic>_Baseline
# ratio. Extra arguments go to sniper-bench (e.g. --benchmark_filter=SceneLoad).
# The figures in bench/RESULTS.md were made with this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sniper-bench -j "$(nproc)"
out=$(mktemp)
build/release/bin/sniper-bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json "$@" >/dev/null
python3 - "$out" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
med = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        med[b["run_name"]] = b
print(f"{'topic':<22}{'ours':>14}{'baseline':>14}{'ratio':>8}")
for name, b in sorted(med.items()):
    if not name.endswith("_Ours"):
        continue
    topic = name[:-5]
    base = med.get(topic + "_Baseline")
    if not base:
        continue
    unit = b.get("time_unit", "ns")
    print(f"{topic:<22}{b['real_time']:>11.1f} {unit:<2}{base['real_time']:>11.1f} {unit:<2}{b['real_time'] / base['real_time']:>8.2f}")
PY
rm -f "$out"
