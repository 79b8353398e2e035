// Runs DfwConfigReader objects in-process on the real framework services of
// the stand-in kernel: a ComponentHost with the standard services, a factory
// access over the host's provider, and seams to interpose on a service or to
// serve a fake in its place (for the failures a test must provoke).
//
// Single-threaded: one fixture per test, its objects used by the test's thread.
#pragma once

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "qsk/component_host.h"
#include "qsk/framework_interfaces.h"
#include "qsk/result.h"
#include "qsk/sequence.h"
#include "qsk/services/configuration.h"
#include "qsk/smart_pointer.h"
#include "tests/support/fake_object.h"

namespace QSK::Framework::Remoting {

// The tests' way to the reader's private steps and members. Each forwards
// unchanged.
struct DfwConfigReaderTestAccess {
  using ConfigurationLoad = DfwConfigReader::ConfigurationLoad;

  static QSKResult_22_9 initialize(DfwConfigReader& reader) { return reader.initialize(); }
  static QSKResult_22_9 make_result(std::uint32_t table_id, std::int32_t code, std::string text1,
                                    std::string text2, std::string text3, std::string text4) {
    return DfwConfigReader::make_result(table_id, code, std::move(text1), std::move(text2),
                                        std::move(text3), std::move(text4));
  }
  static QSKResult_22_9 error(const DfwConfigReader& reader, std::int32_t code,
                              std::string text1 = {}, std::string text2 = {},
                              std::string text3 = {}, std::string text4 = {}) {
    return reader.error(code, std::move(text1), std::move(text2), std::move(text3),
                        std::move(text4));
  }
  static QSKResult_22_9 read_config_file(DfwConfigReader& reader, icu::UnicodeString& file_name,
                                         QSKSmartPointer<QSKIConfigurationInterface>& configuration,
                                         QSKSequence<icu::UnicodeString>& names,
                                         std::string config_name, std::string environment_key,
                                         icu::UnicodeString default_file) {
    return reader.read_config_file(file_name, configuration, names, std::move(config_name),
                                   std::move(environment_key), std::move(default_file));
  }
  static QSKResult_22_9 set_remoting_file(DfwConfigReader& reader, icu::UnicodeString& file_name,
                                          const std::string& environment_key,
                                          const icu::UnicodeString& default_file) {
    return reader.set_remoting_file(file_name, environment_key, default_file);
  }
  static void release_configuration(DfwConfigReader& reader) { reader.release_configuration(); }
  static void init_node_class(DfwConfigReader& reader, NodeClassInfo& record,
                              std::int32_t max_processes, const std::string& name) {
    reader.init_node_class(record, max_processes, name);
  }
  static void print_node_class(DfwConfigReader& reader, const std::string& name,
                               const NodeClassInfo& record) {
    reader.print_node_class(name, record);
  }
  static void print_rsm(DfwConfigReader& reader) { reader.print_rsm(); }

  static bool initialized(const DfwConfigReader& reader) { return reader.initialized; }
  static std::uint32_t message_table_id(const DfwConfigReader& reader) {
    return reader.message_table_id;
  }
  static const std::string& config_name(const DfwConfigReader& reader) {
    return reader.config_name;
  }
  static const icu::UnicodeString& remoting_file(const DfwConfigReader& reader) {
    return reader.remoting_file;
  }
  static const std::string& remoting_file_text(const DfwConfigReader& reader) {
    return reader.remoting_file_text;
  }
  static bool holds_config_manager(const DfwConfigReader& reader) {
    return !reader.config_manager.isNull();
  }
  static const std::unique_ptr<RSMTree>& rsm_tree(DfwConfigReader& reader) {
    return reader.rsm_tree_;
  }
  static RSMServiceTable& rsm_service_table(DfwConfigReader& reader) {
    return reader.rsm_service_table_;
  }
};

}  // namespace QSK::Framework::Remoting

namespace QSK::Testing {

// The factory access that a component's factory would hand to its objects:
// services come from the host's provider; publisher and factory are empty.
// Lives in the fixture, so its reference count only counts (it is never
// disposed of).
class TestFactoryAccess final : public FakeObject<QSKIFactoryAccess> {
 public:
  explicit TestFactoryAccess(QSK::Kernel::ComponentHost& host) : host_(host) {}

