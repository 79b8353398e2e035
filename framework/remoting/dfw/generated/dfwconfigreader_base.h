// The service object's glue, written by hand in the shape the framework's
// interface generator gives it (see README.md here): service access,
// interface table, type provider and service information. DfwConfigReader
// derives from DfwConfigReaderBase and adds only its members and the four
// reads.
#pragma once

#include <cstdint>
#include <string>

#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/framework_interfaces.h"
#include "qsk/service_access.h"
#include "qsk/service_info.h"

namespace QSK::Framework::Remoting::generated {

// The object's primary view.
class QSKIDfwConfigReaderServiceAccess : public QSKIServiceAccess {
 public:
  static constexpr QSKUUID kInterfaceId{{0xF3, 0x36, 0x6E, 0x96, 0x37, 0x30, 0xDF, 0x1D, 0xD8, 0xCB,
                                         0x60, 0x41, 0xE5, 0xD8, 0xFF, 0xA7}};
  static constexpr const char* kInterfaceName =
      "QSK.Framework.Remoting.QSKIDfwConfigReaderServiceAccess";

 protected:
  ~QSKIDfwConfigReaderServiceAccess() = default;
};

// Service access: every operation forwards to QSKServiceAccess_22_9; the
// requests with attributes name the component's service version table.
class DfwConfigReaderCommon : public QSKIDfwConfigReaderServiceAccess,
                              public QSKServiceAccess_22_9 {
 public:
  // Hands `access` and true to QSKServiceAccess_22_9.
  explicit DfwConfigReaderCommon(QSKIFactoryAccess* access);

  void addReference() override;
  void releaseReference(QSKIDisposable** dispose) override;
  std::int64_t getInstanceID() override;

  QSKIService getService(const std::string& name, QSKResult_22_9& result) override;
  // `attributes` + ",serviceTable=QSK_Framework_Remoting_DfwConfigReader_22_9_ServiceTable",
  // or "#=QSK_Framework_Remoting_DfwConfigReader_22_9_ServiceTable" when empty.
  QSKIService getService(const std::string& name, const std::string& attributes,
                         QSKResult_22_9& result) override;
  QSKIService getService(const std::string& name, const std::string& attributes) override;
  QSKIService getQSKIService() override;
  QSKSmartPointer<QSKIServiceProviderInterface> getQSKIServiceProvider() override;
  QSKSmartPointer<QSKIServicePublisherInterface> getQSKIServicePublisher() override;
  QSKSmartPointer<QSKIServiceFactoryInterface> getQSKIServiceFactory() override;
  std::int64_t getServiceRequestCount() override;
  QSKIServiceAccess* getServiceAccessObject() override;
  void addNewProvider(QSKSmartPointer<QSKIServiceProviderInterface> provider) override;
  std::int32_t compareReferenceCount(std::int32_t count) override;
  QSKResult_22_9 trackObject() override;

  // The attributes text passed on by the requests with attributes.
  static std::string withServiceTable(const std::string& attributes);
};

class DfwConfigReaderBase : public DfwConfigReaderCommon,
                            public QSK::Framework::Scripting::QSKITypeProviderInterface,
                            public QSKIDfwConfigReaderInterface,
                            public QSK::Framework::QSKIServiceInfoInterface,
                            public QSKIDfwConfigFindingsInterface {
 public:
  // Sets the service-access pointer to the object's primary view.
  explicit DfwConfigReaderBase(QSKIFactoryAccess* access);

  void addReference() override;
  void releaseReference(QSKIDisposable** dispose) override;
  // Answers the five interfaces of the object without touching the reference
  // count; any other identifier goes to QSKServiceAccess_22_9.
  std::int32_t getInterface(const QSKUUID& id, void** out) override;
  // "QSK.Framework.Remoting.DfwConfigReader:DfwConfigReader".
  std::string getImplementationName() override;
  std::int64_t getInstanceID() override;

  // Seven type codes: the reader interface, the type provider, QSKIService
  // and the four records.
  void getTypeCodes(QSKSequence<QSKTypeCode_22_9>& typeCodes) override;

  QSKResult_22_9 getInfo(const std::string& key, std::string& value) override;
  QSKResult_22_9 getMajorVersion(std::string& value) override;
  QSKResult_22_9 getMinorVersion(std::string& value) override;
  QSKResult_22_9 getBuildNumber(std::string& value) override;
  QSKResult_22_9 getKernelMajorVersion(std::string& value) override;
  QSKResult_22_9 getKernelMinorVersion(std::string& value) override;
  QSKResult_22_9 getBuildDate(std::string& value) override;
  QSKResult_22_9 getBuildTime(std::string& value) override;
  QSKResult_22_9 getPlatform(std::string& value) override;
  QSKResult_22_9 getName(std::string& value) override;

 protected:
  // The view through which the reader requests other services.
  QSKIServiceAccess* serviceAccess() { return serviceAccessPointer_; }
};

}  // namespace QSK::Framework::Remoting::generated
