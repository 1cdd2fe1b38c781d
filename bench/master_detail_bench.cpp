// A master-detail report: orders with ten lines each (10 000 orders, 100 000 lines at full
// size), the detail following its order through nofirst and while, a running total per order
// and over all orders, and an inline condition per order. Run at a tenth, a half and the full
// size so that growth can be read off; the baseline is one flat section over the same lines
// with one field tag each, the cheapest report that touches every line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/dataset.h"
#include "platform/format.h"
#include "report/RTFReport2.h"

namespace {

constexpr int kLinesPerOrder = 10;

struct TShop {
  std::unique_ptr<TMemoryDataSet> Orders, Lines;
};

TShop MakeShop(int OrderCount) {
  TShop S;
  S.Orders = std::make_unique<TMemoryDataSet>(
      std::vector<TFieldDef>{{u"Id", ftInteger}, {u"Number", ftString}, {u"Paid", ftBoolean}},
      u"Orders");
  S.Lines = std::make_unique<TMemoryDataSet>(
      std::vector<TFieldDef>{
          {u"OrderId", ftInteger}, {u"Code", ftString}, {u"Qty", ftInteger}, {u"Price", ftFloat}},
      u"Lines");
  S.Orders->Reserve(size_t(OrderCount));
  S.Lines->Reserve(size_t(OrderCount) * kLinesPerOrder);
  for (int O = 1; O <= OrderCount; ++O) {
    S.Orders->AddInteger(O);
    S.Orders->AddText(u"2024-" +
                      std::u16string(std::to_string(O).begin(), std::to_string(O).end()));
    S.Orders->AddBoolean(O % 3 == 0);
    S.Orders->Post();
    for (int L = 0; L < kLinesPerOrder; ++L) {
      S.Lines->AddInteger(O);
      S.Lines->AddText(L % 2 ? u"PEN-01" : u"NBK-03");
      S.Lines->AddInteger(1 + (O + L) % 7);
      S.Lines->AddFloat(2.5 + L);
      S.Lines->Post();
    }
  }
  S.Orders->Open();
  S.Lines->Open();
  return S;
}

void RunReport(benchmark::State& State, const std::u16string& Template, bool WithOrders) {
  TShop Shop = MakeShop(int(State.range(0)));
  const std::string Out = (std::filesystem::temp_directory_path() /
                           ("tagsift_master_detail_" + std::to_string(::getpid()) + ".txt"))
                              .string();
  DEZIDizezu2 Rep;
  Rep.FormatSettings = LocaleFormatSettings("en_US");
  Rep.SetTemplateFormat(tfText);
  Rep.SetActionAfter(aaNone);
  Rep.SetOutputFile(std::u16string(Out.begin(), Out.end()));
  Rep.SetOnGetTemplateStr([&](DEZIDizezu2*, std::u16string& T) { T = Template; });
  for (auto _ : State) {
    Shop.Orders->First();
    Shop.Lines->First();
    if (WithOrders)
      Rep.Execute({Shop.Orders.get(), Shop.Lines.get()});
    else
      Rep.Execute({Shop.Lines.get()});
  }
  State.counters["lines/s"] = benchmark::Counter(double(State.range(0)) * kLinesPerOrder,
                                                 benchmark::Counter::kIsIterationInvariantRate);
  State.counters["report_MB"] = double(std::filesystem::file_size(Out)) / 1e6;
  std::filesystem::remove(Out);
}

void BM_MasterDetail(benchmark::State& State) {
  RunReport(
      State,
      u"\\\\scan(A)\\\\\r\n"
      u"Order \\\\A.Number\\\\\\\\iif(A.Paid)\\\\ paid\\\\elseiif\\\\ open\\\\endiif\\\\\r\n"
      u"\\\\scan(B);nofirst;while(B.OrderId = A.Id);calc(Total=B.Qty*B.Price)\\\\\r\n"
      u"  \\\\B.Code\\\\ \\\\B.Qty:>3:\\\\ x \\\\B.Price:0.00\\\\ = \\\\=B.Qty*B.Price:0.00\\\\\r\n"
      u"\\\\endscan(B)\\\\\r\n"
      u"  Total \\\\=Sum[Total]:0.00\\\\\\\\iif(Sum[Total] > 100)\\\\ large\\\\endiif\\\\\r\n"
      u"\\\\endscan(A)\\\\\r\n"
      u"All \\\\=GrandSum[Total]:0.00\\\\\r\n",
      true);
}

void BM_FlatSectionBaseline(benchmark::State& State) {
  RunReport(State, u"\\\\scan(A)\\\\\\\\A.Code\\\\\r\n\\\\endscan(A)\\\\", false);
}

BENCHMARK(BM_MasterDetail)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_FlatSectionBaseline)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
