// DfwConfigReader: the service object of "QSK.Framework.Remoting.DfwConfigReader".
//
// Each read runs the common road (initialize, locate the file, have the
// configuration manager load it, list its entries), interprets the entries
// and appends records to the caller's sequence. The object takes no lock:
// calls on one object must be serialised by its users. Exceptions of the
// kernel library, the narrowing or the framework services pass to the caller.
#pragma once

#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"
#include "framework/remoting/dfw/config/read_findings.h"
#include "framework/remoting/dfw/config/rsm_checks.h"
#include "framework/remoting/dfw/config/rsm_group.h"
#include "framework/remoting/dfw/generated/dfwconfigreader_base.h"
#include "qsk/services/configuration.h"

namespace QSK::Framework::Remoting {

class NodeClassTable;

class DfwConfigReader : public generated::DfwConfigReaderBase {
 public:
  // Calls no framework service.
  explicit DfwConfigReader(QSKIFactoryAccess* access);
  // Leaves a configuration still registered with the manager registered.
  ~DfwConfigReader() override;

  QSKResult_22_9 read_rsm(icu::UnicodeString& fileName, QSKSequence<RSMService>& records) override;
  QSKResult_22_9 read_dsc(icu::UnicodeString& fileName, QSKSequence<SDAddrInfo>& records) override;
  QSKResult_22_9 read_sdc(icu::UnicodeString& fileName, QSKSequence<RKPathInfo>& records) override;
  QSKResult_22_9 read_ncc(icu::UnicodeString& fileName,
                          QSKSequence<NodeClassInfo>& records) override;

  // Every later read appends its findings to `*findings` (null: none).
  void collect_findings(QSKSequence<ConfigFinding>* findings) override;
  // Every later read hands its findings to `sink` (null: none).
  void stream_findings(QSKIDfwConfigFindingSink* sink) override;
  void check_node_classes(const QSKSequence<std::string>& defined, const std::string& definer,
                          QSKSequence<ConfigFinding>& sink) override;

 private:
  friend struct DfwConfigReaderTestAccess;

  // Connects to the message dispatcher and loads the message table once; a
  // failure (code 100) is retried at the next call. Returns a copy of the
  // stored outcome. Catches every exception.
  QSKResult_22_9 initialize();
  // A result of `code` under `table_id` with the texts up to the first empty one.
  static QSKResult_22_9 make_result(std::uint32_t table_id, std::int32_t code, std::string text1,
                                    std::string text2, std::string text3, std::string text4);
  // make_result with this reader's message table.
  QSKResult_22_9 error(std::int32_t code, std::string text1 = {}, std::string text2 = {},
                       std::string text3 = {}, std::string text4 = {}) const;

  // One configuration file loaded for one read: it runs the common road when
  // made and performs the release step when it goes away, unless the read
  // keeps the registration (the paths that leave the configuration for the
  // next load to drop) or an exception is leaving the read (the state then
  // stays as the exception found it). Lives on the read's stack; the reader
  // outlives it.
  class ConfigurationLoad {
   public:
    // read_config_file with `file_name` (in and out, as there) and the rest.
    ConfigurationLoad(DfwConfigReader& reader, icu::UnicodeString& file_name,
                      std::string config_name, std::string environment_key,
                      icu::UnicodeString default_file = {});
    ~ConfigurationLoad();
    ConfigurationLoad(const ConfigurationLoad&) = delete;
    ConfigurationLoad& operator=(const ConfigurationLoad&) = delete;

    // The road's result; configuration() and names() are usable on status 0.
    const QSKResult_22_9& result() const { return result_; }
    QSKIConfigurationInterface& configuration() const { return *configuration_; }
    const QSKSequence<icu::UnicodeString>& names() const { return names_; }
    // Lets go of the configuration object (a reference) and the entry names
    // once the read has taken what it needs; the registration stays until
    // the release step.
    void let_go_of_entries();
    // The release step is skipped: the configuration stays registered and
    // the manager held.
    void keep_registered() { keep_registered_ = true; }

    // For a read whose file is optional, after a road that did not succeed:
    // its result, success with no records when no file is specified (113),
    // the road's failure otherwise.
    QSKResult_22_9 optional_file_outcome() const;
    // The message a reader of an optional `kind` file traces then: "No
    // <kind> file specified", or "Error in <file>, rstat[<result>]" with the
    // file-name argument as the road left it.
    std::string failure_trace(std::string_view kind) const;

