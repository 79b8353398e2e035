#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace QSK::Platform {
namespace {

std::string errnoText(int error) { return std::strerror(error); }

// Writes all of `text`, resuming after partial writes and interruptions.
bool writeAll(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// A path as a directory descriptor and a name relative to it, for the *at()
// calls, so that no path is too long to use. A path shorter than PATH_MAX
// stays whole; of a longer one the leading directories are opened one piece
// after the other, each piece shorter than PATH_MAX, as the system's own
// lookup takes them (symbolic links and ".." included).
class PathAt {
 public:
  explicit PathAt(const std::string& path) : name_(path) {
    while (name_.size() >= PATH_MAX) {
      const std::size_t cut = name_.rfind('/', PATH_MAX - 1);
      if (cut == std::string::npos) {  // one component longer than any path
        error_ = ENAMETOOLONG;
        return;
      }
      const std::string head = cut == 0 ? "/" : name_.substr(0, cut);
      const int next = ::openat(directory(), head.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) {
        error_ = errno;
        return;
      }
      if (fd_ >= 0) ::close(fd_);
      fd_ = next;
      // The rest is relative to the directory, however many "/" follow.
      const std::size_t rest = name_.find_first_not_of('/', cut);
      name_.erase(0, rest == std::string::npos ? name_.size() : rest);
      if (name_.empty()) name_ = ".";
    }
  }
  ~PathAt() {
    if (fd_ >= 0) ::close(fd_);
  }
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // 0, or the errno value of the walk's failure.
  int error() const { return error_; }
  int directory() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
  const char* name() const { return name_.c_str(); }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string name_;
};

// open(2) of `path` as PathAt reaches it; -1 with errno set on failure.
int openPath(const std::string& path, int flags, mode_t mode = 0) {
  const PathAt at(path);
  if (at.error() != 0) {
    errno = at.error();
    return -1;
  }
  return ::openat(at.directory(), at.name(), flags, mode);
}

// Makes standard output a copy of standard error. Returns a duplicate of
// the former standard output, at `lowest` or above (-1 when it was closed).
int divertStandardOutput(int lowest) {
  std::fflush(stdout);
  const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, lowest);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  return saved;
}

// Gives standard output back the descriptor that divertStandardOutput
// saved, or closes it when there was none.
void restoreStandardOutput(int saved) {
  std::fflush(stdout);
  std::clearerr(stdout);
  if (saved < 0) {
    ::close(STDOUT_FILENO);
    return;
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
}

}  // namespace

std::int32_t processId() { return static_cast<std::int32_t>(::getpid()); }

void socketStartup() {}
void socketCleanup() {}

std::int64_t monotonicMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool appendToFile(const std::string& path, const std::string& text) {
  // O_NOFOLLOW refuses a link planted at the name; O_NONBLOCK keeps the open
  // of a FIFO without a reader from waiting, and the type check below
  // refuses a FIFO with one, and devices, before anything is written.
  const int fd = openPath(
      path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  const bool ok = writeAll(fd, text);
  ::close(fd);
  return ok;
}

bool writeStandardError(const std::string& text) { return writeAll(STDERR_FILENO, text); }

bool isTerminal(StandardStream stream) {
  return ::isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool enableTerminalColours(StandardStream stream) { return isTerminal(stream); }

bool writeStandardOutput(std::string_view text, std::string& error) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errnoText(errno);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool flushStandardOutput(std::string& error) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && std::ferror(stdout) == 0) return true;
  // stdio drops a buffer it failed to write: when nothing was left to
  // flush, the failure's errno is long gone.
  error = !flushed && errno != 0 ? errnoText(errno) : "an earlier write failed";
  std::clearerr(stdout);
  return false;
}

void openStandardErrorIfClosed() {
  if (::fcntl(STDERR_FILENO, F_GETFD) >= 0 || errno != EBADF) return;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || null == STDERR_FILENO) return;
  // dup2 clears the close-on-exec flag: children get the same standard error.
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

StandardOutputToError::StandardOutputToError() : saved_(divertStandardOutput(0)) {}

StandardOutputToError::~StandardOutputToError() { restoreStandardOutput(saved_); }

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void useUtf8Console() {}

std::string hostName() {
  char buffer[1024] = "";
  if (::gethostname(buffer, sizeof buffer) != 0) return std::string();
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

void releaseFreedMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

std::uint64_t totalPhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::int32_t processorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<std::int32_t>(count) : 1;
}

const char* osType() { return "LINUX"; }
const char* platformName() { return "linux64"; }

char pathListSeparator() { return ':'; }

bool fileNamesIgnoreCase() { return false; }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string absolutePath(const std::string& path) {
  if (isAbsolutePath(path)) return path;
  const std::string base = currentDirectory();
  if (base.empty()) return path;
  return joinPath(base, path);
}

bool isDirectorySeparator(char c) { return c == '/'; }

std::string_view directorySeparatorAfter(std::string_view) { return "/"; }

std::string currentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string executableDirectory() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t length = 0;
  // A link that fills the buffer may have been cut short.
  while ((length = ::readlink("/proc/self/exe", buffer.data(), buffer.size())) >= 0 &&
         static_cast<std::size_t>(length) == buffer.size()) {
    buffer.resize(buffer.size() * 2);
  }
  if (length <= 0) return std::string();
  buffer.resize(static_cast<std::size_t>(length));
  const auto slash = buffer.rfind('/');
  return slash == std::string::npos ? std::string() : buffer.substr(0, slash == 0 ? 1 : slash);
}

