// Writes its arguments after the program name to standard output, each followed by a NUL byte,
// and exits with the number of arguments; the process tests read both back.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
  return argc - 1;
}
