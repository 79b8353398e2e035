/*
 * Builds readers for the kernel on request and describes the service to the factory base, taking
 * the version texts from component_info so that they match what the component reports.
 */
#include "framework/remoting/dfw/generated/dfwconfigreader_factory.h"

#include <new>

#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/generated/component_info.h"

namespace QSK::Framework::Remoting::generated {

DfwConfigReaderFactory::DfwConfigReaderFactory(
    QSKSmartPointer<QSKIServicePublisherInterface>& publisher)
    : QSKFactory_22_9(publisher, kDfwConfigReaderServiceName, false, component_info("MajorVersion"),
                      component_info("MinorVersion"), kDfwConfigReaderTypeCodeText) {}

std::string DfwConfigReaderFactory::getImplementationName() {
  return "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReaderFactory";
}

QSKIServiceInterface* DfwConfigReaderFactory::create(QSKIFactoryAccess* access) {
  DfwConfigReader* reader = new (std::nothrow) DfwConfigReader(access);
  if (reader == nullptr) return nullptr;
  // The cast fixes which of the reader's interface views the caller receives.
  return static_cast<QSKIDfwConfigReaderServiceAccess*>(reader);
}

std::string DfwConfigReaderFactory::getFactoryAttribute(const std::string& key) {
  // Other keys give an empty text even where component_info has a value, as for "BuildDate".
  if (key == "MajorVersion" || key == "MinorVersion") return component_info(key);
  return {};
}

}  // namespace QSK::Framework::Remoting::generated
