#!/usr/bin/env bash
# Builds the fuzz preset and runs every target of fuzz/ for N seconds (default 30), all at
# once, from seeds: the shipped content files it reads, fuzz/seeds/<target>/, generated deep
# and long cases, and fuzz/regressions/<target>/. Then replays each regression folder.
# Exits non-zero when a target crashed, hung or blew up; the input is left in
# build/fuzz/run/<target>/ (crash-*, timeout-*, oom-*): mend the reader and keep the input in
# fuzz/regressions/<target>/. Needs what scripts/setup.sh installs.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-30}
targets=(scene prefab levels input sound settings localization prefs)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${SNIPER_JOBS:-$(nproc)}" >/dev/null
bin=build/fuzz/bin
run=build/fuzz/run
rm -rf "$run"
mkdir -p "$run"

# The shipped files each target reads (larger ones than max_len would only be cut).
shipped() {
  case $1 in
    scene) find content/scenes -name '*.json' -size -120k ;;
    prefab) find content/prefabs -name '*.json' -size -120k ;;
    levels) echo content/levels/mountain.json content/levels/desert.json ;;
    input) echo content/input.json ;;
    sound) find content/sounds -name '*.json' ;;
    settings) echo content/settings.json ;;
  esac
}

# Deep nesting, long arrays and numbers at the limits, as whole files.
generated() {
  local dir=$1 n
  for n in 200 257 5000 200000; do
    printf '%*s' "$n" '' | tr ' ' '[' >"$dir/deep-array-$n"
    { printf '%*s' "$n" '' | sed 's/ /{"a":/g'; printf '1'; printf '%*s' "$n" '' | tr ' ' '}'; } >"$dir/deep-object-$n"
  done
  { printf '{"nodes":['; printf '{"name":"n"},%.0s' $(seq 1 3000); printf '{}]}'; } >"$dir/long-array"
  printf '{"a":[18446744073709551615,-9223372036854775809,1e400,-0.0,2147483648]}' >"$dir/limits"
}

pids=()
for t in "${targets[@]}"; do
  corpus=$run/$t/corpus
  mkdir -p "$corpus"
  for f in $(shipped "$t"); do cp "$f" "$corpus/$(echo "$f" | tr '/' '_')"; done
  for d in fuzz/seeds/$t fuzz/regressions/$t; do
    [ -d "$d" ] && find "$d" -type f -exec cp {} "$corpus/" \;
  done
  dict=$run/$t/dict
  if [ "$t" = prefs ]; then
    cp fuzz/dict/prefs.dict "$dict"
  else
    generated "$corpus"
    # Every key name of the seeds is a word of the dictionary.
    { cat fuzz/dict/json.dict
      cat "$corpus"/* | grep -a -o '"[A-Za-z_][A-Za-z0-9_ ]\{0,30\}" *:' | sed 's/ *:$//' | sort -u |
        sed 's/"/\\"/g; s/^/"/; s/$/"/'
    } >"$dict"
  fi
  ( cd "$run/$t"
    exec "../../bin/fuzz_$t" -max_total_time="$seconds" -max_len=131072 -timeout=20 \
      -rss_limit_mb=2048 -dict=dict -print_final_stats=1 -close_fd_mask=3 corpus \
      >log.txt 2>&1 ) &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if ! wait "${pids[$i]}"; then failed+=("$t"); fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$run/$t/log.txt" | grep -o '[0-9]*$' || echo 0)
  rate=$(grep -o 'exec/s: [0-9]*' "$run/$t/log.txt" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$run/$t/log.txt" | tail -1 || true)
  echo "fuzz: $t: $execs runs, ${rate:-exec/s: ?}, ${cov:-cov: ?}"
done
for t in "${failed[@]}"; do
  echo "fuzz: $t FAILED; its log:" >&2
  grep -E 'ERROR|SUMMARY|Test unit written|^    #[0-9]' "$run/$t/log.txt" | cut -c1-200 | head -40 >&2
done

# The kept inputs of mended faults, each run once (all targets at once).
pids=()
replayed=()
for t in "${targets[@]}"; do
  if [ -d "fuzz/regressions/$t" ] && [ -n "$(ls -A "fuzz/regressions/$t")" ]; then
    "$bin/fuzz_$t" -runs=1 -close_fd_mask=3 "fuzz/regressions/$t"/* >"$run/$t/replay.txt" 2>&1 &
    pids+=($!)
    replayed+=("$t")
  fi
done
for i in "${!replayed[@]}"; do
  t=${replayed[$i]}
  wait "${pids[$i]}" || { echo "fuzz: $t: a regression input fails again (see $run/$t/replay.txt)" >&2; failed+=("$t-regressions"); }
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each; no crash, hang or blow-up"
