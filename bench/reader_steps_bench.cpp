// Steps of the readers on their own, without a file or a framework: placing
// RSM entries in the group tree and the service table, collecting NCC node
// classes (the table's own index against the standard map), and parsing DSC
// values and handling their numeric addresses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/remoting/dfw/config/address_resolution.h"
#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"
#include "framework/remoting/dfw/config/dsc_value.h"
#include "framework/remoting/dfw/config/node_class_table.h"
#include "framework/remoting/dfw/config/rsm_group.h"

namespace {

using namespace QSK::Framework::Remoting;

constexpr std::int64_t kValuesPerEntry = 100;

// Entry names spread over the three placements of a services entry.
std::vector<std::string> entryNames(std::int64_t entries) {
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0:
        names.push_back("RSM.remote.services");
        break;
      case 1:
        names.push_back("RSM.local.families.fam" + n + ".services");
        break;
      default:
        names.push_back("RSM.client.node_classes.nc" + n + ".services");
        break;
    }
  }
  return names;
}

std::string serviceName(std::int64_t i) { return "svc" + std::to_string(i) + "_abcdef"; }

// A fresh tree and table per iteration, filled value by value (range(1) 0),
// or with each entry placed once for its list (1), as read_rsm does.
// Building includes releasing the tree and merging the table.
void BM_RsmTreeInsert(benchmark::State& state) {
  const std::int64_t values = state.range(0);
  const std::vector<std::string> names = entryNames(values / kValuesPerEntry);
  for (auto _ : state) {
    RSMTree tree;
    RSMServiceTable table;
    {
      RSMServiceTable::Update update(table);
      std::int64_t next = 0;
      for (const std::string& name : names) {
        if (state.range(1) == 0) {
          for (std::int64_t i = 0; i < kValuesPerEntry; ++i) {
            tree.add_entry_value(name, serviceName(next++), update);
          }
        } else {
          RSMEntry& entry = tree.place_entry(name);
          for (std::int64_t i = 0; i < kValuesPerEntry; ++i) {
            tree.add_value(entry, serviceName(next++), update);
          }
        }
      }
    }
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK(BM_RsmTreeInsert)
    ->ArgNames({"values", "placed_once"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The service table alone: new names (range(1) 0), as in the first read of a
// reader object, or names already there (1), as in a repeated read.
void BM_RsmServiceTable(benchmark::State& state) {
  const std::int64_t values = state.range(0);
  std::vector<std::string> services;
  for (std::int64_t i = 0; i < values; ++i) services.push_back(serviceName(i));
  const auto fill = [&services](RSMServiceTable& table) {
    RSMServiceTable::Update update(table);
    const std::uint32_t placement = update.placement("remote", "fam1", "");
    for (const std::string& service : services) update.set(service, placement);
  };
  RSMServiceTable kept;
  fill(kept);
  for (auto _ : state) {
    RSMServiceTable fresh;
    RSMServiceTable& table = state.range(1) == 0 ? fresh : kept;
    fill(table);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK(BM_RsmServiceTable)
    ->ArgNames({"values", "known"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// Node classes collected as read_ncc collects them: each name added in file
// order, then each found again in a shuffled order (attributes that come back
// after other node classes). range(1) 0: NodeClassTable; 1: what it would
// be with the standard library, records in a deque and an unordered_map from
// their names (views of the records' own strings) to record numbers.
void BM_NodeClassIndex(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("nc" + std::to_string(i) + "_abcd");
  std::vector<std::uint32_t> shuffled(count);
  for (std::uint32_t i = 0; i < count; ++i) shuffled[i] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
  struct Record {
    std::string name;
    std::int32_t max_processes = 8;
  };
  for (auto _ : state) {
    std::int64_t sum = 0;
    if (state.range(1) == 0) {
      NodeClassTable table(8);
      for (const std::string& name : names) sum += table.find_or_add(name).max_processes;
      for (const std::uint32_t i : shuffled) sum += table.find_or_add(names[i]).max_processes;
    } else {
      std::deque<Record> records;
      std::unordered_map<std::string_view, std::uint32_t> index;
      const auto find_or_add = [&](const std::string& name) -> Record& {
        const auto found = index.find(name);
        if (found != index.end()) return records[found->second];
        Record& added = records.emplace_back(Record{name});
        index.emplace(added.name, static_cast<std::uint32_t>(records.size() - 1));
        return added;
      };
      for (const std::string& name : names) sum += find_or_add(name).max_processes;
      for (const std::uint32_t i : shuffled) sum += find_or_add(names[i]).max_processes;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * count));
}
BENCHMARK(BM_NodeClassIndex)
    ->ArgNames({"node_classes", "standard"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// One trimmed DSC value into its record: IPv4 hosts, IPv6 hosts, or a value
// refused for its second comma.
void BM_ParseSdValue(benchmark::State& state) {
  static const char* const kValues[] = {"192.0.2.17!7001,203.0.113.5!7002",
                                        "2001:db8::17!7001,2001:db8::5!7002",
                                        "192.0.2.17!7001,203.0.113.5!7002,extra"};
  const std::string_view value = kValues[state.range(0)];
  const std::int32_t expected = state.range(0) == 2 ? kDscNotTwoAddresses : 0;
  for (auto _ : state) {
    SDAddrInfo record;
    if (parse_sd_value(value, record) != expected) {
      state.SkipWithError("unexpected result");
      break;
    }
    benchmark::DoNotOptimize(record.secondPort);
  }
}
BENCHMARK(BM_ParseSdValue)->ArgName("ipv4_ipv6_refused")->DenseRange(0, 2);

// One DSC record: two numeric addresses, kept as written (IPv4), swapped to
// the other version's loop-back address (loop-back), or IPv6.
void BM_ResolveNumericAddresses(benchmark::State& state) {
  static const struct {
    const char* first;
    const char* second;
    std::int32_t version;
  } kinds[] = {
      {"192.0.2.17", "203.0.113.5", 1}, {"127.0.0.1", "::1", 1}, {"2001:db8::1", "::1", 2}};
  const auto& kind = kinds[state.range(0)];
  for (auto _ : state) {
    SDAddrInfo record;
    record.firstHost = kind.first;
    record.secondHost = kind.second;
    record.firstPort = 7001;
    record.secondPort = 7002;
    if (!resolve_sd_addresses(record, kind.version)) {
      state.SkipWithError("not resolved");
      break;
    }
    benchmark::DoNotOptimize(record.ipVersion);
  }
}
BENCHMARK(BM_ResolveNumericAddresses)->ArgName("ipv4_loopback_ipv6")->DenseRange(0, 2);

}  // namespace
