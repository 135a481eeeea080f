/*
 * Answers the UI plug-ins' questions about printer features and records the choices they make. An
 * implemented call first turns its object pointer into a CoreUiObject, then looks up keywords in
 * that object's PpdModel and reads or writes the selected keywords in its CoreDevmode. Reads of a
 * current choice go through CurrentOption, and writes go through SetSelectedOption once the
 * keywords have been found in the description. The object shares ownership of the model but only
 * borrows the CoreDevmode, so the device mode must outlive it. Answers leave through CopyOut, with
 * keyword lists packed by MultiSz first.
 */
#include "psdriver/core_ui.h"

#include <qvx_com.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "psdriver/query_replies.h"

namespace qvx::psdriver {

namespace {

// Attributes the description states as numbers or booleans keep that type.
struct TypedAttribute {
  std::string_view name;
  DWORD type;
};
// GetGlobalAttribute searches this table by exact name. An attribute that is not listed is
// returned as text, so a new numeric or boolean attribute needs an entry here.
constexpr TypedAttribute kTypedAttributes[] = {
    {"LanguageLevel", kADT_LONG}, {"Throughput", kADT_LONG}, {"ColorDevice", kADT_BOOL},
    {"FileSystem", kADT_BOOL},
};

// One for the process: it carries no state of its own, every call names its object.
class Helper final : public ComObject<IPrintCoreUI2, IID_IPrintCoreUI2, Lifetime::kProcess> {
 public:
  // Returns the keyword of the feature's current option as one terminated string, which is why
  // exactly one option is reported. pdwOptionsReturned may be null, pcbNeeded may not.
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pci, PCSTR Feature, PVOID pOutput, DWORD cbSize,
                                                PDWORD pcbNeeded, PDWORD pdwOptionsReturned) override {
    const CoreUiObject* object = CoreUiObjectFrom(pci);
    if (object == nullptr || Feature == nullptr || pcbNeeded == nullptr) return E_INVALIDARG;
    const PpdFeature* feature = object->model->FindFeature(Feature);
    const PpdOption* option = feature != nullptr ? CurrentOption(*object, *feature) : nullptr;
    // Covers both an unknown feature and a known one with neither a usable selection nor a default
    // among its options.
    if (option == nullptr) {
      *pcbNeeded = 0;
      return E_INVALIDARG;
    }
    if (pdwOptionsReturned != nullptr) *pdwOptionsReturned = 1;
    // The extra byte is the terminating zero: "None" is passed on as 5 bytes.
    return CopyOut(option->keyword.c_str(), option->keyword.size() + 1, pOutput, cbSize, pcbNeeded);
  }

  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override { return E_NOTIMPL; }

  // An option item of one of the description's features moved to another option: record it.
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID pci, PVOID pOptItem, DWORD, DWORD) override {
    CoreUiObject* object = CoreUiObjectFrom(pci);
    const auto* item = static_cast<const OPTITEM*>(pOptItem);
    // UserData carries a pointer to a USERDATA record, so zero means the item is tied to no
    // feature and must not be dereferenced.
    if (object == nullptr || item == nullptr || item->UserData == 0) return E_INVALIDARG;
    const auto* data = reinterpret_cast<const USERDATA*>(item->UserData);
    if (data->pKeyWordName == nullptr) return E_INVALIDARG;
    const PpdFeature* feature = object->model->FindFeature(data->pKeyWordName);
    // Sel is used as an index into the feature's options, so the item must list its choices in the
    // description's order. It is signed, and the negative test has to come before the cast, which
    // would turn -1 into a huge index.
    if (feature == nullptr || item->Sel < 0 || static_cast<size_t>(item->Sel) >= feature->options.size())
      return E_INVALIDARG;
    // An object without a device mode can be read but not changed. The arguments are checked
    // first, so bad input gives E_INVALIDARG even then.
    if (object->selections == nullptr) return E_FAIL;
    return SetSelectedOption(*object->selections, feature->keyword, feature->options[item->Sel].keyword) ? S_OK
                                                                                                         : E_FAIL;
  }

