#include "framework/remoting/dfw/generated/dfwconfigreader_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"

// The factory itself is published and asked for objects and attributes by
// the load tests, through the real module and the kernel.
namespace QSK::Framework::Remoting::generated {
namespace {

TEST(DfwConfigReaderFactoryTest, TypeCodeTextDescribesTheService) {
  EXPECT_EQ(std::strlen(kDfwConfigReaderTypeCodeText), 185u);
  QSK::Kernel::ServiceTypeCode code;
  std::string reason;
  ASSERT_TRUE(QSK::Kernel::decodeServiceTypeCode(kDfwConfigReaderTypeCodeText, code, reason))
      << reason;
  EXPECT_EQ(code.name, kDfwConfigReaderServiceName);
  EXPECT_EQ(toHex(code.id), "c733a53d00bb7de43e339ac4eb7f2625");
  EXPECT_EQ(code.majorVersion, 22u);
  EXPECT_EQ(code.minorVersion, 9u);
  EXPECT_EQ(code.operationCount, 4u) << "the four reads";
}

}  // namespace
}  // namespace QSK::Framework::Remoting::generated
