// A kernel host with the standard services registered, for the services'
// tests: every service is reached the way a component reaches it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qsk/component_host.h"
#include "qsk/environment.h"
#include "qsk/services/standard_services.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"
#include "tests/support/test_support.h"

namespace QSK::Services::detail {

class ServicesTest : public ::testing::Test {
 protected:
  // Derived fixtures may change options_ in their constructor.
  void SetUp() override {
    clearQSKEnv_22_9();
    registerStandardServices(host_, options_);
  }
  void TearDown() override { clearQSKEnv_22_9(); }

  // The service `name` narrowed to I (raises when it does not answer I).
  template <typename I>
  QSKSmartPointer<I> service(const std::string& name) {
    QSKResult_22_9 granted;
    const QSKIService handle = host_.getService(name, "", granted);
    EXPECT_TRUE(granted.ok()) << name << ": " << granted.toString(0, 1);
    return narrow<I>(handle);
  }

  static icu::UnicodeString u(const std::string& text) {
    return QSK::StringUtility::baseStringUtilityInstance_22_9().ustringFromString(text);
  }
  static std::string utf8(const icu::UnicodeString& text) { return QSK::StringUtility::utf8(text); }

  QSK::Testing::TempDir dir_;
  StandardServiceOptions options_;
  QSK::Kernel::ComponentHost host_;
};

}  // namespace QSK::Services::detail
