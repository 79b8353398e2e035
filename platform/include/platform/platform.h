// The platform layer: the only place that includes operating-system headers.
// One implementation file per operating system (posix/, windows/), chosen by
// the build. Errors come back as texts, never as errno values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QSK::Platform {

// ---- processes and time

// The id of the calling process.
std::int32_t processId();
// Starts the platform's socket layer where it needs starting (Winsock 2.2);
// a no-op on POSIX systems.
void socketStartup();
// Balances one socketStartup().
void socketCleanup();
// A monotonic time stamp in microseconds; only differences mean anything.
std::int64_t monotonicMicros();
// Appends `text` to the regular file `path` and closes it again. A missing
// file is created (read and write for its owner, read for others, less the
// umask); other writers may append to it at the same time. Anything else that
// stands at `path` is refused without a byte written and without waiting: a
// symbolic link (never followed, whatever its target), a directory, a FIFO
// (whether or not it has a reader) or a device (never made the controlling
// terminal). False when refused or when the file cannot be opened or written.
bool appendToFile(const std::string& path, const std::string& text);
// Writes `text` to the standard error stream with as few write calls as the
// system allows (one for a short text), so that the messages of concurrent
// writers do not interleave. False when it cannot be written.
bool writeStandardError(const std::string& text);

// Sets the process environment variable `name` to `value`, replacing an
// earlier value. Not safe while other threads read the environment. False
// when the variable cannot be set. An empty value is a value, not a removal,
// on every system.
bool setEnvironmentVariable(const std::string& name, const std::string& value);
// The value of the process environment variable `name` as UTF-8 (on POSIX
// systems the bytes as they stand); nullopt when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// ---- programs

// Makes a console that the program writes to show UTF-8 output as such; a
// no-op where terminals take UTF-8 anyway.
void useUtf8Console();

// ---- standard streams

enum class StandardStream { kOutput, kError };
// Whether `stream` is connected to a terminal.
bool isTerminal(StandardStream stream);
// Whether `stream` is a terminal that shows colours written as escape
// sequences, once told to where it needs telling: a Windows console is
// switched to virtual-terminal processing (and back at exit), and where it
// refuses (consoles before Windows 10) the answer is false.
bool enableTerminalColours(StandardStream stream);
// Writes all of `text` to standard output, below the C runtime's buffers
// (flush stdout first when it holds something). On failure returns false
// and stores the system's reason ("No space left on device") in `error`;
// part of `text` may have been written.
bool writeStandardOutput(std::string_view text, std::string& error);

// Flushes what the C runtime buffers for stdout (output of the process's
// libraries, such as trace lines) and tells whether all of it, since the
// last call, reached standard output. On failure returns false, stores the
// system's reason in `error` and forgets the failure, so that it is told
// once.
bool flushStandardOutput(std::string& error);
// Points a closed standard error at the null device, so that what is sent
// there (a standard output redirected to it, for one) goes nowhere and no
// file the process opens later takes its place. No effect when it is open.
void openStandardErrorIfClosed();

// While an object lives, whatever the process writes to standard output
// (descriptor 1 and everything above it: stdout, std::cout) goes to standard
// error instead; its end restores standard output as it was, closed
// included. stdout is flushed on both ends, so no text crosses over, and
// a write failure on standard error meanwhile is not left for
// flushStandardOutput to find.
// REQUIRES: no other thread writes to standard output meanwhile; objects
// end in the reverse order of their start.
class StandardOutputToError {
 public:
  StandardOutputToError();
  ~StandardOutputToError();
  StandardOutputToError(const StandardOutputToError&) = delete;
  StandardOutputToError& operator=(const StandardOutputToError&) = delete;

 private:
  int saved_;  // a duplicate of the former standard output; -1 when it was closed
};

// ---- memory

// Hands the memory that the process has freed back to the system where the
// allocator keeps it otherwise (glibc keeps freed space below memory still
// in use; Windows' heaps are asked to shrink). Costs a walk of the free
// space; for after a large structure has gone.
void releaseFreedMemory();

// ---- host information

// The host name, through gethostname with a buffer of 1024 characters; empty
// when the query fails.
std::string hostName();
// Total physical memory in bytes; 0 when it cannot be determined.
std::uint64_t totalPhysicalMemoryBytes();
// The number of processors; at least 1.
std::int32_t processorCount();
// The operating-system family ("LINUX", "WIN") and the platform name
// ("linux64", "win64") of this build.
const char* osType();
const char* platformName();

// ---- files
//
// Paths of any length are taken: no call below is bound by a fixed buffer
// or by the system's limit on the length of one path (PATH_MAX; on Windows
// MAX_PATH, beyond which the calls use the system's long form of the path).
//
// Paths are UTF-8 on Windows, where an unpaired surrogate of a name (which
// the system allows) is the three bytes that encode its value (ED A0 80 to
// ED BF BF), so that such a name arrives unchanged; a path that is not
// UTF-8 in this sense names nothing there. On POSIX systems paths are the
// bytes as they stand.

