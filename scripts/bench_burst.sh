#!/usr/bin/env bash
# Times a burst of one-page invoices against one `tagsift-cli render` process per invoice,
# all in the same run: the sample shop scaled up to N orders (scripts/make_shop_db.sh), the
# invoice of examples/order_invoice.rtf, a burst with -j 1 and -j 2, and SAMPLE separate
# processes (the time scaled to N). The separate reports are compared with the burst's.
# The reports go under $TMPDIR (default /tmp); a burst syncs its reports to disk once at its
# end, a separate render each report as it writes it. TMPDIR=/dev/shm shows the cost without
# the disk.
#   scripts/bench_burst.sh [BUILD] [N] [SAMPLE]
set -euo pipefail
BUILD=${1:-build}
N=${2:-10000}
SAMPLE=${3:-1000}
HERE=$(cd "$(dirname "$0")/.." && pwd)
CLI=$(cd "$BUILD" && pwd)/cli/tagsift-cli
T=$(mktemp -d "${TMPDIR:-/tmp}/tagsift-bench-burst.XXXXXX")
trap 'rm -rf "$T"' EXIT
export LANG=C LC_ALL=C

bash "$HERE/scripts/make_shop_db.sh" "$T/shop.db" "$N"
TEMPLATE="$HERE/examples/order_invoice.rtf"
ORDER_SQL="SELECT o.id, o.number, o.ordered, c.name AS customer, c.street, c.zip, c.city, c.country FROM orders o JOIN customers c ON c.id = o.customer_id"
LINES_SQL="SELECT * FROM invoice_lines"

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
burst() {  # burst JOBS FOLDER
  "$CLI" render "$TEMPLATE" --burst A.id -o "$T/$2/invoice-{A.number}.rtf" --db "$T/shop.db" \
    --query "A=$ORDER_SQL ORDER BY o.id" \
    --query "B=$LINES_SQL WHERE order_id = :A.id ORDER BY code" -j "$1"
}

S=$(now); burst 1 j1; J1=$(calc "$(now) - $S")
S=$(now); burst 2 j2; J2=$(calc "$(now) - $S")
diff -r -q "$T/j1" "$T/j2" >/dev/null || { echo "-j 2 reports differ from -j 1"; exit 1; }

mkdir -p "$T/single"
S=$(now)
for I in $(seq 1 "$SAMPLE"); do
  NUMBER=$(printf 'B-%06d' "$I")
  "$CLI" render "$TEMPLATE" -o "$T/single/invoice-$NUMBER.rtf" --db "$T/shop.db" \
    --query "A=$ORDER_SQL WHERE o.id = $I" \
    --query "B=$LINES_SQL WHERE order_id = $I ORDER BY code"
done
SINGLE=$(calc "($(now) - $S) * $N / $SAMPLE")
for F in "$T"/single/*; do
  cmp -s "$F" "$T/j1/$(basename "$F")" || { echo "$(basename "$F") differs from the burst's"; exit 1; }
done

printf 'reports: %d one-page invoices (%s on %d cores, load %s)\n' "$N" "$(uname -m)" "$(nproc)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'separate processes: %8.2f s (%d timed, scaled to %d)  %6.3f ms/report\n' "$SINGLE" "$SAMPLE" "$N" \
  "$(calc "$SINGLE * 1000 / $N")"
printf 'burst -j 1:         %8.2f s  %6.3f ms/report  %5.1fx separate\n' "$J1" \
  "$(calc "$J1 * 1000 / $N")" "$(calc "$SINGLE / $J1")"
printf 'burst -j 2:         %8.2f s  %6.3f ms/report  %5.1fx separate, %4.2fx -j 1\n' "$J2" \
  "$(calc "$J2 * 1000 / $N")" "$(calc "$SINGLE / $J2")" "$(calc "$J1 / $J2")"
