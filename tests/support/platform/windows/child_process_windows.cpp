#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/windows/wide_text.h"
#include "tests/support/platform/child_process.h"

namespace QSK::Testing {
namespace {

// The platform layer's conversion (wide_text.h). Bytes that no Windows text
// holds are given to the child as U+FFFD.
std::wstring toWide(const std::string& text) { return Platform::detail::toWideReplacing(text); }

using Platform::detail::toUtf8;

// Windows programs write "\r\n" to a standard output in text mode; the
// callers compare with "\n" on every system.
std::string unixLineEnds(std::string text) {
  std::string::size_type kept = 0;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

// One argument as the C runtime's command-line parser reads it back.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

struct NoCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
  }
};

// This process's environment with the changes of `options`, as a block for
// CreateProcessW. Names compare without regard to case, as Windows does.
std::wstring environmentBlock(const ProcessOptions& options) {
  std::map<std::wstring, std::wstring, NoCase> entries;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    // Entries such as "=C:=C:\dir" start with their separator.
    const auto eq = text.find(L'=', 1);
    if (eq != std::wstring::npos) entries[text.substr(0, eq)] = text.substr(eq + 1);
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  for (const auto& [key, value] : options.environment) {
    if (value) {
      entries[toWide(key)] = toWide(*value);
    } else {
      entries.erase(toWide(key));
    }
  }
  std::wstring block;
  for (const auto& [key, value] : entries) {
    block += key + L"=" + value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  void reset() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A pipe whose end `parentEnd` (0 read, 1 write) stays in this process and is
// not inherited.
void makePipe(Handle& read, Handle& write, int parentEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(read.out(), write.out(), &inherit, 0)) throw std::runtime_error("pipe failed");
  ::SetHandleInformation(parentEnd == 0 ? read.get() : write.get(), HANDLE_FLAG_INHERIT, 0);
}

void drain(HANDLE pipe, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    into.append(buffer, got);
}

// Child ends of pipes are inheritable only while their child is created, so
// that no other child started meanwhile holds them open.
std::mutex creation;

std::string readWhole(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws when `path` cannot be given `content` whole (a full disk shows at
// the close): a short script would leave its caller waiting for a status.
void writeWhole(const std::wstring& path, const std::string& content) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + toUtf8(path));
}

// Single quotes for the POSIX shell.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

using UnixNameFunction = char*(CDECL*)(const wchar_t*);
using DosNameFunction = wchar_t*(CDECL*)(const char*);

// Wine's own conversions between its Windows and Unix names; null on
// Windows itself.
template <typename Function>
Function wineFunction(const char* name) {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  const FARPROC address = ::GetProcAddress(kernel, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

std::wstring dosPath(const std::string& unixPath) {
  const auto convert = wineFunction<DosNameFunction>("wine_get_dos_file_name");
  if (convert == nullptr) return std::wstring();
  wchar_t* converted = convert(unixPath.c_str());
  if (converted == nullptr) return std::wstring();
  std::wstring result = converted;
  ::HeapFree(::GetProcessHeap(), 0, converted);
  return result;
}

// A fresh directory under the temporary directory.
std::wstring makeWorkDirectory() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0) throw std::runtime_error("no temporary directory");
  for (unsigned attempt = 0;; ++attempt) {
    const std::wstring path = std::wstring(base, length) + L"qsk-host-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (::CreateDirectoryW(path.c_str(), nullptr)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      throw std::runtime_error("cannot make a temporary directory");
    }
  }
}

void removeWorkDirectory(const std::wstring& directory) {
  for (const wchar_t* name : {L"\\in", L"\\out", L"\\err", L"\\status", L"\\run.sh"}) {
    ::DeleteFileW((directory + name).c_str());
  }
  ::RemoveDirectoryW(directory.c_str());
}

// Whether `path` is a Linux program (an ELF file), which under wine runs
// only on the Linux side.
bool isHostSystemProgram(const std::string& path) {
  char magic[4] = {};
  std::ifstream(toWide(path).c_str(), std::ios::binary).read(magic, sizeof magic);
  return std::memcmp(magic,
                     "\x7f"
                     "ELF",
                     4) == 0;
}

bool isDrivePath(const std::string& text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

// A Linux program started from here, with the Windows paths among its
// arguments and its working directory given as the Linux side names them.
ProcessResult runOnHostSide(const std::vector<std::string>& argv, const ProcessOptions& options) {
  std::vector<std::string> hostArgv;
  if (options.timeoutSeconds > 0) {
    hostArgv = {"/usr/bin/timeout", "--signal=KILL", std::to_string(options.timeoutSeconds)};
  }
  for (const std::string& argument : argv) {
    const std::string host = isDrivePath(argument) ? hostSystemPath(argument) : std::string();
    hostArgv.push_back(host.empty() ? argument : host);
  }
  ProcessOptions hostOptions = options;
  hostOptions.timeoutSeconds = 0;
  if (!options.workingDirectory.empty()) {
    hostOptions.workingDirectory = hostSystemPath(options.workingDirectory);
  }
  return runHostSystemProgram(hostArgv, hostOptions);
}

}  // namespace

ProcessResult runChild(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (isHostSystemProgram(argv.at(0)) && hostSystemReachable()) return runOnHostSide(argv, options);
  std::wstring commandLine;
  for (const std::string& argument : argv) {
    if (!commandLine.empty()) commandLine += L' ';
    appendQuoted(commandLine, toWide(argument));
  }
  std::wstring environment = environmentBlock(options);
  const std::wstring application = toWide(argv.at(0));
  const std::wstring directory = toWide(options.workingDirectory);

  if (options.output == ProcessOptions::Output::kFullDevice) {
    throw std::runtime_error("Windows has no device that is always full");
  }
  Handle inRead, inWrite, outRead, outWrite, errRead, errWrite, brokenRead, brokenWrite;
  PROCESS_INFORMATION process{};
  {
    const std::lock_guard lock(creation);
    makePipe(inRead, inWrite, 1);
    makePipe(outRead, outWrite, 0);
    makePipe(errRead, errWrite, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = options.inputClosed ? nullptr : inRead.get();
    startup.hStdError = options.errorClosed ? nullptr : errWrite.get();
    // The child shares this console (no CREATE_NO_WINDOW): with a console of
    // its own, a missing standard output would be given the console's.
    switch (options.output) {
      case ProcessOptions::Output::kCaptured:
      case ProcessOptions::Output::kFullDevice:
        startup.hStdOutput = outWrite.get();
        break;
      case ProcessOptions::Output::kClosed:
        startup.hStdOutput = nullptr;
        break;
      case ProcessOptions::Output::kBrokenPipe:
        makePipe(brokenRead, brokenWrite, 0);
        brokenRead.reset();
        startup.hStdOutput = brokenWrite.get();
        break;
    }
    // Wine reports a process it could not start for want of resources just
    // then (a busy machine) as an internal error; that is worth a retry.
    BOOL created = FALSE;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 5; ++attempt) {
      created =
          ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT, environment.data(),
                           directory.empty() ? nullptr : directory.c_str(), &startup, &process);
      error = ::GetLastError();
      if (created || error != ERROR_INTERNAL_ERROR) break;
      ::Sleep(200);
    }
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    brokenWrite.reset();
    if (!created) {
      throw std::runtime_error("cannot run " + argv[0] + ": error " + std::to_string(error));
    }
  }
  const Handle processHandle(process.hProcess);
  const Handle threadHandle(process.hThread);

