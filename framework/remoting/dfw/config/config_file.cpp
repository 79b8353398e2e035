// The common road of every read: initialise, locate the file, have the
// configuration manager load it and list its entries; and the release step.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "platform/platform.h"
#include "qsk/environment.h"
#include "qsk/services/system_utils.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

using QSK::StringUtility::utf8;
using QSK::Util::SystemUtils::kSystemUtilsService;
using QSK::Util::SystemUtils::QSKIFileUtilsInterface;
using QSK::Util::SystemUtils::QSKIPathUtilsInterface;

constexpr const char* kResourceKey = "Resource";

// The arguments that loadFromFile receives besides path and name.
constexpr std::int32_t kLoadFlags = 0;
constexpr std::int32_t kLoadSyntax = 2;
constexpr std::int32_t kExpectedEntries = 5000;

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// Whether the file utilities report something at `path`. Only the directory
// search (`strict`) also requires the test itself to have succeeded.
bool file_exists(const QSKSmartPointer<QSKIFileUtilsInterface>& files,
                 const icu::UnicodeString& path, bool strict, ReadFindings& findings) {
  // The path is handed to the findings before the test, so one that turns out to be missing is
  // passed on as well.
  findings.looked_at(path);
  // Starts as false, so a test that fails without writing the flag counts as a missing file.
  bool exists = false;
  const QSKResult_22_9 status = files->fileExists(path, exists);
  // If the test fails but sets the flag, a lenient caller gets true and the strict directory
  // search gets false and moves on to its next directory.
  return exists && (!strict || status.ok());
}

// "<words>config_name[<name>], remoting_file[<file>, rstat[<result>]". The
// file bracket stays open: tools that read these logs match the lines as
// they have always been.
std::string load_trace(std::string_view words, const std::string& config_name,
                       const std::string& file_text, const QSKResult_22_9& result) {
  std::string text(words);
  text.append("config_name[").append(config_name).append("], remoting_file[").append(file_text);
  text.append(", rstat[").append(result.toString(0, 1)).append("]");
  return text;
}

// "remoting_file[<file>]<search>, rstat[<result>]"; `search` ("found", "not
// found") is the outcome of looking up a relative name, once that ran.
std::string locate_trace(const std::string& file_text, std::string_view search,
                         const std::string& abs_path, const QSKResult_22_9& result) {
  std::string text("remoting_file[");
  text.append(file_text).append("]");
  // The outcome is empty for the opening trace, for an absolute name and for a search that ended
  // early; the abs_path part is then left out with it.
  if (!search.empty()) {
    text.append(", ").append(search).append(", abs_path[").append(abs_path).append("]");
  }
  text.append(", rstat[").append(result.toString(0, 1)).append("]");
  return text;
}

}  // namespace

