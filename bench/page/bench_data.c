/* Writes the inputs of the report benchmarks from the rows of bench_rows.h:
 *
 *   bench_data items FILE N   N items as CSV with typed header (the flat reports)
 *   bench_data shop DIR N     N order lines, ten per order: DIR/shop.db (SQLite) and the same
 *                             tables as DIR/orders.csv and DIR/lines.csv for readers without SQLite
 */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_rows.h"

/* Turns the computed rows of bench_rows.h into benchmark input, as one CSV file or as a SQLite
   database with two matching CSV files. For the shop, each row goes to the database and to its CSV
   in the same pass of the loop, which keeps the two forms equal. A file that cannot be created, a
   failed SQLite step or a failed close of a CSV ends the program with status 2. */
static FILE* Create(const char* Path) {
  FILE* F = fopen(Path, "wb");
  if (!F) {
    perror(Path);
    exit(2);
  }
  return F;
}

static void Items(const char* Path, long N) {
  FILE* F = Create(Path);
  fputs("Id:integer,Code,Name,Qty:integer,Price:float\n", F);
  for (long I = 1; I <= N; ++I) {
    TBenchItem R;
    BenchItem(I, &R);
    /* Item 1 has 5 quarters, so its line is 1,P07919,Bob Smith,2,1.25. */
    fprintf(F, "%ld,%s,%s,%d,%.2f\n", R.Id, R.Code, R.Name, R.Qty, R.PriceQuarters * 0.25);
  }
  /* Closing flushes what stdio still buffers, so a full disk may show up only here. */
  if (fclose(F) != 0) exit(2);
}

/* Accepts two codes because exec and prepare succeed with SQLITE_OK, while a finished INSERT step
   returns SQLITE_DONE. */
static void Check(sqlite3* Db, int Rc) {
  if (Rc != SQLITE_OK && Rc != SQLITE_DONE) {
    fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(Db));
    exit(2);
  }
}

static void Shop(const char* Dir, long N) {
  char Path[4096];
  snprintf(Path, sizeof Path, "%s/shop.db", Dir);
  /* CREATE TABLE would fail on a database left by an earlier run. A missing file is normal, so the
     result is ignored. */
  remove(Path);
  sqlite3* Db = NULL;
  if (sqlite3_open(Path, &Db) != SQLITE_OK) exit(2);
  /* The BEGIN here stays open until the COMMIT after the loop; without it each INSERT would be a
     transaction of its own. */
  Check(Db, sqlite3_exec(Db,
                         "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
                         "CREATE TABLE orders (id INTEGER, number VARCHAR(12), paid BOOLEAN);"
                         "CREATE TABLE lines (order_id INTEGER, line INTEGER, code VARCHAR(8),"
                         " qty INTEGER, price REAL);",
                         NULL, NULL, NULL));
  sqlite3_stmt *O = NULL, *L = NULL;
  Check(Db, sqlite3_prepare_v2(Db, "INSERT INTO orders VALUES (?,?,?)", -1, &O, NULL));
  Check(Db, sqlite3_prepare_v2(Db, "INSERT INTO lines VALUES (?,?,?,?,?)", -1, &L, NULL));
  snprintf(Path, sizeof Path, "%s/orders.csv", Dir);
  FILE* OrdersCsv = Create(Path);
  snprintf(Path, sizeof Path, "%s/lines.csv", Dir);
  FILE* LinesCsv = Create(Path);
  fputs("id:integer,number,paid:boolean\n", OrdersCsv);
  fputs("order_id:integer,line:integer,code,qty:integer,price:float\n", LinesCsv);
  /* Whole orders only: N = 25 gives 2 orders and 20 lines, and N below 10 leaves the tables empty
     and the CSV files with just their headers. */
  for (long J = 1; J <= N / kBenchLinesPerOrder; ++J) {
    char Number[32];
    snprintf(Number, sizeof Number, "2024-%06ld", J);
    sqlite3_bind_int64(O, 1, J);
    /* SQLite must copy Number, a buffer local to this pass; the line codes below are string
       literals and can be bound as static. */
    sqlite3_bind_text(O, 2, Number, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(O, 3, BenchOrderPaid(J));
    Check(Db, sqlite3_step(O));
    sqlite3_reset(O);
    fprintf(OrdersCsv, "%ld,%s,%s\n", J, Number, BenchOrderPaid(J) ? "true" : "false");
    for (int K = 0; K < kBenchLinesPerOrder; ++K) {
      const double Price = BenchLinePriceQuarters(K) * 0.25;
      sqlite3_bind_int64(L, 1, J);
      sqlite3_bind_int(L, 2, K);
      sqlite3_bind_text(L, 3, BenchLineCode(J, K), -1, SQLITE_STATIC);
      sqlite3_bind_int(L, 4, BenchLineQty(J, K));
      sqlite3_bind_double(L, 5, Price);
      Check(Db, sqlite3_step(L));
      sqlite3_reset(L);
      fprintf(LinesCsv, "%ld,%d,%s,%d,%.2f\n", J, K, BenchLineCode(J, K), BenchLineQty(J, K),
              Price);
    }
  }
  /* Statements go before the connection, since sqlite3_close refuses to close while one is still
     open. */
  sqlite3_finalize(O);
  sqlite3_finalize(L);
  Check(Db, sqlite3_exec(Db, "COMMIT;", NULL, NULL, NULL));
  sqlite3_close(Db);
  if (fclose(OrdersCsv) != 0 || fclose(LinesCsv) != 0) exit(2);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bench_data items FILE N | shop DIR N\n");
    return 2;
  }
  const long N = atol(argv[3]);
  if (!strcmp(argv[1], "items"))
    Items(argv[2], N);
  else if (!strcmp(argv[1], "shop"))
    Shop(argv[2], N);
  else {
    fprintf(stderr, "unknown input %s\n", argv[1]);
    return 2;
  }
  return 0;
}
