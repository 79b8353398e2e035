// Interfaces every generated service object answers beside its own: the type
// provider and the service information.
#pragma once

#include <string>

#include "qsk/result.h"
#include "qsk/sequence.h"
#include "qsk/service_interface.h"
#include "qsk/type_code.h"

namespace QSK::Framework::Scripting {

class QSKITypeProviderInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x17, 0x32, 0x91, 0xD9, 0x7A, 0xEE, 0x3B, 0x48, 0xE8, 0xFA,
                                         0x7D, 0x4D, 0xDC, 0x4B, 0x65, 0x9D}};
  static constexpr const char* kInterfaceName = "QSK.Framework.Scripting.QSKITypeProvider";

  // Replaces the content of `typeCodes` with the type codes of the types the
  // service's interface uses, each element holding one reference.
  virtual void getTypeCodes(QSKSequence<QSKTypeCode_22_9>& typeCodes) = 0;

 protected:
  ~QSKITypeProviderInterface() = default;
};

}  // namespace QSK::Framework::Scripting

namespace QSK::Framework {

// Version and build information of the component that provides a service.
// Every operation succeeds; an unknown key gives the empty text.
class QSKIServiceInfoInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x9E, 0x3F, 0xC1, 0xE7, 0x5B, 0x53, 0x89, 0xAE, 0x04, 0x2A,
                                         0x48, 0x70, 0xA8, 0xDB, 0xC4, 0x8B}};
  static constexpr const char* kInterfaceName = "QSK.Framework.QSKIServiceInfo";

  virtual QSKResult_22_9 getInfo(const std::string& key, std::string& value) = 0;
  virtual QSKResult_22_9 getMajorVersion(std::string& value) = 0;
  virtual QSKResult_22_9 getMinorVersion(std::string& value) = 0;
  virtual QSKResult_22_9 getBuildNumber(std::string& value) = 0;
  virtual QSKResult_22_9 getKernelMajorVersion(std::string& value) = 0;
  virtual QSKResult_22_9 getKernelMinorVersion(std::string& value) = 0;
  virtual QSKResult_22_9 getBuildDate(std::string& value) = 0;
  virtual QSKResult_22_9 getBuildTime(std::string& value) = 0;
  virtual QSKResult_22_9 getPlatform(std::string& value) = 0;
  virtual QSKResult_22_9 getName(std::string& value) = 0;

 protected:
  ~QSKIServiceInfoInterface() = default;
};

}  // namespace QSK::Framework
