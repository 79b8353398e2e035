// read_rsm of generated files through the loaded component, against pugixml
// alone parsing the same bytes (the floor that any XML-based read pays).
//
// Files: N service names, either in one list (one group holding every
// variable) or spread over lists of 100 values across execution types,
// families and node classes; and one list of N empty names, each of which
// the findings warn about, for what a finding costs.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/component_host.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"

namespace {

using QSK::Framework::Remoting::QSKIDfwConfigReaderInterface;
using QSK::Framework::Remoting::RSMService;

// A shape travels as a benchmark argument and ends up in the generated file's name, hence plain
// ints. In the reports it is the value shown as one_list, 0 or 1. The empty-names shape has its
// own benchmark and is not reported that way.
constexpr int kSpread = 0;
constexpr int kOneList = 1;
constexpr int kEmptyNames = 2;
constexpr std::int64_t kValuesPerList = 100;
constexpr const char* kExecutionTypes[] = {"local", "localunique", "remote", "remoteunique",
                                           "client"};

// Whatever the shape, the text holds exactly `values` services elements. ReadRsm and
// ReadRsmEveryValueWarned compare their counts with that number, so a new shape must keep to it.
std::string rsmText(std::int64_t values, int shape) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n<RSM>\n";
  if (shape == kEmptyNames) {
    out << "<remote>\n";
    for (std::int64_t i = 0; i < values; ++i) out << "<services></services>\n";
    out << "</remote>\n";
  } else if (shape == kOneList) {
    out << "<remote>\n";
    for (std::int64_t i = 0; i < values; ++i) out << "<services>svc" << i << "</services>\n";
    out << "</remote>\n";
  } else {
    // The number of lists is rounded up: 10000 values give 100 lists, 250 would give three with 50
    // values in the last, and 0 gives none.
    for (std::int64_t list = 0; list * kValuesPerList < values; ++list) {
      // Execution types repeat every 5 lists and the kind of nesting every 3, so the pairs repeat
      // only after 15. List 7, for example, is a "remote" list (7 % 5 = 2) inside family f7 (7 % 3
      // = 1) with node class nc0 (7 % 7 = 0).
      const std::string type = kExecutionTypes[list % 5];
      std::string open = "<" + type + ">";
      std::string close = "</" + type + ">";
      if (list % 3 == 1) {
        open += "<families><f" + std::to_string(list) + "><node_class_name>nc" +
                std::to_string(list % 7) + "</node_class_name>";
        // Inner end tags go in front of the outer one, so that the elements close in the reverse
        // order of their opening: </f7></families></remote>.
        close = "</f" + std::to_string(list) + "></families>" + close;
      } else if (list % 3 == 2) {
        open += "<node_classes><nc" + std::to_string(list) + ">";
        close = "</nc" + std::to_string(list) + "></node_classes>" + close;
      }
      out << open << '\n';
      // Numbering runs on across lists, so each name is unique in the file: list 2 starts at
      // svc200. The first condition cuts the last list short when `values` is not a multiple of
      // 100.
      for (std::int64_t i = list * kValuesPerList; i < values && i < (list + 1) * kValuesPerList;
           ++i) {
        out << "  <services> svc" << i << " </services>\n";
      }
      out << close << '\n';
    }
  }
  out << "</RSM>\n</configuration>\n";
  return out.str();
}

// One generated file per (values, shape) in the build tree, written once per
// run.
const std::string& rsmFile(std::int64_t values, int shape) {
  // References to map elements stay valid when others are added, so callers may keep the returned
  // one. An empty path marks a pair whose file has not been written yet. Nothing locks the map;
  // the benchmarks here run on one thread.
  static std::map<std::pair<std::int64_t, int>, std::string> paths;
  std::string& path = paths[{values, shape}];
  if (path.empty()) {
    path = std::string(QSK_BENCH_DIR) + "/RSM_" + std::to_string(values) + "_" +
           std::to_string(shape) + ".xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any reader gets its path.
    std::ofstream(path, std::ios::binary) << rsmText(values, shape);
  }
  return path;
}

