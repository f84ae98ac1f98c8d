// The settings binding of a check box: stores its state under a key (a bool, or 2 for an undetermined three-state
// box) and restores it, for as long as the box exists.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "core/props/SettingsProperty.h"

#include <memory>

namespace quor::gui::wx {

class CheckBox;

class SettingsPropertyCheckBox : public SettingsProperty {
public:
    SettingsPropertyCheckBox(CheckBox* checkBox, String key);
    // The shared binding of the box to the key.
    static std::shared_ptr<SettingsPropertyCheckBox> create(CheckBox* checkBox, const String& key);

    // Nothing once the box is gone or for a Null value. A bool checks or clears the box; any other value is read
    // as a number: 0, 1 and 2 are unchecked, checked and undetermined (the last only for a three-state box),
    // larger numbers are ignored.
    void set(const Variant& value) override;
    // The integer 2 for an undetermined box, otherwise whether it is checked; Null once the box is gone.
    Variant get() const override;

private:
    GuardedPtr<CheckBox> m_checkBox;
};

} // namespace quor::gui::wx
