// Costs of the trace facility: a trace point whose category is off, one that
// writes its line (standard output goes to /dev/null), and the text form of
// service attributes with its (disabled) trace point.
//
// The trace masks are fixed once per process, so this program sets
// DEBUG_REMOTEBRIDGE to "cr" itself: "cr" is on, "UT" is off. Standard output
// carries the trace lines, so the results are written to standard error.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "platform/platform.h"

namespace {

using namespace QSK::Framework::Remoting;

void BM_DisabledTracePoint(benchmark::State& state) {
  const std::string text = "value";
  int value = 0;
  for (auto _ : state) {
    DFW_TRACE(trace_category::UT, text << " " << value);
    benchmark::DoNotOptimize(++value);
  }
}
BENCHMARK(BM_DisabledTracePoint);

void BM_EnabledTracePoint(benchmark::State& state) {
  const std::string text = "value";
  int value = 0;
  for (auto _ : state) {
    DFW_TRACE(trace_category::cr, text << " " << value);
    ++value;
  }
}
BENCHMARK(BM_EnabledTracePoint);

void BM_ServiceAttributeToString(benchmark::State& state) {
  ServiceAttributes attributes;
  attributes.arch = "x86_64";
  attributes.osType = "LINUX";
  attributes.numCPUs = "16";
  attributes.memSize = "64";
  attributes.nodeClass = "bignode";
  attributes.serviceTable = "QSK.Framework.Remoting.Services";
  for (auto _ : state) benchmark::DoNotOptimize(service_attribute_to_string(attributes));
}
BENCHMARK(BM_ServiceAttributeToString);

}  // namespace

int main(int argc, char** argv) {
  if (!QSK::Platform::setEnvironmentVariable("DEBUG_REMOTEBRIDGE", "cr") ||
      std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::cerr << "trace_bench: cannot prepare the trace output\n";
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
