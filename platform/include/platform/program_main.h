// The entry point of a program that takes its arguments as text. The
// platform layer's own main (library qsk_program_main) calls programMain
// with the arguments as UTF-8 whatever the console's code page: on Windows
// from the UTF-16 command line as the C runtime splits it (wmain), an
// unpaired surrogate as platform.h's paths carry it; on POSIX systems the
// bytes as they stand. A program links qsk_program_main and defines
// programMain instead of main; its result is the exit status.
#pragma once

#include <string>
#include <vector>

int programMain(const std::vector<std::string>& arguments);
