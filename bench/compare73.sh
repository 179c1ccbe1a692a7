#!/usr/bin/env bash
# Before/after figures of posting, transactions, SQL, filtering and opening on one machine.
#
#   bench/compare73.sh BEFORE_BUILD AFTER_BUILD [OUT_DIR]
#
# BEFORE_BUILD and AFTER_BUILD are build folders holding bench/bench_posting, bench_tx,
# bench_sql, bench_filter and bench_paradox (VARNEL_JOBS=2 scripts/build.sh bench_posting
# bench_tx bench_sql bench_filter bench_paradox in each checkout). The two builds run in turn,
# RUNS rounds (default 3; the side that starts changes every round), and one table gives the
# minimum and median of each figure per side. Every program's output stays in OUT_DIR (default:
# a new folder under /tmp) for a second look.
#
# Sizes (environment): DOCS_SMALL=2000 and DOCS_LARGE=10000 postings, TX_DOCS=1000 documents of
# bench_tx, ROWS=1000000 rows for the SQL, filter and opening figures, STRACE_DOCS="100 300":
# the system calls per posting are the difference of two traced runs divided by the difference
# of their postings, so that starting the program and making the unit do not count.
# Pin the whole run to chosen cores from outside: taskset -c 2-7 bench/compare73.sh ...
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi

BEFORE=$(cd "$1" && pwd)
AFTER=$(cd "$2" && pwd)
OUT=${3:-$(mktemp -d /tmp/compare73.XXXXXX)}
mkdir -p "$OUT"
RUNS=${RUNS:-3}
DOCS_SMALL=${DOCS_SMALL:-2000}
DOCS_LARGE=${DOCS_LARGE:-10000}
TX_DOCS=${TX_DOCS:-1000}
ROWS=${ROWS:-1000000}
read -r -a STRACE_DOCS <<<"${STRACE_DOCS:-100 300}"

for build in "$BEFORE" "$AFTER"; do
    for b in bench_posting bench_tx bench_sql bench_filter bench_paradox; do
        [[ -x "$build/bench/$b" ]] || { echo "missing $build/bench/$b" >&2; exit 1; }
    done
done
command -v strace >/dev/null || { echo "strace is needed for the system calls per posting" >&2; exit 1; }

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
FIGURES="$OUT/figures.tsv" # side, figure, value: one line per measured value
: >"$FIGURES"

