// fontconfig keeps a few blocks of its one-time set-up unreachable for the life of the process;
// the leak checker of sanitizer builds is told so, for every program that uses fonts.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
