// The reference of the Windows start-up benchmark (bench/run-bench): a C++
// program that does nothing but what any C++ program does, started the way
// dfwconfig.exe is (the toolchain's C++ runtime DLLs beside it).
#include <iostream>

int main() {
  std::cout << std::flush;
  return 0;
}