# side, figure, value; a figure a program did not print is left out.
note() { if [[ -n $3 ]]; then printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$FIGURES"; fi; }

# A number after a fixed text in a line of a log ("Varnel/SQLite 1.23" -> 1.23).
after() { { grep -o "$2 [0-9.]*" "$1" || true; } | tail -1 | awk '{print $NF}'; }
# The last match of a pattern in a log, its field k counted from the end (0: the last).
last() { { grep -o "$2" "$1" || true; } | tail -1 | awk -v k="$3" '{print $(NF-k)}'; }

# real_time and cpu_time of a benchmark in a JSON output of Google Benchmark, in its unit (us here).
json_times() {
    awk -v want="$2" '
        /"name":/ { name = $0; sub(/.*"name": *"/, "", name); sub(/".*/, "", name)
                    ours = name == want || index(name, want "/") == 1 } # ("open/ours/real_time")
        ours && /"real_time":/ { r = $2; sub(/,/, "", r) }
        ours && /"cpu_time":/ { c = $2; sub(/,/, "", c) }
        END { if (r != "") print r, c }' "$1"
}

# strace -c's count of calls: every call, the syncs, the batches of asynchronous syncs.
trace_counts() {
    awk '
        $NF == "total" { total = $4 }
        $NF == "fsync" || $NF == "fdatasync" || $NF == "sync_file_range" || $NF == "syncfs" { syncs += $4 }
        $NF == "io_submit" { batches += $4 }
        END { print total + 0, syncs + 0, batches + 0 }' "$1"
}

run_side() { # side build round
    local side=$1 build=$2 round=$3 log
    local b="$build/bench"
    for docs in "$DOCS_SMALL" "$DOCS_LARGE"; do
        log="$OUT/$side.$round.posting$docs.log"
        VARNEL_BENCH_DOCS=$docs "$b/bench_posting" >"$log" 2>&1 || echo "bench_posting ($side) ended with $?" >&2
        note "$side" "posting $docs docs: ours/SQLite" "$(after "$log" 'Varnel/SQLite')"
    done

    log="$OUT/$side.$round.tx.log"
    VARNEL_BENCH_DOCS=$TX_DOCS "$b/bench_tx" >"$log" 2>&1 || echo "bench_tx ($side) ended with $?" >&2
    note "$side" "tx $TX_DOCS docs: TTable/SQLite" "$(after "$log" 'TTable/SQLite')"
    note "$side" "tx $TX_DOCS docs: engine/SQLite" "$(after "$log" 'engine/SQLite')"

    # (The build before the fault's repair may end badly after printing its figures.)
    log="$OUT/$side.$round.sql.log"
    VARNEL_BENCH_ROWS=$ROWS "$b/bench_sql" >"$log" 2>&1 || echo "bench_sql ($side) ended with $?" >&2
    note "$side" "sql GROUP BY: ours/SQLite" "$(after "$log" 'groupby')"
    note "$side" "sql LEFT JOIN: ours/SQLite" "$(after "$log" 'leftjoin')"

    log="$OUT/$side.$round.filter.log"
    VARNEL_BENCH_ROWS=$ROWS "$b/bench_filter" --benchmark_filter='BM_FullScan|BM_ContainsFilterFirstScreen' \
        >"$log" 2>&1 || echo "bench_filter ($side) ended with $?" >&2
    note "$side" "filter: full scan ms" "$(last "$log" 'full scan of [0-9]* rows: [0-9.]* ms' 1)"
    note "$side" "filter \"contains\": first screen ms" "$(last "$log" 'first screen: [0-9.]* ms' 1)"
    note "$side" "filter \"contains\": first screen/full scan" "$(last "$log" '[0-9.]* x the full scan' 4)"

    log="$OUT/$side.$round.paradox.log"
    VARNEL_BENCH_ROWS=$ROWS "$b/bench_paradox" --benchmark_filter='^open/' \
        --benchmark_out="$OUT/$side.$round.paradox.json" --benchmark_out_format=json \
        >"$log" 2>&1 || echo "bench_paradox ($side) ended with $?" >&2
    local wall="" cpu=""
    read -r wall cpu < <(json_times "$OUT/$side.$round.paradox.json" open/ours) || true
    note "$side" "open $ROWS-row table: ours wall us" "$wall"
    note "$side" "open $ROWS-row table: ours CPU us" "${cpu:-}"
    wall=""
    read -r wall cpu < <(json_times "$OUT/$side.$round.paradox.json" open/sqlite) || true
    note "$side" "open $ROWS-row table: SQLite wall us" "$wall"

    local counts=()
    for docs in "${STRACE_DOCS[@]}"; do
        log="$OUT/$side.$round.strace$docs.txt"
        VARNEL_BENCH_DOCS=$docs strace -f -c -o "$log" "$b/bench_posting" --benchmark_filter='posting/Varnel' \
            >/dev/null 2>&1 || echo "traced bench_posting ($side) ended with $?" >&2
        counts+=("$(trace_counts "$log")")
    done
    read -r t1 s1 a1 <<<"${counts[0]}"
    read -r t2 s2 a2 <<<"${counts[1]}"
    local n=$((STRACE_DOCS[1] - STRACE_DOCS[0]))
    # Each document is two postings (the invoice and its payment).
    note "$side" "system calls per posting" "$(awk -v a="$t1" -v b="$t2" -v n="$n" 'BEGIN{printf "%.1f", (b-a)/(2*n)}')"
    note "$side" "syncs per posting (fsync, fdatasync)" "$(awk -v a="$s1" -v b="$s2" -v n="$n" 'BEGIN{printf "%.2f", (b-a)/(2*n)}')"
    note "$side" "batches of async syncs per posting" "$(awk -v a="$a1" -v b="$a2" -v n="$n" 'BEGIN{printf "%.2f", (b-a)/(2*n)}')"
}

echo "before: $BEFORE"
echo "after:  $AFTER"
echo "output: $OUT ($RUNS rounds; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg))"
for ((round = 1; round <= RUNS; ++round)); do
    if ((round % 2)); then order=(before after); else order=(after before); fi
    for side in "${order[@]}"; do
        echo "round $round: $side ($(date +%T))"
        if [[ $side == before ]]; then run_side before "$BEFORE" "$round"; else run_side after "$AFTER" "$round"; fi
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# One line per figure: minimum and median of each side (n: values measured).
awk -F'\t' '
    { key = $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
      v[$1, key, ++c[$1, key]] = $3 }
    function stat(side, key,   k, i, j, t, a) {
        k = c[side, key]
        if (!k) return sprintf("%10s %10s %3s", "-", "-", "0")
        for (i = 1; i <= k; ++i) a[i] = v[side, key, i] + 0
        for (i = 2; i <= k; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j+1] = a[j]; a[j+1] = t }
        med = (k % 2) ? a[(k+1)/2] : (a[k/2] + a[k/2+1]) / 2
        return sprintf("%10.3f %10.3f %3d", a[1], med, k)
    }
    END {
        printf "%-45s %10s %10s %3s | %10s %10s %3s\n", "figure", "before min", "median", "n", "after min", "median", "n"
        for (i = 1; i <= n; ++i)
            printf "%-45s %s | %s\n", order[i], stat("before", order[i]), stat("after", order[i])
    }' "$FIGURES" | tee "$OUT/table.txt"
