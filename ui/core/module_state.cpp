/*
 * Keeps the module's instance handle and two counts in atomics, so threads can update them without
 * a lock; the module is in use until both counts are back at zero.
 */
#include "module_state.h"

#include <atomic>

namespace panelkit {

namespace {

std::atomic<HINSTANCE> instanceHandle{nullptr};
std::atomic<long> lockCount{0};
std::atomic<long> objectCount{0};

}  // namespace

HINSTANCE ModuleInstance() { return instanceHandle.load(); }
void SetModuleInstance(HINSTANCE instance) { instanceHandle.store(instance); }

void LockServer(bool lock) { lock ? ++lockCount : --lockCount; }
void ObjectCreated() { ++objectCount; }
void ObjectDestroyed() { --objectCount; }

bool ModuleInUse() { return objectCount.load() != 0 || lockCount.load() != 0; }

}  // namespace panelkit
