// The platform layer on Windows. Texts cross this seam as UTF-8 and are
// UTF-16 on the Windows side; every call is the "W" form, so no ANSI code page
// ever decides how a file name or a value is read.
// clang-format off
// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "wide_text.h"

namespace QSK::Platform {
namespace {

using detail::toUtf8;
using detail::toWide;

// The system's text for `error`, without the line end and full stop that
// FormatMessage puts after it, so that it reads like the POSIX texts inside a
// longer message.
std::string errorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? toUtf8(std::wstring_view(buffer, length)) : std::string();
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error " + std::to_string(error);
  return text;
}

std::string lastErrorText() { return errorText(::GetLastError()); }

const char* const kNotUtf8 = "the name is not valid UTF-8";

// Closes a handle when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// What is asked of an open file: its attributes, or its size and whether it
// is a directory. Not through GetFileInformationByHandle: the volume serial
// number it also gives, which nothing here needs, costs a question to the
// volume (under wine an ioctl to the mount manager, another process: 10 of
// the tool's context switches for each file it looks at).
bool attributesOf(HANDLE file, DWORD& attributes) {
  FILE_BASIC_INFO info;
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return false;
  attributes = info.FileAttributes;
  return true;
}

bool standardInfoOf(HANDLE file, FILE_STANDARD_INFO& info) {
  return ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) != 0;
}

// Writes all of `text`, resuming after partial writes.
bool writeAll(HANDLE handle, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr)) return false;
    data += written;
    left -= written;
  }
  return true;
}

// Errors that mean "there is no such file" rather than "the question could
// not be answered".
bool meansMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" at the start of `path`.
bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && isLetter(path[0]);
}

// "C:\dir", "C:/dir", "\\server\share", "\\?\C:\dir": names of one file
// whatever the working directory and the drive.
bool isFullyQualified(std::string_view path) {
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return true;
  return path.size() >= 3 && startsWithDrive(path) && isSeparator(path[2]);
}

// The prefix that has the system take a path as it stands: no "." or ".."
// resolved, no "/" read as a separator, no length limit.
constexpr std::string_view kVerbatimPrefix = "\\\\?\\";
constexpr std::wstring_view kWideVerbatimPrefix = L"\\\\?\\";

// Grows the buffer until `fill` (a Win32 call that returns the length it
// needs or wrote) fits; empty on failure.
template <typename Fill>
std::wstring fillBuffer(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2 > length ? buffer.size() * 2 : length + 1);
  }
}

// The full path the system makes of `wide` (against the working directory
// and the drives' own directories, "." and ".." resolved, "\" for "/");
// empty on failure.
std::wstring fullPath(const std::wstring& wide) {
  return fillBuffer([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  });
}

// From this length on, a path may exceed MAX_PATH once the system adds to it
// (a directory's limit keeps room for an 8.3 name).
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

// The name that the W functions get for `path`, in `wide`: its UTF-16, and
// where MAX_PATH would cut the path the system makes of it, its long form:
// that full path behind "\\?\" ("\\?\UNC\" for a share), resolved as the
// system resolves a path of ordinary length. A path given with "\\?\" is
// taken as it stands, but with "\" for "/", which no name can hold. False
// when `path` is not UTF-8 (toWide).
bool systemPath(const std::string& path, std::wstring& wide) {
  if (!toWide(path, wide)) return false;
  if (wide.starts_with(kWideVerbatimPrefix)) {
    std::replace(wide.begin() + kWideVerbatimPrefix.size(), wide.end(), L'/', L'\\');
    return true;
  }
  if (wide.starts_with(L"\\\\.\\") || (wide.size() < kLongPathFrom && isFullyQualified(path))) {
    return true;
  }
  // A relative name is as long as the working directory makes it.
  const std::wstring full = fullPath(wide);
  // On failure the name as it was, which the call then reports on.
  if (full.size() < kLongPathFrom) return true;
  wide = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2)
                                   : std::wstring(kWideVerbatimPrefix) + full;
  return true;
}

