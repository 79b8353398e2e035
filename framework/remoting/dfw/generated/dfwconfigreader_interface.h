// QSKIDfwConfigReaderInterface, the interface of the service
// "QSK.Framework.Remoting.DfwConfigReader".
#pragma once

#include <unicode/unistr.h>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"
#include "qsk/result.h"
#include "qsk/sequence.h"
#include "qsk/service_interface.h"

namespace QSK::Framework::Remoting {

inline constexpr const char* kDfwConfigReaderServiceName = "QSK.Framework.Remoting.DfwConfigReader";

// Each read locates its file (the caller's `fileName`, else the framework
// environment entry of the reader, else its default; relative names are also
// searched in the "Resource" directories), loads it, and appends its records
// to `records`, which is never cleared. On success `fileName` holds the
// absolute path of the file read. The calls on one reader object must be
// serialised by the caller.
class QSKIDfwConfigReaderInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0x5E, 0x30, 0xA8, 0x34, 0x87, 0x81, 0x39, 0xB8, 0x5B, 0xA9,
                                         0xF4, 0x4A, 0xC1, 0xBD, 0x1B, 0x93}};
  static constexpr const char* kInterfaceName = "QSK.Framework.Remoting.QSKIDfwConfigReader";

  // Services by execution type, family and node class ("RemotingSMConfigFile").
  virtual QSKResult_22_9 read_rsm(icu::UnicodeString& fileName,
                                  QSKSequence<RSMService>& records) = 0;
  // SD-server addresses ("RemotingDSConfigFile").
  virtual QSKResult_22_9 read_dsc(icu::UnicodeString& fileName,
                                  QSKSequence<SDAddrInfo>& records) = 0;
  // RK-server path variables ("RemotingSDConfigFile", default "SDC.xml").
  virtual QSKResult_22_9 read_sdc(icu::UnicodeString& fileName,
                                  QSKSequence<RKPathInfo>& records) = 0;
  // Node classes behind the three built-in ones ("RemotingNCConfigFile").
  virtual QSKResult_22_9 read_ncc(icu::UnicodeString& fileName,
                                  QSKSequence<NodeClassInfo>& records) = 0;

 protected:
  ~QSKIDfwConfigReaderInterface() = default;
};

}  // namespace QSK::Framework::Remoting