  // Returns feature and option keywords alternately, for the requested features or, with a null
  // request, for those of the whole description. cbIn matters only when a request list is given.
  HRESULT STDMETHODCALLTYPE GetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeaturesRequested, DWORD cbIn,
                                       PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) override {
    const CoreUiObject* object = CoreUiObjectFrom(poemuiobj);
    if (object == nullptr || dwFlags != 0 || pcbNeeded == nullptr) return E_INVALIDARG;
    std::vector<std::string_view> requested;
    if (pmszFeaturesRequested != nullptr) {
      if (!SplitMultiSz(pmszFeaturesRequested, cbIn, requested)) return E_INVALIDARG;
    } else {
      for (const PpdFeature& feature : object->model->Features()) requested.push_back(feature.keyword);
    }
    std::vector<std::string_view> pairs;
    for (const std::string_view keyword : requested) {
      const PpdFeature* feature = object->model->FindFeature(keyword);
      const PpdOption* option = feature != nullptr ? CurrentOption(*object, *feature) : nullptr;
      // A requested feature that is unknown or has no current option is left out rather than
      // failing the call. Asking for Duplex and an unknown keyword yields just the pair Duplex,
      // None when None is selected.
      if (option == nullptr) continue;
      pairs.push_back(feature->keyword);
      pairs.push_back(option->keyword);
    }
    // Only when no requested feature could be answered does the call fail, with a needed size of
    // zero.
    if (pairs.empty()) {
      *pcbNeeded = 0;
      return E_INVALIDARG;
    }
    return CopyOut(MultiSz(pairs), pmszFeatureOptionBuf, cbSize, pcbNeeded);
  }

  // Pairs of feature and option keywords; all of them are checked before any is set.
  HRESULT STDMETHODCALLTYPE SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf, DWORD cbIn,
                                       PDWORD pdwResult) override {
    CoreUiObject* object = CoreUiObjectFrom(poemuiobj);
    // Exactly one of the two modes must be given. They are then treated alike, because constraints
    // are not evaluated here and success is reported as no conflict.
    const bool oneMode = dwFlags == SETOPTIONS_FLAG_RESOLVE_CONFLICT || dwFlags == SETOPTIONS_FLAG_KEEP_CONFLICT;
    if (object == nullptr || !oneMode || pdwResult == nullptr) return E_INVALIDARG;
    std::vector<std::string_view> items;
    // Items alternate between feature and option, so an odd count means a feature without its
    // option. The even count is also what keeps items[i + 1] in range in both loops below.
    if (!SplitMultiSz(pmszFeatureOptionBuf, cbIn, items) || items.empty() || items.size() % 2 != 0)
      return E_INVALIDARG;
    for (size_t i = 0; i < items.size(); i += 2) {
      const PpdFeature* feature = object->model->FindFeature(items[i]);
      if (feature == nullptr || feature->FindOption(items[i + 1]) == nullptr) return E_INVALIDARG;
    }
    if (object->selections == nullptr) return E_FAIL;
    for (size_t i = 0; i < items.size(); i += 2)
      if (!SetSelectedOption(*object->selections, items[i], items[i + 1])) return E_FAIL;
    *pdwResult = SETOPTIONS_RESULT_NO_CONFLICT;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(POEMUIOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WhyConstrained(POEMUIOBJ, DWORD, PCSTR, PCSTR, PSTR, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }

  // A null attribute name asks for the names of all global attributes.
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszAttribute,
                                               PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                               PDWORD pcbNeeded) override {
    // The object is resolved before anything else is read, and both the type and the size pointer
    // are required because each successful path reports them.
    const CoreUiObject* object = CoreUiObjectFrom(poemuiobj);
    if (object == nullptr || dwFlags != 0 || pdwDataType == nullptr || pcbNeeded == nullptr) return E_INVALIDARG;
    if (pszAttribute == nullptr) {
      std::vector<std::string_view> names(object->model->GlobalAttributeNames().begin(),
                                          object->model->GlobalAttributeNames().end());
      *pdwDataType = kADT_ASCII;
      return CopyOut(MultiSz(names), pbData, cbSize, pcbNeeded);
    }
    const std::optional<std::string> value = object->model->GlobalAttribute(pszAttribute);
    if (!value) {
      *pcbNeeded = 0;
      return E_INVALIDARG;
    }
    // Names are compared by content and case matters. With a value of "3", LanguageLevel leaves as
    // kADT_LONG holding 3, while an attribute outside the table goes on to the text case below.
    for (const TypedAttribute& typed : kTypedAttributes) {
      if (typed.name != pszAttribute) continue;
      *pdwDataType = typed.type;
      // Booleans and numbers share one LONG, so both are returned with the same size. Only the
      // exact text "True" counts as true; for the numeric type atol gives 0 for text that does not
      // start with a number.
      const LONG number = typed.type == kADT_BOOL ? (*value == "True" ? TRUE : FALSE) : std::atol(value->c_str());
      return CopyOut(&number, sizeof(number), pbData, cbSize, pcbNeeded);
    }
    *pdwDataType = kADT_ASCII;
    return CopyOut(value->c_str(), value->size() + 1, pbData, cbSize, pcbNeeded);
  }

  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(POEMUIOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                                PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(POEMUIOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                               PDWORD) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE EnumFeatures(POEMUIOBJ poemuiobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize,
                                         PDWORD pcbNeeded) override {
    const CoreUiObject* object = CoreUiObjectFrom(poemuiobj);
    if (object == nullptr || dwFlags != 0 || pcbNeeded == nullptr) return E_INVALIDARG;
    std::vector<std::string_view> keywords;
    // The list keeps the description's feature order. The views point into the model, which the
    // object keeps alive during the call.
    for (const PpdFeature& feature : object->model->Features()) keywords.push_back(feature.keyword);
    return CopyOut(MultiSz(keywords), pmszFeatureList, cbSize, pcbNeeded);
  }

  HRESULT STDMETHODCALLTYPE EnumOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                        PSTR pmszOptionList, DWORD cbSize, PDWORD pcbNeeded) override {
    const CoreUiObject* object = CoreUiObjectFrom(poemuiobj);
    if (object == nullptr || dwFlags != 0 || pszFeatureKeyword == nullptr || pcbNeeded == nullptr)
      return E_INVALIDARG;
    const PpdFeature* feature = object->model->FindFeature(pszFeatureKeyword);
    // A feature without options is answered like an unknown one: zero bytes needed and
    // E_INVALIDARG.
    if (feature == nullptr || feature->options.empty()) {
      *pcbNeeded = 0;
      return E_INVALIDARG;
    }
    std::vector<std::string_view> keywords;
    // The order given here is the one DrvUpdateUISetting indexes with an item's Sel.
    for (const PpdOption& option : feature->options) keywords.push_back(option.keyword);
    return CopyOut(MultiSz(keywords), pmszOptionList, cbSize, pcbNeeded);
  }

  HRESULT STDMETHODCALLTYPE QuerySimulationSupport(HANDLE, DWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }

};

}  // namespace

