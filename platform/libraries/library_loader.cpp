/*
 * Wraps dlopen and dlsym so that callers get no null back: either failure prints the dlerror text
 * and aborts.
 */
#include "library_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace qvx::libraries {

namespace {

[[noreturn]] void Missing(const char* library, const char* what) {
  std::fprintf(stderr, "qvx: cannot use %s (%s): %s\n", library, what, dlerror());
  std::abort();
}

}  // namespace

void* LoadOnFirstUse(const char* library) {
  // RTLD_NOW resolves every function while loading, so an unresolved one fails here and not
  // mid-job.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) Missing(library, "not loaded");
  return handle;
}

void* FunctionOf(void* handle, const char* library, const char* name) {
  void* function = dlsym(handle, name);
  if (function == nullptr) Missing(library, name);
  return function;
}

}  // namespace qvx::libraries
