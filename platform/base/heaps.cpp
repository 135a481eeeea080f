// Heaps: each one knows its blocks, so a block freed twice or on the wrong heap is refused
// instead of corrupting memory, and destroying a heap frees what is left in it.
#include <winbase.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Owns malloc blocks and records the size asked for each. lock_ guards the map; a caller's pointer
// is looked up there before it reaches realloc or free, so an unknown one is only compared, never
// touched.
class Heap {
 public:
  ~Heap() {
    for (auto& [block, size] : blocks_) std::free(block);
  }

  void* Allocate(SIZE_T bytes, bool zero) {
    // One byte stands in for an empty request, since malloc(0) may return null. The map still
    // records the 0 asked for, and HeapSize reports that.
    void* block = zero ? std::calloc(1, bytes == 0 ? 1 : bytes) : std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) return nullptr;
    std::lock_guard guard(lock_);
    blocks_.emplace(block, bytes);
    return block;
  }

  void* Reallocate(void* block, SIZE_T bytes, bool zero) {
    std::lock_guard guard(lock_);
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return nullptr;
    // The lock is held across realloc: the old address may be released and go to another thread's
    // malloc at once, but that thread cannot record it until the old entry is gone. When realloc
    // fails it leaves the block alone, and the entry stays too.
    void* moved = std::realloc(block, bytes == 0 ? 1 : bytes);
    if (moved == nullptr) return nullptr;
    const SIZE_T old = it->second;
    blocks_.erase(it);
    // Clears just the growth: from 10 to 16 bytes, offsets 10 to 15.
    if (zero && bytes > old) std::memset(static_cast<char*>(moved) + old, 0, bytes - old);
    blocks_.emplace(moved, bytes);
    return moved;
  }

  bool Free(void* block) {
    std::lock_guard guard(lock_);
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    blocks_.erase(it);
    std::free(block);
    return true;
  }

  // (SIZE_T)-1 for a block that is not this heap's.
  SIZE_T SizeOf(const void* block) {
    std::lock_guard guard(lock_);
    const auto it = blocks_.find(const_cast<void*>(block));
    return it == blocks_.end() ? static_cast<SIZE_T>(-1) : it->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<void*, SIZE_T> blocks_;
};

struct HeapSet {
  std::mutex lock;
  std::unordered_map<Heap*, std::unique_ptr<Heap>> heaps;
};

HeapSet& Heaps() {
  static HeapSet set;
  return set;
}

Heap& ProcessHeap() {
  // The initialiser runs once and takes the set's lock. std::mutex is not recursive, so a first
  // call made with that lock held would deadlock; Find and HeapCreate therefore call ProcessHeap
  // before they lock.
  static Heap* heap = [] {
    auto created = std::make_unique<Heap>();
    Heap* raw = created.get();
    std::lock_guard guard(Heaps().lock);
    Heaps().heaps.emplace(raw, std::move(created));
    return raw;
  }();
  return *heap;
}

Heap* Find(HANDLE handle) {
  ProcessHeap();
  HeapSet& set = Heaps();
  std::lock_guard guard(set.lock);
  // The handle is only compared as a key, so a value that names no heap is refused without being
  // dereferenced.
  const auto it = set.heaps.find(static_cast<Heap*>(handle));
  if (it == set.heaps.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace

extern "C" HANDLE WINAPI GetProcessHeap() { return &ProcessHeap(); }

extern "C" HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T) {
  ProcessHeap();
  auto heap = std::make_unique<Heap>();
  Heap* handle = heap.get();
  HeapSet& set = Heaps();
  std::lock_guard guard(set.lock);
  set.heaps.emplace(handle, std::move(heap));
  return handle;
}

extern "C" BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  if (hHeap == GetProcessHeap()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Declared before the guard and so destroyed after it: the heap's blocks are freed once the
  // set's lock is released.
  std::unique_ptr<Heap> destroyed;
  HeapSet& set = Heaps();
  std::lock_guard guard(set.lock);
  const auto it = set.heaps.find(static_cast<Heap*>(hHeap));
  if (it == set.heaps.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  destroyed = std::move(it->second);
  set.heaps.erase(it);
  return TRUE;
}

extern "C" LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  Heap* heap = Find(hHeap);
  if (heap == nullptr) return nullptr;
  void* block = heap->Allocate(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

extern "C" LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  Heap* heap = Find(hHeap);
  if (heap == nullptr) return nullptr;
  void* block = heap->Reallocate(lpMem, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
  if (block == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return block;
}

extern "C" BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  // Null succeeds before the heap is looked up, so even an unknown heap handle gives TRUE here.
  if (lpMem == nullptr) return TRUE;
  Heap* heap = Find(hHeap);
  if (heap == nullptr) return FALSE;
  if (heap->Free(lpMem)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

extern "C" SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  Heap* heap = Find(hHeap);
  if (heap == nullptr) return static_cast<SIZE_T>(-1);
  return heap->SizeOf(lpMem);
}
