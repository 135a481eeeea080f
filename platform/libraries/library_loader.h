// Shared libraries that a process maps only when it first needs them, not when it starts: the
// platform and the programs load the big libraries they use now and then (drawing, CUPS) this way,
// so that a print job maps and relocates only what it uses.
#pragma once

namespace qvx::libraries {

// The library's handle, loaded with its symbols kept to itself (RTLD_LOCAL). A library that is not
// installed ends the program with a message: the caller cannot go on without it.
void* LoadOnFirstUse(const char* library);

// The library's function, or the end of the program with a message when it has none.
void* FunctionOf(void* handle, const char* library, const char* name);

template <class Function>
void Resolve(void* handle, const char* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(FunctionOf(handle, library, name));
}

}  // namespace qvx::libraries
