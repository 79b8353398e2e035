// The configuration manager's side of a read: the load, the entry listing
// and the lookups by name that the readers make, on a generated file of
// node classes (two entries each, as in an NCC file) and on one list entry
// of many values (as in an RSM or DSC file).
//
// The node classes also come written in UTF-16 (shape 2), for what the
// conversion to UTF-8 adds to a load.
//
// Lookups come in the order of the listing, as the readers make them, and in
// a shuffled order, which finds no entry by its neighbour and goes to the
// hash index every time.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qsk/component_host.h"
#include "qsk/services/configuration.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"

namespace {

using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationManagerInterface;

constexpr int kNodeClasses = 0;
constexpr int kOneList = 1;
constexpr int kNodeClassesInUtf16 = 2;

std::string configurationText(std::int64_t values, int shape) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n";
  if (shape == kOneList) {
    text += "  <RSM><remote>\n";
    for (std::int64_t i = 0; i < values; ++i) {
      text += "    <services>svc" + std::to_string(i) + "_abcdef</services>\n";
    }
    text += "  </remote></RSM>\n";
  } else {
    text += "  <node_classes>\n";
    for (std::int64_t i = 0; i < values / 2; ++i) {
      const std::string tag = "nc" + std::to_string(i) + "_abcd";
      text += "    <" + tag + ">\n      <max_processes type=\"int\">8</max_processes>\n" +
              "      <description>  Node class " + std::to_string(i) + "  </description>\n    </" +
              tag + ">\n";
    }
    text += "  </node_classes>\n";
  }
  return text + "</configuration>\n";
}

// `text`, declared UTF-8, as UTF-16 little-endian with its byte-order mark.
std::string inUtf16(std::string text) {
  const std::string utf8 = "encoding=\"UTF-8\"";
  text.replace(text.find(utf8), utf8.size(), "encoding=\"UTF-16\"");
  const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
  std::string bytes = "\xFF\xFE";
  for (std::int32_t i = 0; i < units.length(); ++i) {
    bytes += static_cast<char>(units[i] & 0xFF);
    bytes += static_cast<char>(units[i] >> 8);
  }
  return bytes;
}

// The kernel with the standard services and one loaded configuration per
// (values, shape), made once per run.
class Loaded {
 public:
  Loaded(std::int64_t values, int shape) : values_(values), shape_(shape) {
    // A configuration name of its own: the manager hands out one object per name.
    name_ = "bench_" + std::to_string(values) + "_" + std::to_string(shape);
    path_ = std::string(QSK_BENCH_DIR) + "/configuration_" + name_ + ".xml";
    const std::string text = configurationText(values, shape);
    std::ofstream(path_, std::ios::binary) << (shape == kNodeClassesInUtf16 ? inUtf16(text) : text);
    QSKResult_22_9 granted;
    QSKIService service = host().getService("QSK.Framework.ConfigurationManager", "", granted);
    manager_ = narrow<QSKIConfigurationManagerInterface>(service);
    manager_->getConfiguration(icu::UnicodeString::fromUTF8(name_), configuration_);
    const QSKResult_22_9 loaded = load();
    if (!loaded.ok()) {
      std::fprintf(stderr, "configuration_bench: %s\n", loaded.toString(0, 1).c_str());
      std::exit(1);
    }
    configuration_->getNames(icu::UnicodeString(), names_);
  }

  QSKResult_22_9 load() {
    std::uint64_t generation = 0;
    return configuration_->loadFromFile(icu::UnicodeString::fromUTF8(path_),
                                        icu::UnicodeString::fromUTF8(name_), 0, 2, generation,
                                        5000);
  }
  QSKIConfigurationInterface& configuration() { return *configuration_; }
  const QSKSequence<icu::UnicodeString>& names() const { return names_; }

  static QSK::Kernel::ComponentHost& host() {
    static QSK::Kernel::ComponentHost* kernel = [] {
      auto* made = new QSK::Kernel::ComponentHost;  // lives to the end of the process
      QSK::Services::registerStandardServices(*made, {});
      return made;
    }();
    return *kernel;
  }
  static Loaded& of(const benchmark::State& state) {
    static std::vector<std::unique_ptr<Loaded>> made;
    for (const auto& loaded : made) {
      if (loaded->values_ == state.range(0) && loaded->shape_ == state.range(1)) return *loaded;
    }
    made.push_back(std::make_unique<Loaded>(state.range(0), static_cast<int>(state.range(1))));
    return *made.back();
  }

 private:
  const std::int64_t values_;
  const int shape_;
  std::string name_;
  std::string path_;
  QSKSmartPointer<QSKIConfigurationManagerInterface> manager_;
  QSKSmartPointer<QSKIConfigurationInterface> configuration_;
  QSKSequence<icu::UnicodeString> names_;
};

void BM_LoadFromFile(benchmark::State& state) {
  Loaded& loaded = Loaded::of(state);
  for (auto _ : state) benchmark::DoNotOptimize(loaded.load());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetNames(benchmark::State& state) {
  Loaded& loaded = Loaded::of(state);
  for (auto _ : state) {
    QSKSequence<icu::UnicodeString> names;
    loaded.configuration().getNames(icu::UnicodeString(), names);
    benchmark::DoNotOptimize(names.begin());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(loaded.names().length()));
}

// getEntryInfo and the value lookup of every entry, as the NCC reader makes
// them; range(2) shuffles the order.
void BM_LookUpEveryEntry(benchmark::State& state) {
  Loaded& loaded = Loaded::of(state);
  std::vector<const icu::UnicodeString*> order;
  for (const icu::UnicodeString& name : loaded.names()) order.push_back(&name);
  if (state.range(2) != 0) std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
  QSKIConfigurationInterface& configuration = loaded.configuration();
  for (auto _ : state) {
    for (const icu::UnicodeString* name : order) {
      std::int32_t type = 0;
      bool isList = false;
      configuration.getEntryInfo(*name, type, isList);
      icu::UnicodeString value;
      configuration.getString(*name, false, value);
      benchmark::DoNotOptimize(value.length());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

// The values of every entry as UnicodeStrings, as the RSM and DSC readers
// take them.
void BM_GetStringList(benchmark::State& state) {
  Loaded& loaded = Loaded::of(state);
  QSKIConfigurationInterface& configuration = loaded.configuration();
  for (auto _ : state) {
    for (const icu::UnicodeString& name : loaded.names()) {
      QSKSequence<icu::UnicodeString> values;
      configuration.getStringList(name, false, values);
      benchmark::DoNotOptimize(values.begin());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Files(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"values", "one_list"});
  for (std::int64_t values : {10000, 100000}) {
    for (int shape : {kNodeClasses, kOneList}) benchmark->Args({values, shape});
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadFromFile)->Apply(Files);
BENCHMARK(BM_LoadFromFile)
    ->ArgNames({"values", "shape"})
    ->Args({10000, kNodeClassesInUtf16})
    ->Args({100000, kNodeClassesInUtf16})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetNames)
    ->ArgNames({"values", "one_list"})
    ->Args({10000, kNodeClasses})
    ->Args({100000, kNodeClasses})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpEveryEntry)
    ->ArgNames({"values", "one_list", "shuffled"})
    ->Args({100000, kNodeClasses, 0})
    ->Args({100000, kNodeClasses, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetStringList)->Apply(Files);

}  // namespace