   private:
    DfwConfigReader& reader_;
    const icu::UnicodeString& file_name_;
    QSKSmartPointer<QSKIConfigurationInterface> configuration_;
    QSKSequence<icu::UnicodeString> names_;
    QSKResult_22_9 result_;
    bool keep_registered_ = false;
    // Exceptions in flight when the load was made; more at its end means one
    // is leaving the read.
    int exceptions_at_start_;
  };

  // The common road. On status 0 `configuration` holds the loaded
  // configuration, `names` its entry names (appended) and `file_name` the
  // absolute path of the file; 113: no file specified. On a failure
  // `configuration` may be filled already and `file_name` may hold the name
  // taken from the environment or the default. The readers reach it through
  // ConfigurationLoad, which ends every path with the release step.
  QSKResult_22_9 read_config_file(icu::UnicodeString& file_name,
                                  QSKSmartPointer<QSKIConfigurationInterface>& configuration,
                                  QSKSequence<icu::UnicodeString>& names, std::string config_name,
                                  std::string environment_key, icu::UnicodeString default_file);
  // Turns the caller's name (else the environment entry, else the default)
  // into the absolute path of an existing file, in `file_name`; 113 when no
  // source names a file, 102 (with the name as resolved) when it is missing.
  QSKResult_22_9 set_remoting_file(icu::UnicodeString& file_name,
                                   const std::string& environment_key,
                                   const icu::UnicodeString& default_file);
  // How locate_remoting_file ended, for set_remoting_file's trace line:
  // `outcome` ("found", "not found") and `abs_path` once a relative name was
  // looked up, empty before.
  struct FileSearch {
    QSKResult_22_9 result;
    std::string_view outcome;
    std::string abs_path;
  };
  // set_remoting_file without its trace lines.
  FileSearch locate_remoting_file(icu::UnicodeString& file_name, const std::string& environment_key,
                                  const icu::UnicodeString& default_file);
  // Drops the configuration of the current load and lets go of the manager
  // (when one is held); always empties config_name.
  void release_configuration();

  // RSM (rsm_reader.cpp), the steps of read_rsm after a successful load.
  // Builds a new tree in place of the last one from every value of every
  // entry, and sets their service table entries (kept even when an
  // exception leaves the walk half-way).
  void build_rsm_tree(QSKIConfigurationInterface& configuration,
                      const QSKSequence<icu::UnicodeString>& names);
  // Appends one record per service table entry that passes the wildcard
  // test, in name order; reports each refused pattern.
  void append_rsm_services(QSKSequence<RSMService>& records);
  // Error 107 without a group "RSM", 108 when the structural check found
  // errors (listed under "rr"), else success.
  QSKResult_22_9 check_rsm_structure(const std::string& file_text, bool dumps);
  void print_rsm();
  // NCC (ncc_reader.cpp). Fills every field of `record`: the name, the
  // limit, zero counts and the default description.
  void init_node_class(NodeClassInfo& record, std::int32_t max_processes, const std::string& name);
  // Enters into `node_classes` the node classes that the entries `names` of
  // `configuration` describe, each starting as `fresh`; "__system_nc__" is
  // not among them. On an exception `node_classes` holds those entered so far.
  void collect_node_classes(QSKIConfigurationInterface& configuration,
                            const QSKSequence<icu::UnicodeString>& names,
                            const NodeClassInfo& fresh, NodeClassTable& node_classes);
  // Writes the dump block of `record` under the name `name` to standard output.
  void print_node_class(const std::string& name, const NodeClassInfo& record);
  // Writes the NCC dump of `records` to standard output.
  void print_ncc_dump(const QSKSequence<NodeClassInfo>& records);

  QSKResult_22_9 init_result;
  std::string config_name;
  bool initialized = false;
  icu::UnicodeString remoting_file;
  std::string remoting_file_text;
  std::uint32_t message_table_id = 0xFFFFFFFFu;
  QSKSmartPointer<QSKIConfigurationManagerInterface> config_manager;
  std::unique_ptr<RSMTree> rsm_tree_;  // the tree of the last read
  RSMServiceTable rsm_service_table_;
  ReadFindings findings_;  // for the caller of collect_findings; idle while nobody collects
  // The node classes that the last read_rsm's file names, while collecting.
  std::vector<RSMNodeClassUse> rsm_node_class_uses_;
};

}  // namespace QSK::Framework::Remoting
