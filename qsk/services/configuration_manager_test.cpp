// The configuration manager's registry.
#include <string>
#include <thread>
#include <vector>

#include "configuration_object.h"
#include "qsk/services/configuration.h"
#include "testing/services_fixture.h"

namespace QSK::Services::detail {
namespace {

using QSK::Framework::QSKIConfigurationInterface;
using QSK::Framework::QSKIConfigurationManagerInterface;

// Gives each test the manager service and short ways to get, load and measure configurations. The
// number of entries stands in for the content: the tests load documents with one or two leaves and
// tell them apart by it.
class ConfigurationManagerTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    manager_ = service<QSKIConfigurationManagerInterface>("QSK.Framework.ConfigurationManager");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use manager_
    // without checking it.
    ASSERT_NE(manager_.get(), nullptr);
  }

  QSKSmartPointer<QSKIConfigurationInterface> get(const std::string& name) {
    QSKSmartPointer<QSKIConfigurationInterface> configuration;
    EXPECT_TRUE(manager_->getConfiguration(u(name), configuration).ok()) << name;
    return configuration;
  }

  // Loads `text`, written to `file`, into `configuration` under `name`.
  QSKResult_22_9 load(QSKIConfigurationInterface& configuration, const std::string& file,
                      const std::string& text, const std::string& name) {
    // The load needs a variable for the generation, but these tests don't look at it. Flags 0 and
    // syntax 2 (XML) are the only values loadFromFile accepts, and 0 expected entries means that
    // nothing is reserved.
    std::uint64_t generation = 0;
    return configuration.loadFromFile(u(dir_.write(file, text)), u(name), 0, 2, generation, 0);
  }

  std::size_t entryCount(QSKIConfigurationInterface& configuration) {
    QSKSequence<icu::UnicodeString> names;
    // An empty prefix matches every name. getNames appends to the sequence it is given, so each
    // count starts with a new one.
    configuration.getNames(icu::UnicodeString(), names);
    return names.length();
  }

  QSKSmartPointer<QSKIConfigurationManagerInterface> manager_;
};

TEST_F(ConfigurationManagerTest, RegistersOneConfigurationPerName) {
  auto first = get("RSM");
  EXPECT_EQ(entryCount(*first), 0u) << "a new configuration is empty";
  ASSERT_TRUE(load(*first, "RSM.xml", "<c><a>1</a></c>", "RSM").ok());
  EXPECT_EQ(entryCount(*get("RSM")), 1u) << "a later holder gets what was loaded under the name";
  EXPECT_EQ(entryCount(*get("DSC")), 0u);
}

// Two holders that load under one name at the same time each keep what they
// loaded themselves; the registry has the content loaded last.
TEST_F(ConfigurationManagerTest, HoldersOfOneNameKeepTheirOwnLoads) {
  // Both holders are obtained before either load, so both start out empty. Each load replaces the
  // loader's own content and the registry's, which leaves the holders with 1 and 2 entries and a
  // later holder with 2.
  auto first = get("RSM");
  auto second = get("RSM");
  ASSERT_TRUE(load(*first, "one.xml", "<c><a>1</a></c>", "RSM").ok());
  ASSERT_TRUE(load(*second, "two.xml", "<c><a>1</a><b>2</b></c>", "RSM").ok());
  EXPECT_EQ(entryCount(*first), 1u);
  EXPECT_EQ(entryCount(*second), 2u);
  EXPECT_EQ(entryCount(*get("RSM")), 2u);
}

TEST_F(ConfigurationManagerTest, DroppedConfigurationsStayWithTheirHolders) {
  auto held = get("RSM");
  ASSERT_TRUE(load(*held, "RSM.xml", "<c><a>1</a></c>", "RSM").ok());
  EXPECT_TRUE(manager_->dropConfiguration(u("RSM")).ok());
  EXPECT_EQ(entryCount(*held), 1u) << "the holder keeps the loaded object";

  auto fresh = get("RSM");
  // `held` is still alive here, so its address cannot have been reused and different pointers do
  // mean different objects.
  EXPECT_NE(fresh.get(), held.get());
  EXPECT_EQ(entryCount(*fresh), 0u);

  const QSKResult_22_9 unknown = manager_->dropConfiguration(u("NCC"));
  EXPECT_EQ(unknown.status(), kNotRegistered);
  EXPECT_EQ(unknown.toString(0, 0), "no configuration \"NCC\" is registered");
}

TEST_F(ConfigurationManagerTest, ServiceRequestsShareOneManager) {
  // A second request for the service must reach the same registry: what is loaded through manager_
  // has to be visible through `second`.
  auto second = service<QSKIConfigurationManagerInterface>("QSK.Framework.ConfigurationManager");
  auto first = get("SDC");
  ASSERT_TRUE(load(*first, "SDC.xml", "<c><a>1</a></c>", "SDC").ok());
  QSKSmartPointer<QSKIConfigurationInterface> through;
  ASSERT_TRUE(second->getConfiguration(u("SDC"), through).ok());
  EXPECT_EQ(entryCount(*through), 1u);
}

TEST_F(ConfigurationManagerTest, RegistryIsSafeAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      // Eight threads share two names, C0 and C1, so four of them compete for each one.
      const icu::UnicodeString name = u("C" + std::to_string(t % 2));
      for (int i = 0; i < 500; ++i) {
        QSKSmartPointer<QSKIConfigurationInterface> configuration;
        manager_->getConfiguration(name, configuration);
        EXPECT_NE(configuration.get(), nullptr);
        // The result is not checked, because another thread may have dropped the name first. The
        // configuration obtained above must be non-null regardless.
        manager_->dropConfiguration(name);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace QSK::Services::detail
