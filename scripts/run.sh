#!/usr/bin/env bash
# Starts the desktop program when a display is available; otherwise checks the example
# templates on the command line and renders the example report from the shop database.
set -euo pipefail
BUILD=${1:-build}
if [ -x "$BUILD/app/tagsift" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$BUILD/app/tagsift"
fi
[ -x "$BUILD/app/tagsift" ] && echo "tagsift needs a display (DISPLAY or WAYLAND_DISPLAY); checking examples/ on the command line instead."
shopt -s nullglob
templates=()
for f in examples/*.rtf examples/*.txt; do
  [ "$(basename "$f")" = CMakeLists.txt ] || templates+=("$f")
done
rc=0
"$BUILD/cli/tagsift-cli" check "${templates[@]}" || rc=$?
# 1 means suspicious tags were found, which is a result, not a failure.
[ "$rc" -le 1 ] || exit "$rc"
if [ -f "$BUILD/examples/shop.db" ]; then
  out="${TMPDIR:-/tmp}/tagsift-orders.rtf"
  "$BUILD/cli/tagsift-cli" render examples/orders.rtf -o "$out" --db "$BUILD/examples/shop.db" \
    --query "A=SELECT o.id, o.number, c.name AS customer, o.paid FROM orders o JOIN customers c ON c.id = o.customer_id ORDER BY o.id" \
    --query "B=SELECT * FROM invoice_lines ORDER BY order_id, code"
  echo "Rendered examples/orders.rtf from the shop database into $out"
  card="${TMPDIR:-/tmp}/tagsift-customer-card.txt"
  "$BUILD/cli/tagsift-cli" render examples/customer_card.txt -o "$card" --db "$BUILD/examples/shop.db" \
    --query "A=SELECT * FROM customers WHERE id = 1" --var "Shop=Tagsift Stationery"
  cat "$card"
  # The catalogue writes its linked pictures beside the report, so it gets a folder of its own.
  catalog_dir="${TMPDIR:-/tmp}/tagsift-catalog"
  mkdir -p "$catalog_dir"
  "$BUILD/cli/tagsift-cli" render examples/catalog.rtf -o "$catalog_dir/catalog.rtf" --db "$BUILD/examples/shop.db" \
    --query "A=SELECT code, name, price, picture FROM products ORDER BY id"
  echo "Rendered examples/catalog.rtf (pictures and barcodes) into $catalog_dir/catalog.rtf"
fi