// The kernel with the standard services and the component, once per run.
class Component {
 public:
  // Services are registered before the component is loaded and its reader service requested. A
  // failed load ends the whole program with status 3, since only PugixmlOnly could run without the
  // component.
  Component() {
    QSK::Services::registerStandardServices(host_, {});
    const QSKResult_22_9 loaded = host_.loadComponent(QSK_BENCH_COMPONENT_PATH);
    if (!loaded.ok()) {
      std::fprintf(stderr, "rsm_bench: %s\n", loaded.toString(0, 1).c_str());
      std::exit(3);
    }
    QSKResult_22_9 granted;
    QSKIService service =
        host_.getService(QSK::Framework::Remoting::kDfwConfigReaderServiceName, "", granted);
    // Both interfaces are narrowed from the same service, so what is set through findings_ applies
    // to the reads made through reader_.
    reader_ = narrow<QSKIDfwConfigReaderInterface>(service);
    findings_ = narrow<QSK::Framework::Remoting::QSKIDfwConfigFindingsInterface>(service);
  }
  QSKIDfwConfigReaderInterface& reader() { return *reader_.get(); }
  QSK::Framework::Remoting::QSKIDfwConfigFindingsInterface& findings() { return *findings_.get(); }

  static Component& instance() {
    static Component* component = new Component;  // lives to the end of the process
    return *component;
  }

 private:
  // Declared first so that it would be destroyed last: the references below have to go before the
  // host that loaded their component.
  QSK::Kernel::ComponentHost host_;
  QSKSmartPointer<QSKIDfwConfigReaderInterface> reader_;
  QSKSmartPointer<QSK::Framework::Remoting::QSKIDfwConfigFindingsInterface> findings_;
};

// Writing the file and loading the component happen before the loop and are not timed. Converting
// the name and building and freeing the records happen in each iteration and are.
void ReadRsm(benchmark::State& state) {
  const std::string& path = rsmFile(state.range(0), static_cast<int>(state.range(1)));
  QSKIDfwConfigReaderInterface& reader = Component::instance().reader();
  for (auto _ : state) {
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(path);
    QSKSequence<RSMService> records;
    const QSKResult_22_9 result = reader.read_rsm(name, records);
    // A read that succeeds with the wrong number of records would give a meaningless time, so it
    // counts as a failure too.
    if (!result.ok() || records.length() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError(("read_rsm failed: " + result.toString(0, 1)).c_str());
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every value of the one list draws a warning, found at its leaf.
void ReadRsmEveryValueWarned(benchmark::State& state) {
  const std::string& path = rsmFile(state.range(0), kEmptyNames);
  Component& component = Component::instance();
  QSKSequence<QSK::Framework::Remoting::ConfigFinding> findings;
  // The component keeps this pointer across the reads, so `findings` must stay alive until
  // collect_findings(nullptr) below. The error path breaks out of the loop rather than returning,
  // and so reaches that call as well.
  component.findings().collect_findings(&findings);
  for (auto _ : state) {
    // Emptied before each read, so that the count checked below belongs to this read alone.
    findings.setLength(0);
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(path);
    QSKSequence<RSMService> records;
    component.reader().read_rsm(name, records);
    if (findings.length() != static_cast<std::size_t>(state.range(0)) ||
        findings[findings.length() - 1].line == 0) {
      state.SkipWithError("not every value was warned about at its line");
      break;
    }
    benchmark::DoNotOptimize(records);
  }
  component.findings().collect_findings(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PugixmlOnly(benchmark::State& state) {
  std::ifstream in(rsmFile(state.range(0), static_cast<int>(state.range(1))), std::ios::binary);
  // The file is read once, outside the loop, so only parsing from memory is timed, whereas ReadRsm
  // hands over a file name.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    pugi::xml_document document;
    // load_buffer parses a private copy and leaves `bytes` unchanged, so every iteration parses
    // the same input.
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
      state.SkipWithError(parsed.description());
      break;
    }
    benchmark::DoNotOptimize(document);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Gives ReadRsm and PugixmlOnly the same four argument pairs, (10000, 0), (10000, 1), (100000, 0)
// and (100000, 1), so that their rows can be compared one to one.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"values", "one_list"});
  for (std::int64_t values : {10000, 100000}) {
    for (int shape : {kSpread, kOneList}) benchmark->Args({values, shape});
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadRsm)->Apply(Sizes);
// N doubles up to 80000 and then grows eightfold. If the cost of a finding does not depend on N,
// items per second stay level over these sizes.
BENCHMARK(ReadRsmEveryValueWarned)
    ->ArgName("values")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Arg(640000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlOnly)->Apply(Sizes);

}  // namespace
