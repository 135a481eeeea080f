// The process's one handle space. Every piece that hands out handles (kernel objects, printers,
// device contexts, graphics objects, registry keys, windows) takes its values from it, so no two
// objects of any kinds share a value, and a handle found under another kind than its own names
// nothing: each function refuses it with its own error. Values step by four and are never reused
// while the process runs, so a stale handle cannot reach a later object.
#pragma once

#include <cstdint>
#include <memory>

namespace qvx::base {

enum class HandleKind : uint8_t {
  kKernelObject,
  kPrinter,
  kDeviceContext,
  kGdiObject,
  kRegistryKey,
  kWindow,
};

// The untyped space behind every HandleTable.
namespace handle_space {
uintptr_t Reserve(HandleKind kind);
void Bind(uintptr_t value, HandleKind kind, std::shared_ptr<void> object);
std::shared_ptr<void> Find(uintptr_t value, HandleKind kind);
// `onlyIfUnshared`: removes the entry only while the table holds the object's one reference.
std::shared_ptr<void> Remove(uintptr_t value, HandleKind kind, bool onlyIfUnshared);
}  // namespace handle_space

// One kind's view of the space, holding objects of type T.
template <typename T>
class HandleTable {
 public:
  explicit constexpr HandleTable(HandleKind kind) : kind_(kind) {}

  // A value of this kind bound to nothing yet, for an object that must know its handle while it
  // is built. Find answers null for it until it is bound.
  uintptr_t Reserve() const { return handle_space::Reserve(kind_); }

  // Binds a value reserved for this kind; a value of another kind is left alone.
  void Bind(uintptr_t value, std::shared_ptr<T> object) const {
    handle_space::Bind(value, kind_, std::move(object));
  }

  uintptr_t Add(std::shared_ptr<T> object) const {
    const uintptr_t value = Reserve();
    Bind(value, std::move(object));
    return value;
  }

  // Null for a value that names no object of this kind.
  std::shared_ptr<T> Find(uintptr_t value) const {
    return std::static_pointer_cast<T>(handle_space::Find(value, kind_));
  }

  // The object the value named, or null when it named none of this kind. It is handed back so
  // that it is destroyed outside the table's lock.
  std::shared_ptr<T> Remove(uintptr_t value) const {
    return std::static_pointer_cast<T>(handle_space::Remove(value, kind_, false));
  }

  // As Remove, but only while nobody else holds the object (a graphics object selected into a
  // device context stays).
  std::shared_ptr<T> RemoveUnshared(uintptr_t value) const {
    return std::static_pointer_cast<T>(handle_space::Remove(value, kind_, true));
  }

 private:
  HandleKind kind_;
};

}  // namespace qvx::base
