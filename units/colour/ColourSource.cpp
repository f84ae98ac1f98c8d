#include "units/colour/ColourSource.h"

#include <cmath>

#include <wx/app.h>
#include <wx/settings.h>

#include "units/colour/ColourGroup.h"

namespace quor::gui::wx {

unsigned char blendChannel(unsigned char from, unsigned char to, double factor)
{
    double value = std::trunc(from + (static_cast<double>(to) - from) * factor);
    // Factors outside 0..1 extrapolate; keep the result a byte.
    if (!(value >= 0.0))
        value = 0.0;
    if (value > 255.0)
        value = 255.0;
    return static_cast<unsigned char>(value);
}

// Sources that are not colours hand their followers over to nothing: they keep their last value.

InvalidColourSource::~InvalidColourSource()
{
    notifySourceReplaced(this, nullptr);
}

ColourSourceStatic::~ColourSourceStatic()
{
    notifySourceReplaced(this, nullptr);
}

void ColourSourceStatic::path(String& text) const
{
    ColourGroupStatic::instance().path(this, text);
}

ColourSourceSystem::~ColourSourceSystem()
{
    notifySourceReplaced(this, nullptr);
}

void ColourSourceSystem::colour(Rgba8& value) const
{
    if (m_override.alpha != 0) {
        value = m_override;
        return;
    }
    // The toolkit answers system colours only once its GUI side runs (a console run has no theme to ask).
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI()) {
        value = opaqueBlack;
        return;
    }
    const wxColour colour = wxSystemSettings::GetColour(static_cast<wxSystemColour>(m_index));
    if (!colour.IsOk()) {
        value = opaqueBlack;
        return;
    }
    value = Rgba8(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
}

void ColourSourceSystem::path(String& text) const
{
    ColourGroupSystem::instance().path(this, text);
}

// ---- custom sources ----

ColourSourceCustomBase::~ColourSourceCustomBase()
{
    handOver();
}

void ColourSourceCustomBase::colourChanged(IColourSource* changed)
{
    if (changed == &m_follower)
        notifyColourChanged(this);
}

void ColourSourcePreference::path(String& text) const
{
    ColourGroupPreferences::instance().path(this, text);
}

// ---- tint ----

ColourSourceTint::ColourSourceTint(IColourSource* first, IColourSource* second, float factor)
    : m_first(first), m_second(second), m_factor(factor)
{
    if (m_first)
        m_first->addObserver(this);
    if (m_second && m_second != m_first)
        m_second->addObserver(this);
    recompute();
}

ColourSourceTint::~ColourSourceTint()
{
    if (m_first)
        m_first->removeObserver(this);
    if (m_second && m_second != m_first)
        m_second->removeObserver(this);
}

void ColourSourceTint::addObserver(IColourObserver* observer)
{
    SmartColourBase::addObserver(observer);
    ++m_observerCount;
}

void ColourSourceTint::removeObserver(IColourObserver* observer)
{
    // Counted by entries removed, so that duplicate registrations cannot keep the tint alive for ever.
    const int removed = removeObserverEntries(observer);
    if (removed == 0)
        return;
    m_observerCount -= removed;
    if (m_observerCount <= 0)
        delete this;
}

bool ColourSourceTint::recompute()
{
    Rgba8 a = opaqueBlack;
    Rgba8 b = opaqueBlack;
    if (m_first)
        m_first->colour(a);
    if (m_second)
        m_second->colour(b);
    const double factor = static_cast<double>(m_factor);
    auto blend = [factor](unsigned char from, unsigned char to) { return blendChannel(from, to, factor); };
    const Rgba8 value(blend(a.red, b.red), blend(a.green, b.green), blend(a.blue, b.blue), blend(a.alpha, b.alpha));
    if (value == m_value)
        return true;
    m_value = value;
    return notifyColourChanged(this);
}

void ColourSourceTint::colourChanged(IColourSource* changed)
{
    if (changed && (changed == m_first || changed == m_second))
        recompute();
}

void ColourSourceTint::sourceReplaced(IColourSource* leaving, IColourSource* replacement)
{
    const bool wasFirst = leaving && leaving == m_first;
    const bool wasSecond = leaving && leaving == m_second;
    if (!wasFirst && !wasSecond)
        return;
    if (replacement == this)
        replacement = nullptr;
    // One registration per distinct input; a tint of one source twice replaces both inputs.
    leaving->removeObserver(this);
    const bool registered =
        (wasFirst && !wasSecond && replacement == m_second) || (wasSecond && !wasFirst && replacement == m_first);
    if (wasFirst)
        m_first = replacement;
    if (wasSecond)
        m_second = replacement;
    if (replacement && !registered)
        replacement->addObserver(this);
}

bool ColourSourceTint::dependsOn(const IColourSource* other) const
{
    return other == this || (m_first && m_first->dependsOn(other)) || (m_second && m_second->dependsOn(other));
}

String ColourSourceTint::text(bool paths) const
{
    String firstText;
    String secondText;
    if (m_first)
        paths ? m_first->path(firstText) : m_first->name(firstText);
    if (m_second)
        paths ? m_second->path(secondText) : m_second->name(secondText);
    const String pattern(L"tint(%0, %1, %2)");
    return pattern.arg(firstText).arg(secondText).arg(static_cast<double>(m_factor), 'f', 2).str();
}

void ColourSourceTint::name(String& text) const
{
    text = this->text(false);
}

void ColourSourceTint::path(String& text) const
{
    text = this->text(true);
}

} // namespace quor::gui::wx
