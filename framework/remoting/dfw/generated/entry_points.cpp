// The component's exports; exports.map keeps every other symbol local.
#include <new>

#include "framework/remoting/dfw/generated/component_info.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_factory.h"
#include "qsk/component_entry_points.h"

QSK_COMPONENT_EXPORT std::int32_t QSK_Comp_Init(
    QSKSmartPointer<QSKIServicePublisherInterface>& publisher) {
  // The publisher takes the factory over; without memory there is simply no
  // factory, which the kernel notices when the service is requested.
  new (std::nothrow) QSK::Framework::Remoting::generated::DfwConfigReaderFactory(publisher);
  return 0;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the entry point's signature
QSK_COMPONENT_EXPORT std::string QSK_Comp_Info(std::string key) {
  return QSK::Framework::Remoting::generated::component_info(key);
}

// The component enters no service version.
QSK_COMPONENT_EXPORT void QSK_Get_ServiceVersionTable(QSKSequence<std::string>& table) {
  table.reset();
}
