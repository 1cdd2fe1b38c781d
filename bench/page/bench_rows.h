/* The rows of the report benchmarks, one pure function of the record number, so that the data
 * files, the C floor and the JavaScript peer all see the same values. Prices are multiples of
 * 0.25 so that every sum is exact and formats the same in any language. */
#ifndef TAGSIFT_BENCH_ROWS_H
#define TAGSIFT_BENCH_ROWS_H

#include <stdio.h>

static const char* const kBenchNames[] = {"Alice Johnson", "Bob Smith", "Carol White",
                                          "David Brown",   "Eve Black", "Frank Green",
                                          "Grace Hall",    "Henry King"};
static const char* const kBenchCodes[] = {"NBK-03", "PEN-01", "INK-12", "PAD-07"};

typedef struct {
  long Id;
  char Code[8];
  const char* Name;
  int Qty;
  long PriceQuarters; /* price in units of 0.25 */
} TBenchItem;

/* Record I (from 1) of the flat item list. */
static inline void BenchItem(long I, TBenchItem* R) {
  R->Id = I;
  snprintf(R->Code, sizeof R->Code, "P%05ld", (I * 7919) % 100000);
  R->Name = kBenchNames[I % 8];
  R->Qty = (int)(1 + I % 9);
  R->PriceQuarters = 4 + I % 397;
}

/* Master-detail: order J (from 1) has kBenchLinesPerOrder lines. */
enum { kBenchLinesPerOrder = 10 };

static inline int BenchOrderPaid(long J) {
  return J % 3 == 0;
}
static inline const char* BenchLineCode(long J, int L) {
  return kBenchCodes[(J + L) % 4];
}
static inline int BenchLineQty(long J, int L) {
  return (int)(1 + (J + L) % 7);
}
static inline long BenchLinePriceQuarters(int L) {
  return 10 + 4 * L; /* 2.50 + L */
}

#endif