  // Feed standard input and drain both outputs together, so that a child
  // writing much to either never blocks.
  ProcessResult result;
  std::string out, err;
  std::thread outReader([&] { drain(outRead.get(), out); });
  std::thread errReader([&] { drain(errRead.get(), err); });
  std::thread inWriter([&] {
    const char* data = options.input.data();
    std::size_t left = options.input.size();
    DWORD put = 0;
    while (left > 0 && ::WriteFile(inWrite.get(), data, static_cast<DWORD>(left), &put, nullptr)) {
      data += put;
      left -= put;
    }
    inWrite.reset();
  });
  const DWORD waitMillis =
      options.timeoutSeconds > 0 ? static_cast<DWORD>(options.timeoutSeconds) * 1000 : INFINITE;
  bool killed = false;
  if (::WaitForSingleObject(process.hProcess, waitMillis) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, 137);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    killed = true;
  }
  inWriter.join();
  outReader.join();
  errReader.join();
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  result.exitCode = killed ? 137 : static_cast<int>(exitCode);
  result.out = unixLineEnds(std::move(out));
  result.err = unixLineEnds(std::move(err));
  return result;
}

std::string hostSystemPath(const std::string& path) {
  const auto convert = wineFunction<UnixNameFunction>("wine_get_unix_file_name");
  if (convert == nullptr) return std::string();
  char* converted = convert(toWide(path).c_str());
  if (converted == nullptr) return std::string();
  std::string result = converted;
  ::HeapFree(::GetProcessHeap(), 0, converted);
  return result;
}

