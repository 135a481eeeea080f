// Component objects of the platform and its plug-ins: reference counting and interface lookup for
// an object behind one interface, the class factory that makes such objects, and the body of a
// module's DllGetClassObject for its one class.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <new>

namespace qvx {

// How long an object lives: until its last Release, or (an object of static storage) as long as
// the process.
enum class Lifetime { kCounted, kProcess };

// Answers IUnknown and `kInterfaceId`. Made with one reference.
template <typename Interface, const IID& kInterfaceId, Lifetime kLifetime = Lifetime::kCounted>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == kInterfaceId) {
      *ppv = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0 && kLifetime == Lifetime::kCounted) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// What IClassFactory::LockServer changes: the module's lock count.
using ServerLock = void (*)(bool lock);

template <typename Object>
class ClassFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  explicit ClassFactory(ServerLock lock) : lock_(lock) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
    if (ppv != nullptr) *ppv = nullptr;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) Object;
    if (object == nullptr) return E_OUTOFMEMORY;
    // The query adds the caller's reference; the release drops the creation's, so a refused
    // interface destroys the object again.
    const HRESULT result = object->QueryInterface(riid, ppv);
    object->Release();
    return result;
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override {
    lock_(fLock != FALSE);
    return S_OK;
  }

 private:
  ServerLock lock_;
};

// DllGetClassObject of a module whose one class is `served`, made of `Object`s.
template <typename Object>
HRESULT GetClassObject(REFCLSID rclsid, REFCLSID served, REFIID riid, void** ppv, ServerLock lock) {
  if (ppv != nullptr) *ppv = nullptr;
  if (!(rclsid == served)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory<Object>(lock);
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

}  // namespace qvx
