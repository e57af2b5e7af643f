#!/usr/bin/env bash
# Installs, builds and runs every benchmark on SQLite and PostgreSQL (the tests' throwaway cluster, a D-Bus
# session bus of its own for each run, offscreen Qt), then prints one table of their verdicts, whose last line
# is "goals met: N of M". Each verdict is a line the benchmark prints:
#   QVBENCH|<job>|<sqlite or postgres>|<size>|<limit>|<ratio>|<goal>|<met or NOT MET>
# A run that crashes, times out or prints no verdict for a backend shows as a row "NOT MET" of its own.
# Each run's whole output stays in build/bench/<benchmark>-<backend>[-<arguments>].log.
# The exit status is 0 once the table is printed, whatever the verdicts.
#   QV_BENCH_ONLY=<regex>     runs only the benchmarks whose name (with its arguments) matches
#   QV_BENCH_TIMEOUT=<s>      the most one run may take (default 3600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
QV_WERROR=1 "$root/scripts/build.sh"

# The cluster (stopped on exit) and the test environment.
source "$root/scripts/testenv.sh"

# benchmark | backend: sqlite or postgres (named to the benchmark in QV_BENCH_BACKEND), or both (one run that
# measures each backend itself) | arguments
runs=(
  "QvDataBench|both|"
  "QvImportBench|both|"
  "QvImportBench|both|quotas"
  "QvSaftBench|both|"
  "QvDuesBench|sqlite|5000 50000"
  "QvDuesBench|postgres|5000 50000"
  "QvLedgerBench|sqlite|"
  "QvLedgerBench|postgres|"
  "QvCounterBench|sqlite|"
  "QvCounterBench|postgres|"
  "QvCatalogueBench|sqlite|"
  "QvCatalogueBench|postgres|"
  "QvFinderBench|sqlite|"
  "QvFinderBench|postgres|"
  "bench_desktoplist|sqlite|sqlite"
  "bench_desktoplist|postgres|postgres"
  "QvLetterBench|sqlite|"
  "QvLetterBench|postgres|"
  "QvCampaignBench|sqlite|"
  "QvCampaignBench|postgres|"
)

bin="$build/bin"
logs="$build/bench"
mkdir -p "$logs"
timeout=${QV_BENCH_TIMEOUT:-3600}
rows=()
failed_row() { rows+=("QVBENCH|$1|$2|-|$3|-|-|NOT MET"); }
started=$SECONDS
for entry in "${runs[@]}"; do
  IFS='|' read -r name backend args <<<"$entry"
  label="$name${args:+ $args}"
  [[ -n "${QV_BENCH_ONLY:-}" && ! "$label" =~ $QV_BENCH_ONLY ]] && continue
  log="$logs/$name-$backend${args:+-${args// /-}}.log"
  expected=("$backend")
  envs=(-u QV_BENCH_BACKEND)
  if [ "$backend" = both ]; then
    expected=(sqlite postgres)
  else
    envs=(QV_BENCH_BACKEND="$backend")
  fi
  if [ ! -x "$bin/$name" ]; then
    for b in "${expected[@]}"; do failed_row "$label" "$b" "not built"; done
    continue
  fi
  echo "A medir: $label ($backend) ..."
  t0=$SECONDS
  set +e
  # shellcheck disable=SC2086 # the arguments are words
  env "${envs[@]}" timeout -k 30 "$timeout" dbus-run-session -- "$bin/$name" $args >"$log" 2>&1 </dev/null
  rc=$?
  set -e
  echo "  ${name}: $((SECONDS - t0)) s, estado $rc"
  mapfile -t lines < <(grep -a '^QVBENCH|' "$log" || true)
  for b in "${expected[@]}"; do
    mine=()
    for l in "${lines[@]}"; do
      IFS='|' read -r _ _ lb _ <<<"$l"
      [ "$lb" = "$b" ] && mine+=("$l")
    done
    rows+=("${mine[@]}")
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      failed_row "$label" "$b" "timed out after $timeout s"
    elif [ "$rc" -gt 1 ]; then
      failed_row "$label" "$b" "ended abnormally (status $rc)"
    elif [ ${#mine[@]} -eq 0 ]; then
      failed_row "$label" "$b" "no result"
    fi
  done
done
echo "Os benchmarks levaram $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s."
echo

# The table: columns as wide as their longest text (in characters).
header="QVBENCH|job|backend|size|limit|ratio|goal|verdict"
widths=(0 0 0 0 0 0 0 0)
for r in "$header" "${rows[@]}"; do
  IFS='|' read -r -a f <<<"$r"
  for i in 1 2 3 4 5 6 7; do
    [ ${#f[i]} -gt "${widths[i]}" ] && widths[i]=${#f[i]}
  done
done
pad() { local s=$1 n=$2; printf '%s%*s' "$s" $((n - ${#s})) ''; }
met=0
for r in "$header" "${rows[@]}"; do
  IFS='|' read -r -a f <<<"$r"
  out=""
  for i in 1 2 3 4 5 6; do
    out+="$(pad "${f[i]}" "${widths[i]}")  "
  done
  echo "$out${f[7]}"
  [ "$r" != "$header" ] && [ "${f[7]}" = met ] && met=$((met + 1))
done
echo "goals met: $met of ${#rows[@]}"