// `path` without a "\\?\" prefix that the system put before it, for the
// paths this layer hands out: ".." and "/" keep their meaning when joined to
// it, and systemPath adds the prefix again where it is needed.
std::string withoutVerbatimPrefix(std::string path) {
  if (!path.starts_with(kVerbatimPrefix)) return path;
  const std::string_view rest = std::string_view(path).substr(kVerbatimPrefix.size());
  if (rest.starts_with("UNC\\")) return "\\\\" + std::string(rest.substr(4));
  if (startsWithDrive(rest)) return std::string(rest);
  return path;
}

// Makes standard output a copy of standard error. Returns a duplicate of
// the former standard output (-1 when it was closed).
int divertStandardOutput() {
  std::fflush(stdout);
  const int saved = ::_dup(1);
  ::_dup2(2, 1);
  return saved;
}

// Gives standard output back the descriptor that divertStandardOutput
// saved, or closes it when there was none.
void restoreStandardOutput(int saved) {
  std::fflush(stdout);
  std::clearerr(stdout);
  if (saved < 0) {
    ::_close(1);
    return;
  }
  ::_dup2(saved, 1);
  ::_close(saved);
}

}  // namespace

std::int32_t processId() { return static_cast<std::int32_t>(::GetCurrentProcessId()); }

void socketStartup() {
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
}

void socketCleanup() { ::WSACleanup(); }

std::int64_t monotonicMicros() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<std::int64_t>(static_cast<double>(counter.QuadPart) * 1000000.0 /
                                   static_cast<double>(frequency.QuadPart));
}

bool appendToFile(const std::string& path, const std::string& text) {
  std::wstring widePath;
  if (!systemPath(path, widePath)) return false;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link itself instead of its
  // target, and the checks below then refuse it, as they refuse devices and
  // pipes (which could block the writer).
  const Handle file(::CreateFileW(
      widePath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  DWORD attributes = 0;
  if (!attributesOf(file.get(), attributes) ||
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return false;
  }
  return writeAll(file.get(), text);
}

bool writeStandardError(const std::string& text) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == INVALID_HANDLE_VALUE || error == nullptr) return false;
  return writeAll(error, text);
}

// The standard streams go through the C runtime's descriptors, so that
// output keeps the text mode (CRLF line ends) of everything else the program
// writes there, and errors read as errno texts.
bool isTerminal(StandardStream stream) {
  return ::_isatty(stream == StandardStream::kOutput ? 1 : 2) != 0;
}

bool enableTerminalColours(StandardStream stream) {
  if (!isTerminal(stream)) return false;
  const HANDLE console =
      ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(console, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  // The console outlives the program: its mode is given back at exit, once
  // for each stream (both may share one console).
  static HANDLE changed[2] = {nullptr, nullptr};
  static DWORD previous[2] = {0, 0};
  const int slot = stream == StandardStream::kOutput ? 0 : 1;
  changed[slot] = console;
  previous[slot] = mode;
  std::atexit([] {
    for (int i = 1; i >= 0; --i) {
      if (changed[i] != nullptr) ::SetConsoleMode(changed[i], previous[i]);
    }
  });
  return true;
}

bool writeStandardOutput(std::string_view text, std::string& error) {
  while (!text.empty()) {
    const unsigned chunk =
        text.size() > 0x40000000 ? 0x40000000 : static_cast<unsigned>(text.size());
    _doserrno = 0;
    const int written = ::_write(1, text.data(), chunk);
    if (written < 0) {
      // The C runtime reads a closed pipe as EINVAL; the system's own error,
      // where there is one, says what happened.
      const unsigned long system = _doserrno;
      error = system != 0 ? errorText(system) : std::strerror(errno);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool flushStandardOutput(std::string& error) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  std::clearerr(stdout);
  // The C runtime drops a buffer it failed to write and keeps no error that
  // says why: the handle, asked again with a write of nothing, tells.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
  DWORD written = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    error = errorText(ERROR_INVALID_HANDLE);
  } else if (!::WriteFile(handle, "", 0, &written, nullptr)) {
    error = lastErrorText();
  } else {
    error = "an earlier write failed";
  }
  return false;
}

void openStandardErrorIfClosed() {
  // A program started without a standard error has no handle behind
  // descriptor 2 (-2, or nothing at all).
  if (::_get_osfhandle(2) >= 0) return;
  const int null = ::_open("NUL", _O_WRONLY);
  if (null < 0 || null == 2) return;
  ::_dup2(null, 2);
  ::_close(null);
}

StandardOutputToError::StandardOutputToError() : saved_(divertStandardOutput()) {}

StandardOutputToError::~StandardOutputToError() { restoreStandardOutput(saved_); }

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
  std::wstring wideName;
  std::wstring wideValue;
  if (name.empty() || !toWide(name, wideName) || !toWide(value, wideValue)) return false;
  // An empty value stays a value (as with setenv), which the C runtime's
  // _putenv cannot express; environmentVariable() reads this block.
  return ::SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0;
}

std::optional<std::string> environmentVariable(const std::string& name) {
  std::wstring wideName;
  if (name.empty() || !toWide(name, wideName)) return std::nullopt;
  ::SetLastError(ERROR_SUCCESS);
  std::wstring value(64, L'\0');
  for (;;) {
    const DWORD length =
        ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return toUtf8(value);
    }
    value.resize(length);
  }
}