// The header points back at the object that contains it, which CoreUiObjectFrom relies on. This is
// why copying is deleted: a copied header would still name the first object.
CoreUiObject::CoreUiObject(std::shared_ptr<const PpdModel> description, CoreDevmode* core)
    : model(std::move(description)), selections(core) {
  header.cbSize = sizeof(OEMUIOBJ);
  header.pOemUIProcs = this;
}

// Recognises a header by its size and by the back pointer set in the constructor. The result is
// writable even though the parameter is const, because the pointer is taken from pOemUIProcs.
CoreUiObject* CoreUiObjectFrom(const void* poemuiobj) {
  if (poemuiobj == nullptr) return nullptr;
  const auto* header = static_cast<const OEMUIOBJ*>(poemuiobj);
  if (header->cbSize != sizeof(OEMUIOBJ) || header->pOemUIProcs == nullptr) return nullptr;
  auto* object = static_cast<CoreUiObject*>(header->pOemUIProcs);
  // The address comparison comes first and reads nothing from the object, so the model is looked
  // at only when the header really lies inside the object it names. An object without a model is
  // refused, which lets callers use object->model unchecked.
  return &object->header == header && object->model ? object : nullptr;
}

// A stored selection counts only if the feature offers it. If the device mode says DuplexTumble
// but the description has no such option, the default is returned. The result is null when the
// default is not among the options either. It points into the feature and lives as long as the
// model.
const PpdOption* CurrentOption(const CoreUiObject& object, const PpdFeature& feature) {
  if (object.selections != nullptr)
    if (const char* selected = SelectedOption(*object.selections, feature.keyword))
      if (const PpdOption* option = feature.FindOption(selected)) return option;
  return feature.FindOption(feature.defaultOption);
}

IPrintCoreUI2* CoreUiHelper() {
  // Created on the first call, and the language makes that initialisation happen once even with
  // several threads. Later calls return the same pointer.
  static Helper helper;
  return &helper;
}

}  // namespace qvx::psdriver
