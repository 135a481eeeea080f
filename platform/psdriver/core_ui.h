// The core driver's UI helper, IPrintCoreUI2, as the UI plug-ins see it. Every call names the UI
// object it concerns (poemuiobj): one printer description and the device mode whose feature
// selections are being shown or edited. Internal to the platform.
#pragma once

#include <prcomoem.h>

#include <memory>

#include "psdriver/devmode_layout.h"
#include "psdriver/ppd_model.h"

namespace qvx::psdriver {

// What poemuiobj points at (its header). The header names the object it belongs to, which is how
// the helper recognises its own objects.
struct CoreUiObject {
  OEMUIOBJ header{};
  std::shared_ptr<const PpdModel> model;
  CoreDevmode* selections = nullptr;  // none: every feature reads its default and nothing can be set

  CoreUiObject(std::shared_ptr<const PpdModel> description, CoreDevmode* core);
  CoreUiObject(const CoreUiObject&) = delete;
  CoreUiObject& operator=(const CoreUiObject&) = delete;
  POEMUIOBJ get() { return &header; }
};

// The object for a poemuiobj the helper handed out, or null for anything else.
CoreUiObject* CoreUiObjectFrom(const void* poemuiobj);

// The selected option of a feature: the device mode's selection when the description offers it,
// else the feature's default. Null for a feature the description does not have.
const PpdOption* CurrentOption(const CoreUiObject& object, const PpdFeature& feature);

// The one helper of the process. It lives as long as the process; AddRef and Release only count.
IPrintCoreUI2* CoreUiHelper();

}  // namespace qvx::psdriver
