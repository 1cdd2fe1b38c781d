#!/usr/bin/env bash
# Regenerates docs/benchmarks.md and its plots in one run: the report workloads at 1 000 to
# 1 000 000 records with tagsift-cli, the C floor (bench/page/report_floor.c) and the JavaScript
# peer (Handlebars, installed from npm under the build folder), plus the template check against
# read+memchr. Every number on the page comes from this run.
#
#   scripts/bench_report.sh [BUILD_DIR]
# Environment: SIZES (default "1000 10000 100000 1000000"), PEER_MAX_SECONDS (default 150: a
# peer run predicted to take longer is skipped and the page says so).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build}
SIZES=${SIZES:-1000 10000 100000 1000000}
PEER_MAX_SECONDS=${PEER_MAX_SECONDS:-150}
PAGE=docs/benchmarks.md
PLOTS=docs/bench
WORK=$BUILD/bench-report
PEER=$BUILD/bench-peer

bash scripts/install-deps.sh --bench
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target tagsift-cli bench_data report_floor run_stat check_bench

# The peer: installed from the npm registry once, next to the build.
mkdir -p "$PEER"
if [ ! -d "$PEER/node_modules/handlebars" ] || ! cmp -s bench/page/peer/package.json "$PEER/package.json"; then
  cp bench/page/peer/package.json "$PEER/"
  (cd "$PEER" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
export NODE_PATH=$ROOT/$PEER/node_modules
PEER_VERSION=$(node -p "require('handlebars/package.json').version")

CLI=$BUILD/cli/tagsift-cli
STAT=$BUILD/bench/page/run_stat
FLOOR=$BUILD/bench/page/report_floor
DATA=$BUILD/bench/page/bench_data
rm -rf "$WORK"
mkdir -p "$WORK" "$PLOTS"
RESULTS=$WORK/results.tsv # workload program records seconds peak_kib in_bytes out_bytes
: >"$RESULTS"
NOTES=$WORK/notes.txt
: >"$NOTES"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

# measure WORKLOAD PROGRAM N INPUT_BYTES OUTPUT COMMAND...: one timed run, one line of results.
measure() {
  local workload=$1 program=$2 n=$3 in_bytes=$4 out=$5
  shift 5
  local stat
  stat=$("$STAT" "$@" 2>"$WORK/stderr") || {
    echo "$program $workload $n failed:" >&2
    cat "$WORK/stderr" >&2
    exit 1
  }
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$workload" "$program" "$n" ${stat} "$in_bytes" \
    "$(stat -c %s "$out")" >>"$RESULTS"
}

# same OUTPUT_A OUTPUT_B WHAT: the reports must be byte-identical, or the comparison is void.
same() {
  cmp -s "$1" "$2" || {
    echo "$3: $1 and $2 differ" >&2
    cmp "$1" "$2" >&2 || true
    exit 1
  }
}

# seconds of the last peer run of each workload, to predict the next size
declare -A peer_last
for n in $SIZES; do
  dir=$WORK/$n
  mkdir -p "$dir"
  "$DATA" items "$dir/items.csv" "$n"
  "$DATA" shop "$dir" "$n"
  items_bytes=$(stat -c %s "$dir/items.csv")
  shop_bytes=$(stat -c %s "$dir/shop.db")
  for workload in text rtf master; do
    case $workload in
      text) template=bench/page/items.txt floor_kind=text peer_args=(items "$dir/items.csv")
        in_bytes=$items_bytes data=(--csv "A=$dir/items.csv") ;;
      rtf) template=bench/page/items.rtf floor_kind=rtf peer_args=(rtf "$dir/items.csv")
        in_bytes=$items_bytes data=(--csv "A=$dir/items.csv") ;;
      master) template=bench/page/master.txt floor_kind=master
        peer_args=(master "$dir/orders.csv" "$dir/lines.csv") in_bytes=$shop_bytes
        data=(--db "$dir/shop.db" --query "A=SELECT * FROM orders ORDER BY id"
          --query "B=SELECT * FROM lines ORDER BY order_id, line") ;;
    esac
    out=$dir/$workload.tagsift
    measure "$workload" tagsift "$n" "$in_bytes" "$out" \
      "$CLI" render "$template" -o "$out" "${data[@]}" --locale en_US --codepage 1252
    measure "$workload" floor "$n" 0 "$dir/$workload.floor" "$FLOOR" "$floor_kind" "$n" "$dir/$workload.floor"
    same "$out" "$dir/$workload.floor" "floor $workload $n"
    last=${peer_last[$workload]:-0}
    if awk -v t="$last" -v m="$PEER_MAX_SECONDS" 'BEGIN { exit !(t * 10 <= m) }'; then
      measure "$workload" peer "$n" "$in_bytes" "$dir/$workload.peer" \
        node bench/page/peer/render.js "${peer_args[@]}" "$dir/$workload.peer"
      same "$out" "$dir/$workload.peer" "peer $workload $n"
      peer_last[$workload]=$(awk -v w="$workload" -v n="$n" '$1 == w && $2 == "peer" && $3 == n { print $4 }' "$RESULTS")
    else
      echo "peer $workload $n skipped: at ${last} s for a tenth of the records it would take about $(awk -v t="$last" 'BEGIN { printf "%.0f", t * 10 }') s" >>"$NOTES"
    fi
    rm -f "$dir/$workload.floor" "$dir/$workload.peer"
  done
  rm -f "$dir"/*.tagsift
done

# The check: in-process against read+memchr of the same file, from the check benchmark, as
# "kind file ms peak_x_size" lines.
CHECK=$WORK/check.tsv
"$BUILD/bench/check_bench" --benchmark_filter='_(10|100)mb\.rtf' --benchmark_format=json \
  2>/dev/null | node -e '
    const runs = JSON.parse(require("fs").readFileSync(0, "utf8")).benchmarks;
    for (const r of runs) {
      const [kind, file] = r.name.split("/");
      console.log([kind, file, r.real_time, r.peak_mem_x_size ?? "-"].join("\t"));
    }' >"$CHECK"
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- the page ----
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
{
  echo "# Benchmarks"
  echo
  echo "Made by \`make bench-report\` (\`scripts/bench_report.sh\`) on $(date -u '+%Y-%m-%d %H:%M UTC'):"
  echo "$cpu, $(nproc) cores, $mem, $(uname -sr), $(node --version | sed 's/^v/Node /'),"
  echo "Handlebars $PEER_VERSION. Load average $LOAD_BEFORE before the run and $LOAD_AFTER after it"
  echo "(other work on the machine slows every program alike and makes single runs noisy)."
  echo "Every figure below comes from this one run; each program ran once per size."
  echo
  echo "## What runs"
  echo
  echo "- **text**: \`bench/page/items.txt\`, a text template with four field tags and a running total,"
  echo "  over N records read from CSV."
  echo "- **rtf**: \`bench/page/items.rtf\`, one RTF table row per record with a running total of"
  echo "  quantity times price and an inline condition, over N records from CSV."
  echo "- **master**: \`bench/page/master.txt\`, orders with ten lines each from SQLite (two queries),"
  echo "  the lines followed with \`nofirst;while\`, a total per order and over all; N is the number of lines."
  echo "- **tagsift**: \`tagsift-cli render\`, the whole process: start, reading the data, the report, writing it."
  echo "- **floor**: \`bench/page/report_floor.c\`, a minimal C program writing the same report with"
  echo "  \`fprintf\` from rows computed in memory one at a time: no input to parse, no template."
  echo "- **peer**: \`bench/page/peer/render.js\` with Handlebars templates, reading the same CSV files"
  echo "  (for master: the same tables exported as CSV), run with Node."
  echo
  echo "Before a figure is kept, the floor's and the peer's reports are compared with Tagsift's"
  echo "with \`cmp\`, at every size: all three are byte-identical."
  echo
  echo "## Reports"
  echo
  echo "Peak memory is the peak resident set of the process (\`getrusage\`). \`mem/(in+out)\` is"
  echo "Tagsift's peak against the bytes of its input and its report together. \`x floor\` is"
  echo "Tagsift's time over the floor's; \`x peer\` is the peer's time over Tagsift's."
  echo
  awk -F'\t' '
    { key = $1 SUBSEP $3; t[$2, key] = $4; m[$2, key] = $5; inb[key] = $6; outb[key] = $7
      if (!(($1, $3) in seen)) { seen[$1, $3] = 1; order[++k] = $1 SUBSEP $3 } }
    END {
      print "| workload | records | report MB | tagsift s | records/s | peak MB | mem/(in+out) | floor s | x floor | peer s | peer peak MB | x peer |"
      print "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|"
      for (i = 1; i <= k; i++) {
        split(order[i], p, SUBSEP); key = order[i]; ts = t["tagsift", key]
        peer = ("peer", key) in t
        printf "| %s | %d | %.1f | %.3f | %.0f | %.1f | %.2f | %.3f | %.2f | %s | %s | %s |\n",
          p[1], p[2], outb[key] / 1e6, ts, p[2] / ts, m["tagsift", key] / 1024,
          m["tagsift", key] * 1024 / (inb[key] + outb[key]), t["floor", key], ts / t["floor", key],
          peer ? sprintf("%.2f", t["peer", key]) : "skipped",
          peer ? sprintf("%.0f", m["peer", key] / 1024) : "-",
          peer ? sprintf("%.0f", t["peer", key] / ts) : "-"
      }
    }' "$RESULTS"
  if [ -s "$NOTES" ]; then
    echo
    echo "Skipped (a peer run predicted above ${PEER_MAX_SECONDS} s, from ten times its time at the size before):"
    echo
    sed 's/^/- /' "$NOTES"
  fi
  echo
  echo "![time against records](bench/time.svg)"
  echo "![peak memory against records](bench/memory.svg)"
  echo
  echo "## Template check"
  echo
  echo "\`check_bench\` (Google Benchmark, in one process): the tag check of generated RTF templates"
  echo "against reading the file and one \`memchr\` pass over it. Peak memory is the check's resident"
  echo "growth as a multiple of the file size."
  echo
  awk -F'\t' '
    $1 == "baseline_read_memchr" { base[$2] = $3; next }
    { kind[++k] = $1; file[k] = $2; time[k] = $3; mem[k] = $4 }
    END {
      print "| template | check | ms | read+memchr ms | x baseline | peak memory x size |"
      print "|---|---|--:|--:|--:|--:|"
      for (i = 1; i <= k; i++)
        printf "| %s | %s | %.1f | %.1f | %.2f | %.2f |\n", file[i], kind[i], time[i], base[file[i]], time[i] / base[file[i]], mem[i]
    }' "$CHECK"
  echo
  echo "## Goals"
  echo
  awk -F'\t' -v checkfile="$CHECK" '
    { t[$1, $2, $3] = $4; m[$1, $2, $3] = $5; io[$1, $3] = $6 + $7 }
    function verdict(ok) { return ok ? "met" : "**not met**" }
    END {
      n = 1000000; s = 10000
      split("text rtf master", W, " ")
      print "| goal | measured | |"
      print "|---|--:|---|"
      if (("text", "tagsift", n) in t) {
        r = t["text", "tagsift", n] / t["text", "floor", n]
        printf "| text at 1 M records within 1.5x the floor | %.2fx | %s |\n", r, verdict(r <= 1.5)
        r = t["rtf", "tagsift", n] / t["rtf", "floor", n]
        printf "| RTF rows at 1 M records within 2x the floor | %.2fx | %s |\n", r, verdict(r <= 2)
        # Marginal cost: the 1 000-record run stands for start-up and reading the template.
        for (i = 1; i <= 3; i++) {
          t1k = t[W[i], "tagsift", 1000]
          r = ((t[W[i], "tagsift", n] - t1k) / (n - 1000)) / ((t[W[i], "tagsift", s] - t1k) / (s - 1000))
          printf "| %s: cost per record at 1 M within 1.2x that at 10 000 (beyond the 1 000-record run) | %.2fx | %s |\n", W[i], r, verdict(r <= 1.2)
        }
        for (i = 1; i <= 3; i++) {
          r = m[W[i], "tagsift", n] * 1024 / io[W[i], n]
          printf "| %s: peak memory at 1 M records at most 2x (input + report) | %.2fx | %s |\n", W[i], r, verdict(r <= 2)
        }
      }
      for (i = 1; i <= 3; i++) {
        best = 0
        for (k in t) { split(k, p, SUBSEP); if (p[1] == W[i] && p[2] == "peer" && p[3] + 0 > best) best = p[3] + 0 }
        if (best) {
          r = t[W[i], "peer", best] / t[W[i], "tagsift", best]
          printf "| %s: at least 30x faster than the peer (at %d records, the largest the peer ran) | %.0fx | %s |\n", W[i], best, r, verdict(r >= 30)
        }
      }
      while ((getline line < checkfile) > 0) {
        split(line, f, "\t")
        if (f[1] == "baseline_read_memchr") base[f[2]] = f[3]
        else if (f[1] == "check") chk[f[2]] = f[3]
      }
      for (file in chk) {
        r = chk[file] / base[file]
        printf "| check of %s within 2x read+memchr | %.2fx | %s |\n", file, r, verdict(r <= 2)
      }
    }' "$RESULTS"
} >"$PAGE"

# ---- the plots ----
for program in tagsift floor peer; do
  for workload in text rtf master; do
    awk -F'\t' -v w="$workload" -v p="$program" '$1 == w && $2 == p { print $3, $4, $5 / 1024 }' \
      "$RESULTS" >"$WORK/$workload.$program.dat"
  done
done
plot_lines() {
  local column=$1 sep=""
  for workload in text rtf master; do
    for program in tagsift floor peer; do
      [ -s "$WORK/$workload.$program.dat" ] || continue
      printf '%s"%s" using 1:%s with linespoints title "%s %s"' "$sep" \
        "$WORK/$workload.$program.dat" "$column" "$workload" "$program"
      sep=", "
    done
  done
}
gnuplot <<EOF
set terminal svg size 800,520 dynamic background rgb "white"
set logscale xy
set grid
set key outside right
set xlabel "records"
set output "$PLOTS/time.svg"
set ylabel "seconds"
plot $(plot_lines 2)
set output "$PLOTS/memory.svg"
set ylabel "peak memory (MB)"
plot $(plot_lines 3)
EOF
echo "wrote $PAGE and $PLOTS/*.svg"
