// read_dsc of the loaded component on the real framework services: numeric
// values per second, the load of the file included. Run with
// DEBUG_REMOTEBRIDGE unset, so that no trace point composes anything.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <fstream>
#include <string>

#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/component_host.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"

namespace {

using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;
using QSK::Framework::Remoting::SDAddrInfo;

// Loop-back addresses read in either IP version; half of them are mapped.
std::string dscFile(int names, int valuesPerName) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n";
  for (int n = 0; n < names; ++n) {
    const std::string tag = "servers" + std::to_string(n);
    for (int v = 0; v < valuesPerName; ++v) {
      const std::string port = std::to_string(7000 + v);
      text += "<" + tag + ">127.0.0.1!" + port + ",::1!" + port + "</" + tag + ">\n";
    }
  }
  return text + "</configuration>\n";
}

void BM_ReadDsc(benchmark::State& state) {
  const int names = static_cast<int>(state.range(0));
  const int valuesPerName = static_cast<int>(state.range(1));
  const std::string path = std::string(QSK_BENCH_DIR) + "/dsc_bench_" + std::to_string(names) +
                           "x" + std::to_string(valuesPerName) + ".xml";
  std::ofstream(path) << dscFile(names, valuesPerName);

  QSK::Kernel::ComponentHost host;
  QSK::Services::registerStandardServices(host, {});
  QSKResult_22_9 result = host.loadComponent(QSK_DFW_COMPONENT);
  if (!result.ok()) {
    state.SkipWithError(("component not loadable: " + result.toString(0, 1)).c_str());
    return;
  }
  {
    QSKIService service =
        host.getService(QSK::Framework::Remoting::kDfwConfigReaderServiceName, "", result);
    QSKSmartPointer<QSKIDfwConfigReaderInterface> reader =
        narrow<QSKIDfwConfigReaderInterface>(service);
    service.release();

    for (auto _ : state) {
      icu::UnicodeString file = icu::UnicodeString::fromUTF8(path);
      QSKSequence<SDAddrInfo> records;
      result = reader->read_dsc(file, records);
      if (!result.ok() || records.length() != static_cast<std::size_t>(names) * valuesPerName) {
        state.SkipWithError(("read_dsc failed: " + result.toString(0, 1)).c_str());
        break;
      }
      benchmark::DoNotOptimize(records.begin());
    }
  }
  state.SetItemsProcessed(state.iterations() * names * valuesPerName);
  host.unloadComponent();
}
// Many names with few values, and few names with many.
BENCHMARK(BM_ReadDsc)->Args({20000, 5})->Args({10, 10000})->Unit(benchmark::kMillisecond);

}  // namespace
