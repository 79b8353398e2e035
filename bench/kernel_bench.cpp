// Appends to an unshared QSKSequence against std::vector::push_back, and the
// cost of one narrowing (assignInterface and release) of a plain object.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "qsk/framework_interfaces.h"
#include "qsk/sequence.h"
#include "qsk/smart_pointer.h"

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
