-- The sample shop: customers, products with prices and pictures, orders and their lines.
-- The build turns this script into build/examples/shop.db with the sqlite3 tool; the declared
-- column types decide the field types the report engine sees (docs/data-sources.md).
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE customers (
  id       INTEGER PRIMARY KEY,
  name     VARCHAR(60) NOT NULL,
  street   VARCHAR(60),
  zip      VARCHAR(10),
  city     VARCHAR(40),
  country  VARCHAR(40),
  email    VARCHAR(80),
  phone    VARCHAR(20),
  since    DATE,
  vip      BOOLEAN,
  note     MEMO
);

CREATE TABLE products (
  id          INTEGER PRIMARY KEY,
  code        VARCHAR(10) NOT NULL,
  name        VARCHAR(60) NOT NULL,
  price       DECIMAL(10,2) NOT NULL,
  vat_rate    REAL NOT NULL,
  stock       INTEGER,
  description MEMO,
  picture     GRAPHIC
);

CREATE TABLE orders (
  id          INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  number      VARCHAR(12) NOT NULL,
  ordered     DATETIME NOT NULL,
  shipped     DATE,
  paid        BOOLEAN NOT NULL,
  note        MEMO
);

CREATE TABLE order_lines (
  id         INTEGER PRIMARY KEY,
  order_id   INTEGER NOT NULL REFERENCES orders(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  qty        INTEGER NOT NULL,
  unit_price DECIMAL(10,2) NOT NULL,
  discount   REAL NOT NULL DEFAULT 0
);

INSERT INTO customers VALUES
  (1, 'Alice Johnson', '12 Baker Street', '10115', 'Berlin', 'Germany', 'alice@example.com', '+49 30 1234567', '2019-03-14', 1,
   'Prefers delivery before noon.' || char(13,10) || 'Invoices by e-mail only.'),
  (2, 'Bořivoj Dvořák', 'Vinohradská 25', '120 00', 'Praha', 'Czech Republic', 'b.dvorak@example.cz', '+420 601 234 567', '2021-11-02', 0,
   NULL),
  (3, 'Jürgen Weiß', 'Hauptstraße 7', '80331', 'München', 'Germany', NULL, '+49 89 7654321', '2020-06-30', 0,
   'Pays by bank transfer; reference the order number.'),
  (4, 'Emma O''Brien', '3 Harbour View', NULL, 'Cork', 'Ireland', 'emma.obrien@example.ie', NULL, '2023-01-09', 1, NULL),
  (5, 'Chen Wei', '88 Nathan Road', '999077', 'Hong Kong', 'China', 'chen.wei@example.hk', '+852 2345 6789', '2022-08-21', 0, NULL),
  (6, 'Zoë Martin', '5 Rue de la Paix', '75002', 'Paris', 'France', 'zoe@example.fr', '+33 1 23 45 67 89', '2024-02-29', 0,
   'New customer: welcome discount applied to the first order.');

INSERT INTO products VALUES
  (1, 'PEN-01', 'Fountain pen', 24.90, 0.21, 120, 'Steel nib, blue ink cartridge included.', X'89504E470D0A1A0A0000000D494844520000001000000010080200000090916836000000594944415478DA95D2010A00100C85E1FF244EE2FEB9156A256DCC2362ABAF85516A9BB3CB0303BA61AE2F836DBA619D44C31E2806173F0D31951B8ED9C4702B7D3324F73B1AF2478C86E74F3983D20EBB41ECB965D01BDBC000D7A4A7C5731CE58E0000000049454E44AE426082'),
  (2, 'MUG-02', 'Coffee mug "Tagsift"', 8.50, 0.21, 300, 'Ceramic, 330 ml, dishwasher safe.', X'89504E470D0A1A0A0000000D494844520000001000000010080200000090916836000000224944415478DA63F84F226018CC1A4ED8C8E142B4D780AC6DC46818A878A0555A02009E1943934634140F0000000049454E44AE426082'),
  (3, 'NBK-03', 'Notebook A5, dotted', 6.20, 0.15, 45, 'Dotted pages, 120 g/m² paper.' || char(13,10) || 'Lies flat when open.', X'89504E470D0A1A0A0000000D4948445200000010000000100802000000909168360000001C4944415478DA63F84F226080501A3D3604D1A886510D834303F10000F35DA488AEC4FF190000000049454E44AE426082'),
  (4, 'INK-04', 'Ink bottle 50 ml', 11.00, 0.21, 0, NULL, NULL),
  (5, 'BAG-05', 'Canvas tote bag', 15.75, 0.21, 80, 'Organic cotton.', NULL),
  (6, 'CAL-06', 'Wall calendar 2025', 19.99, 0.10, 12, NULL, NULL),
  (7, 'STK-07', 'Sticker set', 3.20, 0.21, 1000, 'Twelve vinyl stickers.', NULL),
  (8, 'GFT-08', 'Gift card', 50.00, 0, NULL, 'Valid for one year.', NULL);

INSERT INTO orders VALUES
  (1, 1, '2024-0001', '2024-01-15 09:42:00', '2024-01-16', 1, NULL),
  (2, 2, '2024-0002', '2024-02-03 14:05:30', '2024-02-06', 1, 'Gift wrapping requested.'),
  (3, 1, '2024-0003', '2024-03-21 18:20:00', NULL, 0, NULL),
  (4, 3, '2024-0004', '2024-04-02 08:00:00', '2024-04-03', 1, NULL),
  (5, 6, '2024-0005', '2024-05-17 11:11:11', '2024-05-20', 0, 'Welcome discount 10 %.'),
  (6, 4, '2024-0006', '2024-06-30 23:59:00', NULL, 0, NULL);

INSERT INTO order_lines (order_id, product_id, qty, unit_price, discount) VALUES
  (1, 1, 2, 24.90, 0), (1, 3, 5, 6.20, 0), (1, 7, 1, 3.20, 0),
  (2, 2, 4, 8.50, 0), (2, 5, 1, 15.75, 0),
  (3, 6, 1, 19.99, 0), (3, 4, 3, 11.00, 0.05),
  (4, 1, 1, 24.90, 0), (4, 8, 2, 50.00, 0), (4, 3, 10, 6.20, 0.10),
  (5, 2, 2, 8.50, 0.10), (5, 7, 3, 3.20, 0.10), (5, 5, 1, 15.75, 0.10),
  (6, 3, 1, 6.20, 0), (6, 1, 1, 24.90, 0);

-- One row per order line with what an invoice shows; the line total is an expression, so its
-- field type comes from its values (float).
CREATE VIEW invoice_lines AS
  SELECT l.order_id, o.number, o.ordered, c.name AS customer, p.code, p.name AS product, l.qty, l.unit_price,
         l.discount, round(l.qty * l.unit_price * (1 - l.discount), 2) AS line_total, p.vat_rate
  FROM order_lines l
  JOIN orders o ON o.id = l.order_id
  JOIN customers c ON c.id = o.customer_id
  JOIN products p ON p.id = l.product_id;

COMMIT;