// The separator of path lists in environment values (":" or ";").
char pathListSeparator();
// Whether `path` is taken as it stands rather than relative to the working
// directory. POSIX: it starts with "/". Windows: it starts with a separator
// ("\dir", "\\server\share", "\\?\C:\dir") or a drive ("C:\dir", and
// "C:dir", which is relative to drive C's own working directory).
bool isAbsolutePath(const std::string& path);
// The absolute form of `path`: `path` itself when it is absolute, a
// relative path joined to the working directory (joinPath), or `path` itself
// when the working directory is unknown. On Windows a name relative to a
// drive's own directory ("C:dir") becomes the full path that the system
// makes of it.
std::string absolutePath(const std::string& path);
// What goes between `directory` and a name in it: "/" on every system, but
// on Windows "\" after the "\\?\" prefix (the system then takes the path as
// it stands) and nothing after a drive alone ("C:" and "NCC.xml" name the
// file in drive C's working directory).
std::string_view directorySeparatorAfter(std::string_view directory);
// Whether `c` separates the components of a path: "/", on Windows "\" too.
bool isDirectorySeparator(char c);
// `directory`, its directorySeparatorAfter and `name`; a directory that ends
// in a separator ("conf/", "C:\") gets no second one.
inline std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || !isDirectorySeparator(path.back())) {
    path += directorySeparatorAfter(directory);
  }
  path += name;
  return path;
}
// Whether the system's file names ignore case (Windows) or not.
bool fileNamesIgnoreCase();
// The process's working directory; empty when it cannot be determined.
std::string currentDirectory();
// The directory of the running executable; empty when unknown.
std::string executableDirectory();
// The names of the entries of the directory `path`, "." and ".." left out,
// in the system's order. False, with the system's reason in `error`, when it
// cannot be listed.
bool directoryEntries(const std::string& path, std::vector<std::string>& names, std::string& error);

enum class FileKind { kMissing, kRegular, kDirectory, kOther, kError };
struct FileStatus {
  FileKind kind = FileKind::kMissing;
  std::uint64_t size = 0;
  std::string error;  // for kError: why the question could not be answered
};
// Follows symbolic links.
FileStatus fileStatus(const std::string& path);

// Reads the regular file `path` whole into `content`. Refuses, with a text in
// `error`, anything that is not a regular file when opened (without blocking
// on a FIFO) and files larger than `maxBytes`; a file refused because its size
// when opened was larger leaves that size in `*sizeOverLimit` (when not null).
bool readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& content,
                     std::string& error, std::uint64_t* sizeOverLimit = nullptr);

// A private copy of a text, in a temporary file of the process's own
// (readable and writable by its owner alone) that others may open by path()
// while the object lives: of standard input for a FILE of "-", of an
// editor's buffer for the language server. Removed when the object goes
// and, where the system allows, however the process ends (a signal, a
// crash): on Linux the file has no name in the file system (path() is
// /proc/self/fd/N), on Windows it is deleted when its last handle closes.
class PrivateCopy {
 public:
  // Copies standard input to its end, at most `maxBytes`. On failure returns
  // null, leaves no file behind and stores why in `error` ("cannot read
  // standard input: Bad file descriptor").
  static std::unique_ptr<PrivateCopy> ofStandardInput(std::uint64_t maxBytes, std::string& error);
  // Copies `text`. On failure returns null, leaves no file behind and stores
  // why in `error`.
  static std::unique_ptr<PrivateCopy> ofText(std::string_view text, std::string& error);
  // Removes the file.
  ~PrivateCopy();
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;

  // The name under which the copy is opened, as UTF-8.
  const std::string& path() const { return path_; }

 private:
  PrivateCopy(std::string path, std::string nameToRemove, std::intptr_t handle)
      : path_(std::move(path)), nameToRemove_(std::move(nameToRemove)), handle_(handle) {}
  // An empty file, or null and why in `error`.
  static std::unique_ptr<PrivateCopy> make(std::string& error);
  // Appends `text`; on failure stores why in `error`.
  bool append(std::string_view text, std::string& error);

  std::string path_;
  std::string nameToRemove_;  // empty when the file has no name to remove
  std::intptr_t handle_;      // the open file: a descriptor or a HANDLE
};

// Standard input and output kept for a protocol (the language server's):
// while the object lives, whatever else the process writes to standard
// output (descriptor 1, stdout, a component's trace lines) goes to standard
// error instead, and only write() reaches what standard output was. Both
// carry bytes unchanged (binary mode on Windows); a reader that has gone
// makes write() fail, never a signal end the process.
// REQUIRES: one object at a time; no other thread writes to standard
// output while it starts or ends.
class ProtocolStreams {
 public:
  ProtocolStreams();
  ~ProtocolStreams();
  ProtocolStreams(const ProtocolStreams&) = delete;
  ProtocolStreams& operator=(const ProtocolStreams&) = delete;

  // Waits for standard input and reads at most `size` bytes of it. Returns
  // how many; 0 at its end, and then `error` is empty, or after a read
  // error, which it names. Safe to call from another thread, and after the
  // object has gone.
  static std::size_t read(char* buffer, std::size_t size, std::string& error);
  // Writes all of `text` to the saved standard output; on failure returns
  // false and stores the system's reason in `error`.
  bool write(std::string_view text, std::string& error);

 private:
  int output_;  // a duplicate of the former standard output; -1 when it was closed
};

// ---- dynamic libraries

class DynamicLibrary {
 public:
  // Loads the library at `path`; null and the loader's reason in `error` on
  // failure.
  static std::unique_ptr<DynamicLibrary> open(const std::string& path, std::string& error);
  // Unloads the library.
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The address of the exported symbol `name`, or null.
  void* symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace QSK::Platform