std::string hostName() {
  char buffer[1024] = "";
  if (::gethostname(buffer, sizeof buffer) != 0) return std::string();
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

void releaseFreedMemory() { _heapmin(); }

std::uint64_t totalPhysicalMemoryBytes() {
  MEMORYSTATUSEX status;
  std::memset(&status, 0, sizeof status);
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}

std::int32_t processorCount() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<std::int32_t>(info.dwNumberOfProcessors) : 1;
}

const char* osType() { return "WIN"; }
const char* platformName() { return "win64"; }

char pathListSeparator() { return ';'; }

bool fileNamesIgnoreCase() { return true; }

bool isAbsolutePath(const std::string& path) {
  // Only a name with neither a separator nor a drive at its start is relative
  // to the working directory: "\\dir" is rooted on the working directory's
  // drive and "C:dir" relative to drive C's own directory.
  return !path.empty() && (isSeparator(path[0]) || startsWithDrive(path));
}

std::string absolutePath(const std::string& path) {
  // A rooted name keeps its form, which names the same file while the
  // working directory's drive stays; the drive's own directory of "C:dir"
  // is known to the system alone.
  if (isFullyQualified(path) || (!path.empty() && isSeparator(path[0]))) return path;
  if (startsWithDrive(path)) {
    std::wstring wide;
    if (!toWide(path, wide)) return path;
    const std::wstring full = fullPath(wide);
    return full.empty() ? path : toUtf8(full);
  }
  const std::string base = currentDirectory();
  if (base.empty()) return path;
  return joinPath(base, path);
}

bool isDirectorySeparator(char c) { return isSeparator(c); }

std::string_view directorySeparatorAfter(std::string_view directory) {
  if (directory.size() == 2 && startsWithDrive(directory)) return "";
  if (directory.starts_with(kVerbatimPrefix)) {
    return isSeparator(directory.back()) ? "" : "\\";
  }
  return "/";
}

std::string currentDirectory() {
  return withoutVerbatimPrefix(toUtf8(fillBuffer(
      [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); })));
}

std::string executableDirectory() {
  const std::string path = withoutVerbatimPrefix(toUtf8(fillBuffer([](wchar_t* buffer, DWORD size) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, size);
    // A truncated name comes back as the whole buffer: ask for more.
    return length == size ? size : length;
  })));
  const auto separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

void useUtf8Console() {
  // Only a console has a code page; redirected output is passed on as the
  // UTF-8 bytes the program writes. The console outlives the program, so its
  // code page is given back at exit.
  static const UINT previous = ::GetConsoleOutputCP();
  if (previous == 0 || previous == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8)) return;
  std::atexit([] { ::SetConsoleOutputCP(previous); });
}

