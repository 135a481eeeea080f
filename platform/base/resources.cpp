// Resources compiled into loaded modules: lookup, data and strings.
#include <winuser.h>

#include <cstring>
#include <optional>

#include "base/module_resources.h"

namespace {

using qvx::base::ResourceDirectory;
using qvx::base::ResourceEntry;

// Resources are named by number only; a string name or type finds nothing.
std::optional<uint32_t> Ordinal(LPCWSTR name) {
  // IS_INTRESOURCE holds when the pointer's value fits in 16 bits, which is how MAKEINTRESOURCE
  // passes a number. Null would pass that test as 0, so it is ruled out separately.
  if (name == nullptr || !IS_INTRESOURCE(name)) return std::nullopt;
  return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name));
}

// This address is what an HRSRC holds: Find hands it out and EntryOf compares against it, so both
// have to compute it the same way.
const unsigned char* EntryAddress(const ResourceDirectory& directory, uint32_t index) {
  return directory.bytes() + sizeof(qvx::base::ResourceDirectoryHeader) + index * sizeof(ResourceEntry);
}

// The entry a handle from FindResourceW stands for, checked to belong to the module.
std::optional<ResourceEntry> EntryOf(const ResourceDirectory& directory, HRSRC handle) {
  // The handle is compared but not dereferenced, so null or a handle from another module matches
  // no entry.
  const auto* address = reinterpret_cast<const unsigned char*>(handle);
  for (uint32_t i = 0; i < directory.count(); ++i)
    if (EntryAddress(directory, i) == address) return directory.Entry(i);
  return std::nullopt;
}

HRSRC Find(HMODULE module, LPCWSTR name, LPCWSTR type, std::optional<WORD> language) {
  const auto directory = qvx::base::LoadedModuleResources(module);
  if (!directory) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const auto typeId = Ordinal(type);
  const auto nameId = Ordinal(name);
  // The two flags record how far the closest entry matched, which picks the error after the loop:
  // wrong type, wrong name, or only the language missing.
  bool typeFound = false;
  bool nameFound = false;
  for (uint32_t i = 0; i < directory->count(); ++i) {
    const ResourceEntry entry = directory->Entry(i);
    if (!typeId || entry.type != *typeId) continue;
    typeFound = true;
    if (!nameId || entry.name != *nameId) continue;
    nameFound = true;
    // No language, or language 0, takes the first entry of that type and name, whatever its
    // language.
    if (language && *language != 0 && entry.language != *language) continue;
    // The handle is the entry's place in the module's directory, valid while the module is loaded.
    return reinterpret_cast<HRSRC>(const_cast<unsigned char*>(EntryAddress(*directory, i)));
  }
  SetLastError(!typeFound   ? ERROR_RESOURCE_TYPE_NOT_FOUND
               : !nameFound ? ERROR_RESOURCE_NAME_NOT_FOUND
                            : ERROR_RESOURCE_LANG_NOT_FOUND);
  return nullptr;
}

}  // namespace

extern "C" HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  return Find(hModule, lpName, lpType, std::nullopt);
}

// Type comes before name here, the reverse of FindResourceW and of Find. Both have the same C++
// type, so the compiler would not notice a mix-up.
extern "C" HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  return Find(hModule, lpName, lpType, wLanguage);
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const auto directory = qvx::base::LoadedModuleResources(hModule);
  const auto entry = directory ? EntryOf(*directory, hResInfo) : std::nullopt;
  if (!entry) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The offset counts from the start of the directory, and the handle returned is the address of
  // the data itself.
  return const_cast<unsigned char*>(directory->bytes() + entry->offset);
}

// Resource data stays in the module's image: locking is the identity and freeing does nothing.
extern "C" LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

// For this function FALSE is the result that means success.
extern "C" BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

extern "C" DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const auto directory = qvx::base::LoadedModuleResources(hModule);
  const auto entry = directory ? EntryOf(*directory, hResInfo) : std::nullopt;
  if (!entry) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return entry->size;
}

extern "C" int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Leaves an empty string behind if a later step fails. With a size of 0 the buffer is not a
  // character array, so nothing is written yet.
  if (cchBufferMax > 0) lpBuffer[0] = 0;
  const auto directory = qvx::base::LoadedModuleResources(hInstance);
  // The upper bits of the id pick the block, numbered from 1, and the low four bits the slot in
  // it: id 35 is in block (35 >> 4) + 1 = 3, slot 35 & 15 = 3.
  const auto block = directory ? qvx::base::FindResourceBytes(*directory, *Ordinal(RT_STRING), (uID >> 4) + 1) : std::nullopt;
  if (!block) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // A block holds 16 strings, each a 16-bit length and that many UTF-16 units.
  const unsigned char* at = block->data;
  const unsigned char* end = block->data + block->size;
  uint16_t length = 0;
  // Blocks have no index, so earlier slots are stepped over by their lengths. The length field and
  // then the text are checked against the block's end before use, so a block cut short ends in an
  // error.
  for (UINT slot = 0;; ++slot) {
    if (end - at < 2) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return 0;
    }
    std::memcpy(&length, at, 2);
    at += 2;
    if (static_cast<size_t>(end - at) < length * 2u) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return 0;
    }
    if (slot == (uID & 15)) break;
    at += length * 2u;
  }
  // A slot without a string has length 0, so an empty string is reported as missing too.
  if (length == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  const auto* text = reinterpret_cast<const WCHAR*>(at);
  // A size of 0 asks for the text in place: lpBuffer then points to a pointer, which receives the
  // address inside the block. The text there is counted, not terminated, so the caller needs the
  // returned length.
  if (cchBufferMax == 0) {
    const LPCWSTR pointer = text;
    std::memcpy(lpBuffer, &pointer, sizeof pointer);
    return length;
  }
  // One unit is kept for the terminator: a string of 10 units with a buffer of 5 copies 4 and
  // returns 4.
  const int copied = length < cchBufferMax ? length : cchBufferMax - 1;
  std::memcpy(lpBuffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
  lpBuffer[copied] = 0;
  return copied;
}
