// Appends to an unshared QSKSequence against std::vector::push_back, the
// cost of one narrowing (assignInterface and release) of a plain object, and
// the text conversions and split that every read makes per name and value.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <atomic>
#include <string>
#include <vector>

#include "qsk/framework_interfaces.h"
#include "qsk/sequence.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"

namespace {

constexpr int kAppends = 1000000;

void BM_SequenceAppendInt(benchmark::State& state) {
  for (auto _ : state) {
    QSKSequence<int> sequence;
    for (int i = 0; i < kAppends; ++i) sequence.append(i);
    benchmark::DoNotOptimize(sequence.begin());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SequenceAppendInt)->Unit(benchmark::kMillisecond);

void BM_VectorPushBackInt(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> vector;
    for (int i = 0; i < kAppends; ++i) vector.push_back(i);
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_VectorPushBackInt)->Unit(benchmark::kMillisecond);

// Long enough to live outside the small-string buffer.
const std::string kText = "QSK.Framework.Remoting.DfwConfigReader";

void BM_SequenceAppendString(benchmark::State& state) {
  for (auto _ : state) {
    QSKSequence<std::string> sequence;
    for (int i = 0; i < kAppends; ++i) sequence.append(kText);
    benchmark::DoNotOptimize(sequence.begin());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SequenceAppendString)->Unit(benchmark::kMillisecond);

void BM_VectorPushBackString(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> vector;
    for (int i = 0; i < kAppends; ++i) vector.push_back(kText);
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_VectorPushBackString)->Unit(benchmark::kMillisecond);

const QSK::StringUtility::BaseStringUtility& text() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// An entry name as the NCC reader sees it (beyond a UnicodeString's own
// buffer), and one with a character outside ASCII, which takes ICU's path.
const std::string kAsciiName = "node_classes.nc12345_abcd.max_processes";
const std::string kWideName =
    "node_classes.nc12345_\xC3\xA9"
    "bcd.max_processes";

void BM_StringFromUString(benchmark::State& state) {
  const icu::UnicodeString name =
      icu::UnicodeString::fromUTF8(state.range(0) ? kWideName : kAsciiName);
  for (auto _ : state) benchmark::DoNotOptimize(text().stringFromUString(name, true));
}
BENCHMARK(BM_StringFromUString)->ArgName("non_ascii")->Arg(0)->Arg(1);

// Into one buffer, as the configuration object converts the name of each lookup.
void BM_Utf8FromUStringReused(benchmark::State& state) {
  const icu::UnicodeString name = icu::UnicodeString::fromUTF8(kAsciiName);
  std::string buffer;
  for (auto _ : state) {
    text().utf8FromUString(name, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_Utf8FromUStringReused);

// ICU's own converter, for comparison.
void BM_IcuToUtf8(benchmark::State& state) {
  const icu::UnicodeString name = icu::UnicodeString::fromUTF8(kAsciiName);
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(name.toUTF8String(out));
  }
}
BENCHMARK(BM_IcuToUtf8);

void BM_UstringFromString(benchmark::State& state) {
  const std::string& name = state.range(0) ? kWideName : kAsciiName;
  for (auto _ : state) benchmark::DoNotOptimize(text().ustringFromString(name));
}
BENCHMARK(BM_UstringFromString)->ArgName("non_ascii")->Arg(0)->Arg(1);

void BM_IcuFromUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(icu::UnicodeString::fromUTF8(kAsciiName));
}
BENCHMARK(BM_IcuFromUtf8);

// An RSM entry name cut into its components.
void BM_SplitEntryName(benchmark::State& state) {
  const std::string name = "RSM.remote.families.core.services";
  for (auto _ : state) benchmark::DoNotOptimize(text().split(name, ".", -1, false));
}
BENCHMARK(BM_SplitEntryName);

// An object that answers the provider interface and counts references.
class Plain final : public QSKIServiceProviderInterface {
 public:
  void addReference() override { references_.fetch_add(1, std::memory_order_relaxed); }
  void releaseReference(QSKIDisposable** dispose) override {
    references_.fetch_sub(1, std::memory_order_relaxed);
    *dispose = nullptr;
  }
  std::int32_t getInterface(const QSKUUID& id, void** out) override {
    if (id != QSKIServiceProviderInterface::kInterfaceId) return 1;
    *out = static_cast<QSKIServiceProviderInterface*>(this);
    return 0;
  }
  std::string getImplementationName() override { return "bench:Plain"; }
  std::int64_t getInstanceID() override { return 1; }
  QSKIService getServiceInstance(const std::string&, const std::string&, QSKResult_22_9&) override {
    return QSKIService();
  }

 private:
  std::atomic<std::int32_t> references_{1};
};

void BM_NarrowAndRelease(benchmark::State& state) {
  Plain object;
  QSKSmartPointer<QSKIServiceProviderInterface> pointer;
  for (auto _ : state) {
    pointer.assignInterface(&object, true);
    benchmark::DoNotOptimize(pointer.get());
    pointer.release();
  }
}
BENCHMARK(BM_NarrowAndRelease);

}  // namespace