FileStatus fileStatus(const std::string& path) {
  FileStatus status;
  std::wstring widePath;
  if (!systemPath(path, widePath)) return status;
  // Opening with no access rights follows symbolic links and works for
  // directories too (with FILE_FLAG_BACKUP_SEMANTICS).
  const Handle file(::CreateFileW(widePath.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (meansMissing(error)) return status;
    status.kind = FileKind::kError;
    status.error = errorText(error);
    return status;
  }
  FILE_STANDARD_INFO info;
  if (!standardInfoOf(file.get(), info)) {
    status.kind = FileKind::kOther;
    return status;
  }
  status.size = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  if (info.Directory) {
    status.kind = FileKind::kDirectory;
  } else if (::GetFileType(file.get()) == FILE_TYPE_DISK) {
    status.kind = FileKind::kRegular;
  } else {
    status.kind = FileKind::kOther;
  }
  return status;
}

bool readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& content,
                     std::string& error, std::uint64_t* sizeOverLimit) {
  std::wstring widePath;
  if (!systemPath(path, widePath)) {
    error = kNotUtf8;
    return false;
  }
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open, so that it is named as
  // such below instead of as "access denied".
  const Handle file(::CreateFileW(widePath.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    error = lastErrorText();
    return false;
  }
  FILE_STANDARD_INFO info;
  if (!standardInfoOf(file.get(), info)) {
    error = "is not a regular file";
    return false;
  }
  if (info.Directory) {
    error = "is a directory";
    return false;
  }
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    error = "is not a regular file";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  const std::string tooLarge = "is larger than the limit of " + std::to_string(maxBytes) + " bytes";
  if (size > maxBytes) {
    error = tooLarge;
    if (sizeOverLimit != nullptr) *sizeOverLimit = size;
    return false;
  }
  content.clear();
  content.resize(static_cast<std::size_t>(size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      // The file may have grown since it was opened; read on, within the
      // limit. The probe comes first, so that a file read whole costs no
      // second buffer.
      char probe;
      DWORD extra = 0;
      if (!::ReadFile(file.get(), &probe, 1, &extra, nullptr)) {
        error = lastErrorText();
        return false;
      }
      if (extra == 0) break;
      if (content.size() >= maxBytes) {
        error = tooLarge;
        return false;
      }
      const std::uint64_t grown = content.size() * 2 + 4096;
      content.resize(static_cast<std::size_t>(grown < maxBytes ? grown : maxBytes));
      content[filled++] = probe;
      continue;
    }
    const std::size_t left = content.size() - filled;
    DWORD got = 0;
    if (!::ReadFile(file.get(), content.data() + filled,
                    left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left), &got, nullptr)) {
      error = lastErrorText();
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  content.resize(filled);
  return true;
}

std::unique_ptr<PrivateCopy> PrivateCopy::make(std::string& error) {
  const std::wstring directory =
      fillBuffer([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
  if (directory.empty()) {
    error = "cannot find the temporary directory: " + lastErrorText();
    return nullptr;
  }
  // Deleted when its last handle closes, however the process ends; others
  // open it only with FILE_SHARE_DELETE, as the platform layer does. The
  // user's temporary directory is the user's alone.
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring name;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    name = directory + L"dfwconfig-copy-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount64() + attempt) + L".tmp";
    file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot make a temporary file in " + toUtf8(directory) + ": " + lastErrorText();
    return nullptr;
  }
  return std::unique_ptr<PrivateCopy>(
      new PrivateCopy(toUtf8(name), {}, reinterpret_cast<std::intptr_t>(file)));
}

bool PrivateCopy::append(std::string_view text, std::string& error) {
  if (writeAll(reinterpret_cast<HANDLE>(handle_), text)) return true;
  error = "cannot write the copy to " + path_ + ": " + lastErrorText();
  return false;
}

std::unique_ptr<PrivateCopy> PrivateCopy::ofStandardInput(std::uint64_t maxBytes,
                                                          std::string& error) {
  std::unique_ptr<PrivateCopy> copy = make(error);
  if (!copy) return nullptr;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) {
    error = "cannot read standard input: " + errorText(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  char buffer[65536];
  std::uint64_t total = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(input, buffer, sizeof buffer, &got, nullptr)) {
      // The writing end of a pipe closed: the end of the input.
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      error = "cannot read standard input: " + lastErrorText();
      return nullptr;
    }
    if (got == 0) break;
    total += got;
    if (total > maxBytes) {
      error = "standard input is larger than the limit of " + std::to_string(maxBytes) + " bytes";
      return nullptr;
    }
    if (!copy->append(std::string_view(buffer, got), error)) return nullptr;
  }
  return copy;
}

std::unique_ptr<PrivateCopy> PrivateCopy::ofText(std::string_view text, std::string& error) {
  std::unique_ptr<PrivateCopy> copy = make(error);
  if (!copy || !copy->append(text, error)) return nullptr;
  return copy;
}

PrivateCopy::~PrivateCopy() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

ProtocolStreams::ProtocolStreams() : output_(divertStandardOutput()) {
  if (output_ >= 0) ::_setmode(output_, _O_BINARY);
}

ProtocolStreams::~ProtocolStreams() { restoreStandardOutput(output_); }

std::size_t ProtocolStreams::read(char* buffer, std::size_t size, std::string& error) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) {
    error = errorText(ERROR_INVALID_HANDLE);
    return 0;
  }
  DWORD got = 0;
  if (::ReadFile(input, buffer, size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size), &got,
                 nullptr)) {
    return got;
  }
  // The writing end of a pipe closed: the end of the input.
  if (::GetLastError() != ERROR_BROKEN_PIPE) error = lastErrorText();
  return 0;
}

