// Test helper: runs a block of a test as if every window sat on a display of the given DPI and content scale
// factor, and restores the scale source the test started with.
#pragma once

#include "gui/wx/DpiScale.h"

namespace quor::test {

class DisplayScaleScope final : public quor::gui::wx::IDisplayScale {
public:
    explicit DisplayScaleScope(unsigned dpi, double contentScale = 1.0)
        : m_dpi(dpi), m_contentScale(contentScale), m_previous(quor::gui::wx::setDisplayScale(this))
    {
    }
    ~DisplayScaleScope() override { quor::gui::wx::setDisplayScale(m_previous); }
    DisplayScaleScope(const DisplayScaleScope&) = delete;
    DisplayScaleScope& operator=(const DisplayScaleScope&) = delete;

    unsigned windowDpi(wxWindow*) const override { return m_dpi; }
    double contentScale(wxWindow*) const override { return m_contentScale; }
    unsigned dcDpi(const wxDC&) const override { return m_dpi; }

private:
    unsigned m_dpi;
    double m_contentScale;
    quor::gui::wx::IDisplayScale* m_previous;
};

} // namespace quor::test