bool hostSystemReachable() { return !dosPath("/bin/sh").empty(); }

ProcessResult runHostSystemProgram(const std::vector<std::string>& argv,
                                   const ProcessOptions& options) {
  // A Linux program that a Windows program starts under wine runs detached:
  // its exit status and output do not come back. A shell script therefore
  // runs it with its output in files and writes its status last, which this
  // side waits for.
  const std::wstring shell = dosPath("/bin/sh");
  if (shell.empty()) throw std::runtime_error("no host system to run " + argv.at(0));
  const std::wstring work = makeWorkDirectory();
  const std::string hostWork = hostSystemPath(toUtf8(work));
  std::ostringstream script;
  script << "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n";
  if (!options.workingDirectory.empty()) {
    script << "cd " << shellQuoted(options.workingDirectory) << " || exit 1\n";
  }
  // env takes its removals before its settings.
  script << "env";
  for (const auto& [key, value] : options.environment) {
    if (!value) script << " -u " << shellQuoted(key);
  }
  for (const auto& [key, value] : options.environment) {
    if (value) script << ' ' << shellQuoted(key + "=" + *value);
  }
  for (const std::string& argument : argv) script << ' ' << shellQuoted(argument);
  const std::string files = shellQuoted(hostWork);
  script << " <" << files << "/in >" << files << "/out 2>" << files << "/err\n"
         << "echo $? >" << files << "/status.tmp && mv " << files << "/status.tmp " << files
         << "/status\n";
  try {
    writeWhole(work + L"\\in", options.input);
    writeWhole(work + L"\\run.sh", script.str());
  } catch (...) {
    removeWorkDirectory(work);
    throw;
  }

  std::wstring commandLine = L"sh ";
  appendQuoted(commandLine, toWide(hostWork + "/run.sh"));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    removeWorkDirectory(work);
    throw std::runtime_error("cannot run /bin/sh: error " + std::to_string(::GetLastError()));
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  // The script's own guard (a timeout in argv) ends the program; this limit
  // only keeps a lost script from stalling the caller for ever.
  const ULONGLONG limit =
      ::GetTickCount64() +
      (options.timeoutSeconds > 0 ? options.timeoutSeconds + 60 : 900) * 1000ULL;
  const std::wstring status = work + L"\\status";
  while (::GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (::GetTickCount64() > limit) {
      removeWorkDirectory(work);
      throw std::runtime_error("no answer from " + argv.at(0));
    }
    ::Sleep(20);
  }
  ProcessResult result;
  result.exitCode = std::stoi(readWhole(status));
  result.out = unixLineEnds(readWhole(work + L"\\out"));
  result.err = unixLineEnds(readWhole(work + L"\\err"));
  removeWorkDirectory(work);
  return result;
}

}  // namespace QSK::Testing
