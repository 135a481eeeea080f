// A process-wide table of handles to shared objects, for every piece that hands out handles of
// its own kind (kernel objects, printers, device contexts). Values step by four from the kind's
// first value and are never reused while the process runs, so a stale handle cannot reach a later
// object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace qvx::base {

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(uintptr_t first) : next_(first) {}

  // A value bound to nothing yet, for an object that must know its handle while it is built.
  uintptr_t Reserve() {
    std::lock_guard guard(lock_);
    return Next();
  }

  void Bind(uintptr_t value, std::shared_ptr<T> object) {
    std::lock_guard guard(lock_);
    objects_[value] = std::move(object);
  }

  uintptr_t Add(std::shared_ptr<T> object) {
    std::lock_guard guard(lock_);
    const uintptr_t value = Next();
    objects_.emplace(value, std::move(object));
    return value;
  }

  std::shared_ptr<T> Find(uintptr_t value) {
    std::lock_guard guard(lock_);
    const auto found = objects_.find(value);
    return found == objects_.end() ? nullptr : found->second;
  }

  // The object the value named, or null when it named none. It is handed back so that it is
  // destroyed outside the lock.
  std::shared_ptr<T> Remove(uintptr_t value) {
    std::lock_guard guard(lock_);
    const auto found = objects_.find(value);
    if (found == objects_.end()) return nullptr;
    std::shared_ptr<T> removed = std::move(found->second);
    objects_.erase(found);
    return removed;
  }

 private:
  uintptr_t Next() {
    const uintptr_t value = next_;
    next_ += 4;
    return value;
  }

  std::mutex lock_;
  std::map<uintptr_t, std::shared_ptr<T>> objects_;
  uintptr_t next_;
};

}  // namespace qvx::base