// NOLINTBEGIN(performance-unnecessary-value-param): the design passes the
// names and the default by value
QSKResult_22_9 DfwConfigReader::read_config_file(
    icu::UnicodeString& file_name, QSKSmartPointer<QSKIConfigurationInterface>& configuration,
    QSKSequence<icu::UnicodeString>& names, std::string config_name, std::string environment_key,
    icu::UnicodeString default_file) {
  // NOLINTEND(performance-unnecessary-value-param)
  findings_.start_read();
  // Up to the move below, config_name means the argument, which hides the member of the same name;
  // the trace in this branch relies on that.
  QSKResult_22_9 result = initialize();
  if (!result.ok()) {
    DFW_TRACE(trace_category::cr, "failed to initialize, config_name[" << config_name << "], rstat["
                                                                       << result.toString(0, 1)
                                                                       << "]");
    // The name is converted here because remoting_file_text is set only later, by
    // set_remoting_file.
    findings_.failed(result, utf8(file_name));
    return result;
  }
  // Set before the file search, so the member holds the name even when the search fails, and stays
  // until release_configuration clears it. From here on the argument is moved from and must not be
  // read.
  this->config_name = std::move(config_name);
  // Lets go of a manager from an earlier read before anything below can fail. After a failed
  // search the reader thus holds none, and the release step has just the name to clear.
  config_manager.release();

  result = set_remoting_file(file_name, environment_key, default_file);
  if (!result.ok()) {
    DFW_TRACE(trace_category::cr, load_trace("set_remoting_file failed, ", this->config_name,
                                             remoting_file_text, result));
    // No file specified is no failure for the readers without a default.
    if (result.status() != kNoFileSpecified) findings_.failed(result, remoting_file_text);
    return result;
  }
  // Reached only with a located file; a failed search returns above and leaves this member alone,
  // although remoting_file_text has already changed.
  remoting_file = file_name;
  remoting_file_text = utf8(remoting_file);

  {
    // The handle lives only for this block. The interface is taken before the result is checked,
    // so the failure branch below has to release config_manager again.
    QSKIService handle = serviceAccess()->getService(kConfigurationManagerService, result);
    config_manager.assignInterface(handle.getRaw());
  }
  if (!result.ok()) {
    config_manager.release();
    DFW_TRACE(trace_category::cr,
              load_trace("getService(QSK.Framework.ConfigurationManager) failed, ",
                         this->config_name, remoting_file_text, result));
    findings_.failed(result, remoting_file_text);
    return result;
  }

  const icu::UnicodeString name = strings().ustringFromString(this->config_name);
  // A configuration left registered by an earlier load goes first; a name
  // that is not registered is no error.
  config_manager->dropConfiguration(name);
  // An object held from an earlier load goes first. getConfiguration lets go
  // of a held one too; the reader does not depend on that.
  configuration.release();
  // After this call the manager has a configuration under the name. The failures below return
  // without dropping it; that is left to release_configuration, which ConfigurationLoad calls at
  // its end.
  result = config_manager->getConfiguration(name, configuration);
  if (!result.ok()) {
    DFW_TRACE(trace_category::cr, load_trace("getConfiguration failed, ", this->config_name,
                                             remoting_file_text, result));
    findings_.failed(result, remoting_file_text);
    return result;
  }

  // The findings get the configuration before the load starts, so they have it on the failure path
  // too.
  findings_.loading(configuration);
  std::uint64_t generation = 0;  // never read
  result = configuration->loadFromFile(remoting_file, name, kLoadFlags, kLoadSyntax, generation,
                                       kExpectedEntries);
  if (!result.ok()) {
    DFW_TRACE(trace_category::cr,
              load_trace("loadFromFile failed, ", this->config_name, remoting_file_text, result));
    findings_.failed(result, remoting_file_text);
    return result;
  }

  // With an empty first argument the names come back in full, such as
  // node_classes.a.max_processes.
  result = configuration->getNames(icu::UnicodeString(), names);
  DFW_TRACE(trace_category::cr, load_trace("", this->config_name, remoting_file_text, result));
  if (result.ok()) {
    findings_.loaded(remoting_file_text, configuration);
  } else {
    findings_.failed(result, remoting_file_text);
  }
  return result;
}

// Wraps the search in two traces: the first shows the name as the caller gave it, the second the
// name after the search, for instance n.xml and then /w/n.xml.
QSKResult_22_9 DfwConfigReader::set_remoting_file(icu::UnicodeString& file_name,
                                                  const std::string& environment_key,
                                                  const icu::UnicodeString& default_file) {
  remoting_file_text = utf8(file_name);
  DFW_TRACE(trace_category::cr, locate_trace(remoting_file_text, {}, {}, QSKResult_22_9()));
  const FileSearch search = locate_remoting_file(file_name, environment_key, default_file);
  DFW_TRACE(trace_category::cr,
            locate_trace(remoting_file_text, search.outcome, search.abs_path, search.result));
  return search.result;
}

