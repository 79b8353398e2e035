/*
 * Ties command words to the read methods of the reader interface through one constant table. A
 * caller takes a row from findOperation or operations and calls its read pointer with that same
 * row; the invokeRead instance behind it converts the file name, runs the method and packs the
 * results into a ReadOutcome that points back to the row.
 */
#include "tools/dfwconfig/operations.h"

#include <unicode/unistr.h>

#include "qsk/string_utility.h"

namespace QSK::Tools::DfwConfig {
namespace {

using Framework::Remoting::NodeClassInfo;
using Framework::Remoting::QSKIDfwConfigReaderInterface;
using Framework::Remoting::RKPathInfo;
using Framework::Remoting::RSMService;
using Framework::Remoting::SDAddrInfo;

template <typename Record>
using ReadMember = QSKResult_22_9 (QSKIDfwConfigReaderInterface::*)(icu::UnicodeString&,
                                                                    QSKSequence<Record>&);

template <typename Record, ReadMember<Record> kRead>
ReadOutcome invokeRead(const Operation& self, QSKIDfwConfigReaderInterface& reader,
                       const std::string& file) {
  const auto& text = QSK::StringUtility::baseStringUtilityInstance_22_9();
  icu::UnicodeString fileName = text.ustringFromString(file);
  QSKSequence<Record> records;
  // Has to come before the name is converted back: fileName is passed by non-const reference, and
  // the read may change it.
  QSKResult_22_9 result = (reader.*kRead)(fileName, records);
  // Filled by position, so the order must follow the members of ReadOutcome; ran and source keep
  // their defaults.
  return ReadOutcome{&self,
                     text.stringFromUString(fileName, true),
                     std::move(result),
                     std::move(records),
                     {},
                     {},
                     {},
                     {}};
}

// operationForFileName matches on the first three letters of the file name and uppercases only its
// argument, so they must be upper case here and differ between rows.
constexpr Operation kOperations[] = {
    {"rsm", "read_rsm", "RSM.xml", "RemotingSMConfigFile", "",
     &invokeRead<RSMService, &QSKIDfwConfigReaderInterface::read_rsm>},
    {"dsc", "read_dsc", "DSC.xml", "RemotingDSConfigFile", "",
     &invokeRead<SDAddrInfo, &QSKIDfwConfigReaderInterface::read_dsc>},
    {"sdc", "read_sdc", "SDC.xml", "RemotingSDConfigFile", "SDC.xml",
     &invokeRead<RKPathInfo, &QSKIDfwConfigReaderInterface::read_sdc>},
    {"ncc", "read_ncc", "NCC.xml", "RemotingNCConfigFile", "",
     &invokeRead<NodeClassInfo, &QSKIDfwConfigReaderInterface::read_ncc>},
};

}  // namespace

std::size_t ReadOutcome::recordCount() const {
  return std::visit([](const auto& sequence) { return sequence.length(); }, records);
}

std::span<const Operation> operations() { return kOperations; }

const Operation* findOperation(std::string_view command) {
  for (const Operation& operation : kOperations) {
    if (command == operation.command) return &operation;
  }
  return nullptr;
}

}  // namespace QSK::Tools::DfwConfig
