#!/usr/bin/env bash
# Builds the release preset and runs sniper-bench: every benchmark ROUNDS times (default 3) in
# one process, the two sides of each <Topic>_Ours / <Topic>_Baseline pair one after the other,
# so that a machine busy with other work moves both sides together. Prints for each pair the
# median [min-max] of each side and of the per-round ratio Ours / Baseline (wall time, lower is
# better) against its goal; rows without a partner get their own median [min-max].
# Extra arguments go to sniper-bench (e.g. --benchmark_filter=SceneLoad).
# The figures in bench/RESULTS.md were made with this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sniper-bench -j "${JOBS:-3}" >&2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/release/bin/sniper-bench --rounds="${ROUNDS:-3}" --rounds_out="$out" "$@" >&2
python3 - "$out" <<'PY'
import json, re, statistics, sys

# Goals bench/RESULTS.md sets: ceilings on the median ratio Ours / Baseline (wall time), and
# on the median time of a row of its own (seconds). Rows not named here have no goal.
GOALS = {
    "ComponentUpdate/10000": 1.5, "ComponentUpdate/100000": 1.5, "SceneLoad": 3,
    "PrefsWrite": 1.2, "RayCast": 1 / 0.8, "PhysicsStep": 1.2, "Mix32": 3, "RenderScene": 1.3,
    "MissionFrame": 1.3, "FireVolley": 1.5, "WaveFrame": 1.0,
}
TIME_GOALS = {"GamePlayLoad": 0.25}

runs = {}
order = []
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r["name"] not in runs:
        order.append(r["name"])
    runs.setdefault(r["name"], []).append(r)

def label(name):
    # Options Google Benchmark adds to a name say how it ran, not what it measures.
    return re.sub(r"/(min_time|iterations|repeats):[^/]*|/manual_time|/real_time", "", name)

def spread(values, fmt):
    return f"{fmt(statistics.median(values))} [{fmt(min(values))}-{fmt(max(values))}]"

SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}

def times(rs):
    secs = [r["real_time"] * SCALE[r["unit"]] for r in rs]
    unit = next(u for u in ("s", "ms", "us", "ns") if statistics.median(secs) >= SCALE[u] or u == "ns")
    return spread([v / SCALE[unit] for v in secs], lambda v: f"{v:.3g}") + f" {unit}"

failed = False
def errors(name):
    global failed
    bad = [r["error"] for r in runs.get(name, []) if r["error"]]
    if bad:
        failed = True
        print(f"  {name}: ERROR {bad[0]}")
    return bad

print(f"{'topic':<26}{'ours':>30}{'baseline':>30}{'ratio':>24}  goal")
done = set()
for name in order:
    if name in done:
        continue
    done.add(name)
    if "_Ours" in name:
        base = name.replace("_Ours", "_Baseline", 1)
        done.add(base)
        topic = label(name.replace("_Ours", "", 1))
        if errors(name) or errors(base) or base not in runs:
            if base not in runs:
                print(f"{topic:<26} has no baseline run")
            continue
        ours, theirs = runs[name], runs[base]
        by_round = {r["round"]: r["real_time"] for r in theirs}
        ratios = [r["real_time"] / by_round[r["round"]] for r in ours if r["round"] in by_round]
        goal = GOALS.get(topic)
        verdict = ""
        if goal is not None:
            met = statistics.median(ratios) <= goal
            failed |= not met
            verdict = f"<= {goal:.3g} {'met' if met else 'MISSED'}"
        print(f"{topic:<26}{times(ours):>30}{times(theirs):>30}"
              f"{spread(ratios, lambda v: f'{v:.2f}'):>24}  {verdict}")
    elif "_Baseline" not in name:
        if not errors(name):
            verdict = ""
            goal = TIME_GOALS.get(label(name))
            if goal is not None:
                med = statistics.median(r["real_time"] * SCALE[r["unit"]] for r in runs[name])
                failed |= med > goal
                verdict = f"{'':>54}  < {goal:g} s {'met' if med <= goal else 'MISSED'}"
            counters = {k: statistics.median(r["counters"][k] for r in runs[name])
                        for k in runs[name][0]["counters"]}
            extra = "".join(f"  {k} {v:.3g}" for k, v in counters.items())
            print(f"{label(name):<26}{times(runs[name]):>30}{verdict}{extra}")
sys.exit(1 if failed else 0)
PY
