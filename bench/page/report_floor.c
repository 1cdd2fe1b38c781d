/* The floor of the report benchmarks: a minimal C program that writes the same reports as the
 * benchmark templates, byte for byte, from rows computed in memory one at a time (no input to
 * parse, no template to read) through stdio. What is left is formatting and writing.
 *
 *   report_floor text|rtf|master N OUTPUT
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench_rows.h"

static void Money(char* Buf, size_t Size, long Quarters) {
  snprintf(Buf, Size, "%.2f", Quarters * 0.25);
}

static void Text(FILE* F, long N) {
  long Total = 0;
  char P[32], T[32];
  for (long I = 1; I <= N; ++I) {
    TBenchItem R;
    BenchItem(I, &R);
    Total += R.PriceQuarters;
    Money(P, sizeof P, R.PriceQuarters);
    Money(T, sizeof T, Total);
    fprintf(F, "%ld;%s;%s;%s;%s\r\n", R.Id, R.Code, R.Name, P, T);
  }
}

static void Rtf(FILE* F, long N) {
  long Total = 0;
  char P[32], T[32];
  fputs("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}", F);
  for (long I = 1; I <= N; ++I) {
    TBenchItem R;
    BenchItem(I, &R);
    Total += R.Qty * R.PriceQuarters;
    Money(P, sizeof P, R.PriceQuarters);
    Money(T, sizeof T, Total);
    fprintf(F,
            "\\trowd\\cellx1500\\cellx4500\\cellx5500\\cellx7000\\cellx8500 %s\\cell %s\\cell "
            "%d\\cell %s\\cell %s%s\\cell\\row ",
            R.Code, R.Name, R.Qty, P, T, R.Qty > 5 ? " bulk" : "");
  }
  fputs("}", F);
}

static void Master(FILE* F, long N) {
  long Grand = 0;
  char P[32], A[32], T[32];
  for (long J = 1; J <= N / kBenchLinesPerOrder; ++J) {
    long Sum = 0;
    fprintf(F, "Order 2024-%06ld %s\r\n", J, BenchOrderPaid(J) ? "paid" : "open");
    for (int L = 0; L < kBenchLinesPerOrder; ++L) {
      const long Amount = BenchLineQty(J, L) * BenchLinePriceQuarters(L);
      Sum += Amount;
      Money(P, sizeof P, BenchLinePriceQuarters(L));
      Money(A, sizeof A, Amount);
      fprintf(F, "  %s %3d x %s = %s\r\n", BenchLineCode(J, L), BenchLineQty(J, L), P, A);
    }
    Grand += Sum;
    Money(T, sizeof T, Sum);
    fprintf(F, "  Total %s\r\n", T);
  }
  Money(T, sizeof T, Grand);
  fprintf(F, "All %s\r\n", T);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: report_floor text|rtf|master N OUTPUT\n");
    return 2;
  }
  const long N = atol(argv[2]);
  FILE* F = fopen(argv[3], "wb");
  if (!F) {
    perror(argv[3]);
    return 2;
  }
  static char Buffer[1 << 16];
  setvbuf(F, Buffer, _IOFBF, sizeof Buffer);
  if (!strcmp(argv[1], "text"))
    Text(F, N);
  else if (!strcmp(argv[1], "rtf"))
    Rtf(F, N);
  else if (!strcmp(argv[1], "master"))
    Master(F, N);
  else {
    fprintf(stderr, "unknown report %s\n", argv[1]);
    return 2;
  }
  return fclose(F) == 0 ? 0 : 2;
}
