// The factory of the service "QSK.Framework.Remoting.DfwConfigReader".
#pragma once

#include <string>

#include "qsk/factory.h"
#include "qsk/smart_pointer.h"

namespace QSK::Framework::Remoting::generated {

// The service's type-code text in the kernel's type-code text format: the
// service identifier, the body naming the service and repeating the
// identifier, and a closing ";".
inline constexpr const char* kDfwConfigReaderTypeCodeText =
    "c733a53d00bb7de43e339ac4eb7f2625"
    "4c0000000e2600000051534b2e4672616d65776f726b2e52656d6f74696e672e446677436f6e666967"
    "526561646572c733a53d00bb7de43e339ac4eb7f262516000000090000000400000000;";

// Creates a new DfwConfigReader for every request. Construction publishes the
// factory with the kernel's publisher, which then holds its only reference;
// the factory is destroyed when the publisher lets go of it.
class DfwConfigReaderFactory : public QSKFactory_22_9 {
 public:
  explicit DfwConfigReaderFactory(QSKSmartPointer<QSKIServicePublisherInterface>& publisher);

  // "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReaderFactory".
  std::string getImplementationName() override;
  // A new DfwConfigReader on `access`, as its primary view, holding one
  // reference (the caller's); null when memory cannot be obtained.
  QSKIServiceInterface* create(QSKIFactoryAccess* access) override;
  // "22" for "MajorVersion", "9" for "MinorVersion", else the empty text.
  std::string getFactoryAttribute(const std::string& key) override;

 protected:
  ~DfwConfigReaderFactory() override = default;
};

}  // namespace QSK::Framework::Remoting::generated