FileStatus fileStatus(const std::string& path) {
  FileStatus status;
  struct stat info {};
  const PathAt at(path);
  const int error = at.error() != 0                                       ? at.error()
                    : ::fstatat(at.directory(), at.name(), &info, 0) != 0 ? errno
                                                                          : 0;
  if (error != 0) {
    if (error == ENOENT || error == ENOTDIR) return status;
    status.kind = FileKind::kError;
    status.error = errnoText(error);
    return status;
  }
  status.size = static_cast<std::uint64_t>(info.st_size);
  if (S_ISREG(info.st_mode)) {
    status.kind = FileKind::kRegular;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileKind::kDirectory;
  } else {
    status.kind = FileKind::kOther;
  }
  return status;
}

bool readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& content,
                     std::string& error, std::uint64_t* sizeOverLimit) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
  // check on the open descriptor then refuses it.
  const int fd = openPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = errnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errnoText(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = "is a directory";
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "is not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    error = "is larger than the limit of " + std::to_string(maxBytes) + " bytes";
    if (sizeOverLimit != nullptr) *sizeOverLimit = static_cast<std::uint64_t>(info.st_size);
    ::close(fd);
    return false;
  }
  content.clear();
  content.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      // The file may have grown since fstat; read on, within the limit. The
      // probe comes first, so that a file read whole costs no second buffer.
      char probe;
      const ssize_t extra = ::read(fd, &probe, 1);
      if (extra < 0) {
        if (errno == EINTR) continue;
        error = errnoText(errno);
        ::close(fd);
        return false;
      }
      if (extra == 0) break;
      if (content.size() >= maxBytes) {
        error = "is larger than the limit of " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return false;
      }
      content.resize(std::min<std::uint64_t>(maxBytes, content.size() * 2 + 4096));
      content[filled++] = probe;
      continue;
    }
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errnoText(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  ::close(fd);
  return true;
}

std::unique_ptr<PrivateCopy> PrivateCopy::make(std::string& error) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string directory = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::string name = directory + "/dfwconfig-copy-XXXXXX";
  // mkostemp makes the file for its owner alone (0600).
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot make a temporary file in " + directory + ": " + errnoText(errno);
    return nullptr;
  }
  // Named through the open descriptor, the file needs no name of its own:
  // nothing is left behind whatever ends the process.
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
  if (fileStatus(byDescriptor).kind == FileKind::kRegular) {
    ::unlink(name.c_str());
    return std::unique_ptr<PrivateCopy>(new PrivateCopy(byDescriptor, {}, fd));
  }
  return std::unique_ptr<PrivateCopy>(new PrivateCopy(name, name, fd));
}

bool PrivateCopy::append(std::string_view text, std::string& error) {
  if (writeAll(static_cast<int>(handle_), text)) return true;
  error = "cannot write the copy to " + (nameToRemove_.empty() ? path_ : nameToRemove_) + ": " +
          errnoText(errno);
  return false;
}

std::unique_ptr<PrivateCopy> PrivateCopy::ofStandardInput(std::uint64_t maxBytes,
                                                          std::string& error) {
  // A closed standard input would otherwise give its number to the copy,
  // which would then be read as the input.
  if (::fcntl(STDIN_FILENO, F_GETFD) < 0) {
    error = "cannot read standard input: " + errnoText(errno);
    return nullptr;
  }
  std::unique_ptr<PrivateCopy> copy = make(error);
  if (!copy) return nullptr;
  char buffer[65536];
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = "cannot read standard input: " + errnoText(errno);
      return nullptr;
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > maxBytes) {
      error = "standard input is larger than the limit of " + std::to_string(maxBytes) + " bytes";
      return nullptr;
    }
    if (!copy->append(std::string_view(buffer, static_cast<std::size_t>(got)), error)) {
      return nullptr;
    }
  }
  return copy;
}

std::unique_ptr<PrivateCopy> PrivateCopy::ofText(std::string_view text, std::string& error) {
  std::unique_ptr<PrivateCopy> copy = make(error);
  if (!copy || !copy->append(text, error)) return nullptr;
  return copy;
}

PrivateCopy::~PrivateCopy() {
  if (!nameToRemove_.empty()) ::unlink(nameToRemove_.c_str());
  ::close(static_cast<int>(handle_));
}

bool directoryEntries(const std::string& path, std::vector<std::string>& names,
                      std::string& error) {
  names.clear();
  const int fd = openPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* directory = fd < 0 ? nullptr : ::fdopendir(fd);
  if (directory == nullptr) {
    error = errnoText(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  int failure = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(directory);
  if (failure != 0) {
    error = errnoText(failure);
    return false;
  }
  return true;
}

ProtocolStreams::ProtocolStreams() {
  // A client that has gone makes a write fail (EPIPE) instead of ending the
  // process.
  ::signal(SIGPIPE, SIG_IGN);
  output_ = divertStandardOutput(3);
}

ProtocolStreams::~ProtocolStreams() { restoreStandardOutput(output_); }

std::size_t ProtocolStreams::read(char* buffer, std::size_t size, std::string& error) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    error = errnoText(errno);
    return 0;
  }
}

bool ProtocolStreams::write(std::string_view text, std::string& error) {
  if (output_ < 0) {
    error = errnoText(EBADF);
    return false;
  }
  if (writeAll(output_, text)) return true;
  error = errnoText(errno);
  return false;
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::string& path, std::string& error) {
  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    error = reason != nullptr ? reason : "unknown loader error";
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() { ::dlclose(handle_); }

void* DynamicLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace QSK::Platform
