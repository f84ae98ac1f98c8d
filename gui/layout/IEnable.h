// Something that can be enabled or disabled as a whole, such as a sizer whose pages are windows and nested sizers.
#pragma once

namespace quor::gui::wx {

class IEnable {
public:
    virtual ~IEnable() = default;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace quor::gui::wx
