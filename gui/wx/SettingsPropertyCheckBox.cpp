#include "gui/wx/SettingsPropertyCheckBox.h"

#include "gui/wx/CheckBox.h"

namespace quor::gui::wx {

SettingsPropertyCheckBox::SettingsPropertyCheckBox(CheckBox* checkBox, String key)
    : SettingsProperty(std::move(key)), m_checkBox(checkBox)
{
}

std::shared_ptr<SettingsPropertyCheckBox> SettingsPropertyCheckBox::create(CheckBox* checkBox, const String& key)
{
    return std::make_shared<SettingsPropertyCheckBox>(checkBox, key);
}

void SettingsPropertyCheckBox::set(const Variant& value)
{
    CheckBox* box = m_checkBox.get();
    if (!box || value.isNull())
        return;
    if (value.type() == Variant::Type::Bool) {
        box->SetValue(value.toBool());
        return;
    }
    bool ok = false;
    const uint32_t state = value.toUInt(&ok);
    if (!ok || state > 2)
        return;
    // A two-state box has no undetermined state to show.
    if (state == 2 && !box->Is3State())
        return;
    box->Set3StateValue(static_cast<wxCheckBoxState>(state));
}

Variant SettingsPropertyCheckBox::get() const
{
    const CheckBox* box = m_checkBox.get();
    if (!box)
        return Variant();
    if (box->Is3State() && box->Get3StateValue() == wxCHK_UNDETERMINED)
        return Variant(2);
    return Variant(box->IsChecked());
}

} // namespace quor::gui::wx