// Picks the name first (the caller's, else the environment's, else the default) and then looks for
// it: an absolute name where it stands, a relative one in the working directory and then in the
// resource directories in list order. On success file_name is absolute. On failure it holds the
// name that was tried, which may come from the environment or the default. Wherever file_name
// changes, remoting_file_text has to follow, since errors and traces quote it.
DfwConfigReader::FileSearch DfwConfigReader::locate_remoting_file(
    icu::UnicodeString& file_name, const std::string& environment_key,
    const icu::UnicodeString& default_file) {
  FileSearch search;
  // The service request writes its status straight into search.result. The successful ways out
  // below return that value untouched, so just the failures assign it.
  QSKIService handle = serviceAccess()->getService(kSystemUtilsService, search.result);
  if (!search.result.ok()) return search;
  QSKSmartPointer<QSKIFileUtilsInterface> files = narrow<QSKIFileUtilsInterface>(handle);
  QSKSmartPointer<QSKIPathUtilsInterface> paths = narrow<QSKIPathUtilsInterface>(handle);

  if (file_name.isEmpty()) {
    file_name = strings().ustringFromString(getQSKEnvValue_22_9(environment_key));
    if (file_name.isEmpty()) {
      // Decided before the first call on files or paths, and without a parameter in the error;
      // callers tell this status apart from a missing file.
      if (default_file.isEmpty()) {
        search.result = error(kNoFileSpecified);
        return search;
      }
      file_name = default_file;
      remoting_file_text = utf8(file_name);
    } else {
      // An environment name is tried where it stands, never in the
      // resource directories.
      remoting_file_text = utf8(file_name);
      // A name that passes is tested again below, where a relative one is also made absolute.
      if (!file_exists(files, paths->getAbsolutePath(file_name), false, findings_)) {
        search.result = error(kFileNotFound, remoting_file_text);
        return search;
      }
    }
  }

  // No outcome or abs_path is set for an absolute name, so its trace shows neither.
  if (paths->isAbsolutePath(file_name)) {
    if (!file_exists(files, file_name, false, findings_)) {
      search.result = error(kFileNotFound, remoting_file_text);
    }
    return search;
  }

  const icu::UnicodeString absolute = paths->getAbsolutePath(file_name);
  search.abs_path = utf8(absolute);
  if (file_exists(files, absolute, false, findings_)) {
    file_name = absolute;
    remoting_file_text = search.abs_path;
    search.outcome = "found";
    return search;
  }

  const QSKSequence<std::string> directories = getQSKEnv_22_9(kResourceKey);
  // Two pieces to join: the first is replaced for each directory, the second stays the file name.
  // "/r" and "n.xml" joined with "/" give "/r/n.xml".
  QSKSequence<icu::UnicodeString> pieces;
  pieces.append(icu::UnicodeString());
  pieces.append(file_name);
  icu::UnicodeString candidate;
  bool found = false;
  for (const std::string& directory : directories) {
    pieces.mutableAt(0) = strings().ustringFromString(directory);
    // "/", but what Windows needs after its own forms of a directory.
    const icu::UnicodeString separator =
        strings().ustringFromString(QSK::Platform::directorySeparatorAfter(directory));
    candidate = strings().join(pieces, separator);
    found = file_exists(files, candidate, true, findings_);
    // Stopping here keeps candidate at the first directory that has the file; later ones are not
    // looked at.
    if (found) break;
  }
  if (!found) {
    // file_name is still the relative name, and the error quotes that name rather than one of the
    // joined paths.
    search.result = error(kFileNotFound, remoting_file_text);
    search.outcome = "not found";
    return search;
  }
  // A relative resource directory gives a relative candidate: "sub" and n.xml make sub/n.xml,
  // which becomes /w/sub/n.xml when the working directory is /w.
  file_name = paths->getAbsolutePath(candidate);
  remoting_file_text = utf8(file_name);
  // The trace shows the working-directory form tried first, not the candidate.
  search.outcome = "found";
  return search;
}

DfwConfigReader::ConfigurationLoad::ConfigurationLoad(DfwConfigReader& reader,
                                                      icu::UnicodeString& file_name,
                                                      std::string config_name,
                                                      std::string environment_key,
                                                      icu::UnicodeString default_file)
    : reader_(reader), file_name_(file_name), exceptions_at_start_(std::uncaught_exceptions()) {
  // The whole read happens in the constructor, and its outcome is kept in result_ rather than
  // raised. Should the call throw, the object is never complete, its destructor does not run and
  // no release step follows. file_name is the caller's own string: it receives the located path
  // and must outlive this object, because failure_trace reads it later.
  result_ = reader.read_config_file(file_name, configuration_, names_, std::move(config_name),
                                    std::move(environment_key), std::move(default_file));
}

DfwConfigReader::ConfigurationLoad::~ConfigurationLoad() {
  reader_.findings_.released();
  // The count is compared with the one at the start, not with zero. A load made and ended while
  // another exception unwinds (1 and 1) still releases; one left by a new exception (0, then 1)
  // keeps its registration, and the reader keeps its manager and name.
  if (!keep_registered_ && std::uncaught_exceptions() == exceptions_at_start_) {
    reader_.release_configuration();
  }
}

// Gives up the entries before the load ends. The registration stays with the manager until the
// destructor or a direct release step drops it.
void DfwConfigReader::ConfigurationLoad::let_go_of_entries() {
  configuration_.release();
  names_.reset();
}

// For readers that can do without a file: having no name at all becomes a plain success, while a
// name that was given but not found stays a failure.
QSKResult_22_9 DfwConfigReader::ConfigurationLoad::optional_file_outcome() const {
  return result_.status() == kNoFileSpecified ? QSKResult_22_9() : result_;
}

// With kind "node classes" and no name specified, the text is "No node classes file specified".
// Otherwise it quotes the file name as the search left it, with the result.
std::string DfwConfigReader::ConfigurationLoad::failure_trace(std::string_view kind) const {
  std::string text;
  if (result_.status() == kNoFileSpecified) {
    text.append("No ").append(kind).append(" file specified");
  } else {
    text.append("Error in ").append(utf8(file_name_)).append(", rstat[");
    text.append(result_.toString(0, 1)).append("]");
  }
  return text;
}

// May be called after any outcome and more than once: without a manager it just clears the name.
// The drop needs config_name, so the name is cleared last.
void DfwConfigReader::release_configuration() {
  if (!config_manager.isNull()) {
    config_manager->dropConfiguration(strings().ustringFromString(config_name));
    config_manager.release();
  }
  config_name.clear();
}

}  // namespace QSK::Framework::Remoting
