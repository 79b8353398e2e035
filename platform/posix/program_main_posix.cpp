/*
 * Copies the C argument array into strings for programMain.
 */
#include "platform/program_main.h"

// The range ends before argv's closing null pointer, which std::string cannot take.
int main(int argc, char** argv) { return programMain(std::vector<std::string>(argv, argv + argc)); }
