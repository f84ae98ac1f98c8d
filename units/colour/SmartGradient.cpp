#include "units/colour/SmartGradient.h"

#include "core/archive/Archive.h"
#include "core/text/TextHelpers.h"
#include "units/colour/GradientGroup.h"

namespace quor::gui::wx {

// ---- SmartGradient ----

IGradientSource* SmartGradientTraits::invalidSource()
{
    return SmartGradient::invalidSource();
}

String SmartGradientTraits::circularMessage()
{
    return translate(L"SmartGradient: Circular reference detected.");
}

IGradientSource* SmartGradient::invalidSource()
{
    static InvalidGradientSource s_invalid;
    return &s_invalid;
}

SmartGradient::SmartGradient() : SmartGradient(static_cast<IGradientSource*>(nullptr))
{
}

SmartGradient::SmartGradient(const SmartGradient& other) : SourceFollower(other.m_value, Gradient())
{
    assign(other);
    copyDefault(other);
}

SmartGradient::SmartGradient(const Gradient& gradient) : SourceFollower(gradient, gradient)
{
}

SmartGradient::SmartGradient(IGradientSource* source) : SourceFollower(Gradient(), Gradient())
{
    followAsDefault(source);
}

SmartGradient::~SmartGradient()
{
    handOver();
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
        Gradient gradient = m_value;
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

GradientSourceCustomBase::~GradientSourceCustomBase()
{
    handOver();
}

void GradientSourceCustomBase::gradientChanged(IGradientSource* changed)
{
    if (changed == &m_follower)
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