bool ProtocolStreams::write(std::string_view text, std::string& error) {
  while (!text.empty()) {
    const unsigned chunk =
        text.size() > 0x40000000 ? 0x40000000 : static_cast<unsigned>(text.size());
    _doserrno = 0;
    const int written = output_ < 0 ? -1 : ::_write(output_, text.data(), chunk);
    if (written < 0) {
      const unsigned long system = _doserrno;
      error = system != 0 ? errorText(system) : std::strerror(output_ < 0 ? EBADF : errno);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool directoryEntries(const std::string& path, std::vector<std::string>& names,
                      std::string& error) {
  names.clear();
  std::wstring pattern;
  if (!systemPath(joinPath(path, "*"), pattern)) {
    error = kNotUtf8;
    return false;
  }
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    error = lastErrorText();
    return false;
  }
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(toUtf8(name));
  } while (::FindNextFileW(find, &entry));
  const DWORD end = ::GetLastError();
  ::FindClose(find);
  if (end != ERROR_NO_MORE_FILES) {
    error = errorText(end);
    return false;
  }
  return true;
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::string& path, std::string& error) {
  std::wstring widePath;
  if (!systemPath(path, widePath)) {
    error = path + ": " + kNotUtf8;
    return nullptr;
  }
  // With an absolute path the DLL's own directory is searched first for the
  // DLLs it imports; the flag is undefined for relative paths. No dialog box
  // on failure: the caller reports it.
  DWORD previousMode = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  const bool fullyQualified = isFullyQualified(path) || widePath.starts_with(kWideVerbatimPrefix);
  HMODULE module = ::LoadLibraryExW(widePath.c_str(), nullptr,
                                    fullyQualified ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  const DWORD loadError = ::GetLastError();
  ::SetThreadErrorMode(previousMode, nullptr);
  if (module == nullptr) {
    error = path + ": " + errorText(loadError);
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

DynamicLibrary::~DynamicLibrary() { ::FreeLibrary(static_cast<HMODULE>(handle_)); }

void* DynamicLibrary::symbol(const char* name) const {
  const FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
  void* pointer = nullptr;
  static_assert(sizeof pointer == sizeof address);
  std::memcpy(&pointer, &address, sizeof pointer);
  return pointer;
}

}  // namespace QSK::Platform
