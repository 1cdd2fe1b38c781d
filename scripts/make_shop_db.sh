#!/usr/bin/env bash
# Writes the sample shop scaled up to N orders (three lines each) into OUT.db, for the batch
# benchmark and the cluster test: the shop's customers and products, its orders replaced by
# N generated ones numbered B-000001 upwards.
#   scripts/make_shop_db.sh OUT.db N
set -euo pipefail
OUT=$1
N=$2
HERE=$(cd "$(dirname "$0")/.." && pwd)
rm -f "$OUT"
sqlite3 "$OUT" < "$HERE/examples/shop.sql"
sqlite3 "$OUT" <<SQL
BEGIN;
DELETE FROM order_lines;
DELETE FROM orders;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $N)
INSERT INTO orders
  SELECT i, 1 + i % 6, printf('B-%06d', i), datetime('2025-01-01 08:00:00', '+' || (i * 7 % 525600) || ' minutes'),
         NULL, i % 2, NULL
  FROM n;
INSERT INTO order_lines (order_id, product_id, qty, unit_price, discount)
  SELECT o.id, p.id, 1 + (o.id + k.k) % 5, p.price, CASE WHEN o.id % 10 = 0 THEN 0.05 ELSE 0 END
  FROM orders o
  JOIN (SELECT 0 AS k UNION ALL SELECT 3 UNION ALL SELECT 5) k
  JOIN products p ON p.id = 1 + (o.id + k.k) % 8;
-- A shop of this size looks its order lines up by order, as each invoice does.
CREATE INDEX order_lines_by_order ON order_lines (order_id);
COMMIT;
SQL
