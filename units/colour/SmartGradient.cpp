#include "units/colour/SmartGradient.h"

#include "core/archive/Archive.h"
#include "core/text/TextHelpers.h"
#include "units/colour/GradientGroup.h"

namespace quor::gui::wx {

// ---- SmartGradientBase ----

bool SmartGradientBase::notifyGradientChanged(IGradientSource* changed)
{
    return m_observers.forEach([changed](IGradientObserver* observer) { observer->gradientChanged(changed); });
}

void SmartGradientBase::notifySourceReplaced(IGradientSource* leaving, IGradientSource* replacement)
{
    m_observers.forEach(
        [leaving, replacement](IGradientObserver* observer) { observer->sourceReplaced(leaving, replacement); });
}

// ---- SmartGradient ----

IGradientSource* SmartGradient::invalidSource()
{
    static InvalidGradientSource s_invalid;
    return &s_invalid;
}

SmartGradient::SmartGradient() : SmartGradient(static_cast<IGradientSource*>(nullptr))
{
}

SmartGradient::SmartGradient(const SmartGradient& other) : m_gradient(other.m_gradient)
{
    assign(other);
    copyDefault(other);
}

SmartGradient::SmartGradient(const Gradient& gradient) : m_gradient(gradient), m_defaultGradient(gradient)
{
}

SmartGradient::SmartGradient(IGradientSource* source)
{
    if (!source)
        source = invalidSource();
    setSource(source);
    setDefaultSource(source);
}

SmartGradient::~SmartGradient()
{
    notifySourceReplaced(this, m_source);
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    if (m_source)
        m_source->removeObserver(this);
}

SmartGradient& SmartGradient::operator=(const SmartGradient& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

SmartGradient& SmartGradient::operator=(IGradientSource* source)
{
    if (source != this)
        setSource(source);
    return *this;
}

void SmartGradient::assign(const SmartGradient& other)
{
    setSource(other.m_source);
    updateGradient(other.m_gradient);
}

void SmartGradient::setSource(IGradientSource* source)
{
    if (source == m_source)
        return;
    if (source && source->dependsOn(this))
        throw CircularReferenceError(translate(L"SmartGradient: Circular reference detected."));
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = source;
    if (!source)
        return;
    if (source != m_defaultSource)
        source->addObserver(this);
    updateGradient(source->gradient());
}

void SmartGradient::setSourceAsDefault(IGradientSource* source)
{
    setSource(source);
    makeDefault();
}

void SmartGradient::setGradient(const Gradient& gradient)
{
    if (m_source) {
        if (m_source != m_defaultSource)
            m_source->removeObserver(this);
        m_source = nullptr;
    }
    updateGradient(gradient);
}

void SmartGradient::updateGradient(const Gradient& gradient)
{
    if (gradient == m_gradient)
        return;
    m_gradient = gradient;
    notifyGradientChanged(this);
}

void SmartGradient::setDefaultSource(IGradientSource* source)
{
    if (source == m_defaultSource)
        return;
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    m_defaultSource = source;
    if (!source)
        return;
    if (source != m_source && source != this)
        source->addObserver(this);
    m_defaultGradient = source->gradient();
}

void SmartGradient::copyDefault(const SmartGradient& other)
{
    setDefaultSource(other.m_defaultSource);
    m_defaultGradient = other.m_defaultGradient;
}

void SmartGradient::makeDefault()
{
    if (m_defaultSource != m_source) {
        if (m_defaultSource)
            m_defaultSource->removeObserver(this);
        m_defaultSource = m_source;
    }
    m_defaultGradient = m_gradient;
}

void SmartGradient::resetToDefault()
{
    if (m_source && m_source == m_defaultSource)
        return;
    if (m_source)
        m_source->removeObserver(this);
    m_source = m_defaultSource == invalidSource() ? nullptr : m_defaultSource;
    updateGradient(m_source ? m_source->gradient() : m_defaultGradient);
}

bool SmartGradient::isDefault() const
{
    // As for colours, the invalid source counts as no source, so a gradient reset to an invalid default is at it.
    const IGradientSource* invalid = invalidSource();
    const IGradientSource* source = m_source == invalid ? nullptr : m_source;
    const IGradientSource* defaultSource = m_defaultSource == invalid ? nullptr : m_defaultSource;
    if (source || defaultSource)
        return source == defaultSource;
    return m_gradient == m_defaultGradient;
}

bool SmartGradient::operator==(const SmartGradient& other) const
{
    if (m_source)
        return m_source == other.m_source;
    return !other.m_source && m_gradient == other.m_gradient;
}

void SmartGradient::name(String& text) const
{
    if (m_source)
        m_source->name(text);
    else
        text = translate(L"{Gradient}");
}

void SmartGradient::path(String& text) const
{
    if (m_source)
        m_source->path(text);
    else
        text.clear();
}

bool SmartGradient::dependsOn(const IGradientSource* other) const
{
    return other == this || (m_source && m_source->dependsOn(other));
}

void SmartGradient::gradientChanged(IGradientSource* changed)
{
    if (changed && changed == m_source)
        updateGradient(m_source->gradient());
}

void SmartGradient::sourceReplaced(IGradientSource* leaving, IGradientSource* replacement)
{
    if (leaving == m_source) {
        try {
            setSource(replacement);
        } catch (const CircularReferenceError&) {
            setSource(nullptr);
        }
    }
    if (leaving == m_defaultSource)
        setDefaultSource(replacement == this ? nullptr : replacement);
}

bool SmartGradient::fromString(const String& text, SmartGradient& gradient)
{
    const std::vector<String> parts = split(text, L'/', false);
    if (parts.size() >= 2) {
        const GradientGroups& groups = GradientGroups::instance();
        if (GradientGroup* group = groups.at(groups.indexOfGroup(parts[0]))) {
            if (IGradientSource* member = group->at(group->indexOfName(parts[1]))) {
                gradient.setSource(member);
                return true;
            }
        }
    }
    gradient.assign(SmartGradient());
    return false;
}

void SmartGradient::serialize(Archive& archive)
{
    String text;
    if (archive.isSaving()) {
        path(text);
        if (!text.empty()) {
            archive.attribute(L"value", text);
            return;
        }
        Gradient gradient = m_gradient;
        gradient.serialize(archive);
        return;
    }
    archive.attribute(L"value", text);
    if (!text.empty()) {
        // A name that is not found leaves the gradient as it was.
        SmartGradient found;
        if (fromString(text, found))
            assign(found);
        return;
    }
    Gradient gradient;
    if (gradient.serialize(archive))
        setGradient(gradient);
}

// ---- sources ----

InvalidGradientSource::~InvalidGradientSource()
{
    notifySourceReplaced(this, nullptr);
}

Gradient InvalidGradientSource::gradient() const
{
    static const Gradient s_default;
    return s_default;
}

GradientSourceCustomBase::GradientSourceCustomBase(const SmartGradient& gradient, const String& name)
    : m_gradient(gradient), m_name(name)
{
    m_gradient.addObserver(this);
}

GradientSourceCustomBase::GradientSourceCustomBase(IGradientSource* follow, const String& name)
    : m_gradient(follow), m_name(name)
{
    m_gradient.addObserver(this);
}

GradientSourceCustomBase::~GradientSourceCustomBase()
{
    notifySourceReplaced(this, nullptr);
    m_gradient.removeObserver(this);
}

bool GradientSourceCustomBase::dependsOn(const IGradientSource* other) const
{
    return other == this || m_gradient.dependsOn(other);
}

void GradientSourceCustomBase::gradientChanged(IGradientSource* changed)
{
    if (changed == &m_gradient)
        notifyGradientChanged(this);
}

void GradientSourceCustom::path(String& text) const
{
    m_owner->path(this, text);
}

void GradientSourcePreference::path(String& text) const
{
    GradientGroupPreferences::instance().path(this, text);
}

} // namespace quor::gui::wx