  // A new reference on the host's provider.
  QSKSmartPointer<QSKIServiceProviderInterface> getServiceProvider() override;
  // Both empty.
  QSKSmartPointer<QSKIServicePublisherInterface> getServicePublisher() override;
  QSKSmartPointer<QSKIServiceFactoryInterface> getServiceFactory() override;

  void noteObjectCreated() override;
  void noteObjectDestroyed() override;

  // Objects counted as created and not yet destroyed.
  std::int32_t liveObjects() const { return created_.load() - destroyed_.load(); }
  std::int32_t createdObjects() const { return created_.load(); }

 private:
  QSK::Kernel::ComponentHost& host_;
  std::atomic<std::int32_t> created_{0};
  std::atomic<std::int32_t> destroyed_{0};
};

// Runs `check` in a child process of its own (a death test), for what lasts
// a whole process once it happened: the logger once obtained, the trace
// categories once evaluated. `check` returns the problems it found as text
// (empty: none), which the child's standard error shows.
void inFreshProcess(const std::function<std::string()>& check);

// The status of the failures that fakes and interposed services report.
inline constexpr std::int32_t kRefusedStatus = 9001;
// Such a failure: status kRefusedStatus, no message table, parameter `what`.
QSKResult_22_9 refusal(const std::string& what);

// What an interposed service saw and what it still refuses.
struct ServiceInterposer {
  // Requests made so far.
  int requests = 0;
  // Requests still to be refused; negative refuses every request.
  int refusalsLeft = 0;
};

// A host with the standard services (message tables from the source tree's
// data/messages), a factory access over it, and a framework environment that
// is cleared around each test. The keys the readers consult
// ("RemotingSMConfigFile", "RemotingDSConfigFile", "RemotingSDConfigFile",
// "RemotingNCConfigFile", "Resource") start as empty host entries, so that
// the process environment does not leak into a test; set them with
// setQSKEnvValue_22_9 / appendQSKEnv_22_9.
//
// The destructor checks that every reader object made here was destroyed
// and every reference on the access released.
class ReaderFixture : public ::testing::Test {
 protected:
  ReaderFixture();
  ~ReaderFixture() override;

  using ReaderHandle = QSKSmartPointer<QSK::Framework::Remoting::QSKIDfwConfigReaderInterface>;

  // A new reader object behind its reader interface; the handle holds the
  // object's only reference.
  ReaderHandle makeReader();
  // The object behind `reader`, for DfwConfigReaderTestAccess. REQUIRES: the
  // handle holds a reader made by makeReader.
  static QSK::Framework::Remoting::DfwConfigReader& object(const ReaderHandle& reader);

  // Serves `name` from now on through an interposer: every request is
  // counted; the next `refusals` requests (every request when negative) get
  // an empty handle and refusal(name); later ones get the service that was
  // registered before. REQUIRES: `name` is served right now.
  std::shared_ptr<ServiceInterposer> interpose(const std::string& name, int refusals);
  // Serves `name` from now on with `fake` (each request adds a reference).
  // REQUIRES: `fake` outlives every handle on it and every request made
  // while it is served.
  template <typename Fake>
  void serve(const std::string& name, Fake& fake) {
    QSKIServiceInterface* view = fake.primary();
    host_.registerService(name, [view](const std::string&, QSKResult_22_9& result) {
      result = QSKResult_22_9();
      QSKIService handle;
      handle.assignInterface(view);
      return handle;
    });
  }
  // A handle on the service `name` as the host serves it now. REQUIRES: it
  // is served.
  QSKIService realService(const std::string& name);
  // Back to the environment each test starts with (for table-driven tests).
  static void resetEnvironment();

  QSK::Kernel::ComponentHost& host() { return host_; }
  TestFactoryAccess& access() { return access_; }

 private:
  QSK::Kernel::ComponentHost host_;
  TestFactoryAccess access_{host_};
};

}  // namespace QSK::Testing
