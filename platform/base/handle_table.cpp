#include "base/handle_table.h"

#include <mutex>
#include <unordered_map>

namespace qvx::base::handle_space {
namespace {

struct Entry {
  HandleKind kind;
  std::shared_ptr<void> object;  // null while only reserved
};

struct Space {
  std::mutex lock;
  std::unordered_map<uintptr_t, Entry> entries;
  // Well away from null and from the small integers a caller might pass by mistake; multiples
  // of four, as on the platform; below 2^31, so a handle fits a 32-bit field of a payload.
  uintptr_t next = 0x10000;
};

// Never destroyed: objects still open at exit (a window and the device context it owns) would
// otherwise be destroyed while the map that holds them is being cleared, and reach back into it.
Space& TheSpace() {
  static Space& space = *new Space;
  return space;
}

}  // namespace

uintptr_t Reserve(HandleKind kind) {
  Space& space = TheSpace();
  std::lock_guard guard(space.lock);
  const uintptr_t value = space.next;
  space.next += 4;
  space.entries.emplace(value, Entry{kind, nullptr});
  return value;
}

void Bind(uintptr_t value, HandleKind kind, std::shared_ptr<void> object) {
  Space& space = TheSpace();
  std::lock_guard guard(space.lock);
  const auto found = space.entries.find(value);
  if (found != space.entries.end() && found->second.kind == kind) found->second.object = std::move(object);
}

std::shared_ptr<void> Find(uintptr_t value, HandleKind kind) {
  Space& space = TheSpace();
  std::lock_guard guard(space.lock);
  const auto found = space.entries.find(value);
  return found == space.entries.end() || found->second.kind != kind ? nullptr : found->second.object;
}

std::shared_ptr<void> Remove(uintptr_t value, HandleKind kind, bool onlyIfUnshared) {
  Space& space = TheSpace();
  std::lock_guard guard(space.lock);
  const auto found = space.entries.find(value);
  if (found == space.entries.end() || found->second.kind != kind) return nullptr;
  if (onlyIfUnshared && found->second.object.use_count() > 1) return nullptr;
  std::shared_ptr<void> removed = std::move(found->second.object);
  space.entries.erase(found);
  return removed;
}

}  // namespace qvx::base::handle_space
