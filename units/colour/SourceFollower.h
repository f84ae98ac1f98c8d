#pragma once

#include "core/diag/Exception.h"
#include "core/text/String.h"

namespace quor::gui::wx {

// Following a source that already depends on the colour (or gradient) would close a loop.
class CircularReferenceError : public NonFatalException {
public:
    explicit CircularReferenceError(const String& message) : NonFatalException(message) {}
};

// The source-following core of smart colours and smart gradients: the current value and the source it follows,
// a default source and value, the registrations with both, the loop check and the hand-over when a followed
// source goes away. Traits names the kinds and gives the few things that differ:
//   Source, Observer, Base (the observer list, itself a Source), Value;
//   static Value read(const Source*)        the current value of a (non-null) source;
//   static Source* invalidSource()          the source that stands for "none" as a default;
//   static String circularMessage()         the text of the CircularReferenceError;
//   static constexpr bool notifiesEveryReset   resetToDefault tells the observers even when nothing changed.
// The derived class tells its observers in notifyValueChanged, and calls handOver from its destructor (so that
// the followers are told while it is still whole).
template <class Traits> class SourceFollower : public Traits::Base, public Traits::Observer {
public:
    using FollowerTraits = Traits;
    using Source = typename Traits::Source;
    using Value = typename Traits::Value;

    // Follows source (null: keeps the last value as a fixed value). Throws CircularReferenceError when the source
    // depends on this object; nothing changes then.
    void setSource(Source* source);
    void setSourceAsDefault(Source* source);
    void setDefaultSource(Source* source);
    // The current state becomes the default.
    void makeDefault();
    // Back to the default source (or default value).
    void resetToDefault();
    bool isDefault() const;

    Source* defaultSource() const { return m_defaultSource; }

    // Whether other is this object or what it follows, directly or further on.
    bool dependsOn(const Source* other) const override;
    // The hand-over of a followed (or default) source that goes away: follow its replacement.
    void sourceReplaced(Source* leaving, Source* replacement) override;

protected:
    SourceFollower(const Value& value, const Value& defaultValue) : m_value(value), m_defaultValue(defaultValue) {}
    ~SourceFollower() override = default;

    // Tells the observers that the value changed.
    virtual void notifyValueChanged() = 0;

    // Follows source and makes it the default; null means the invalid source.
    void followAsDefault(Source* source);
    // The other's source and value; the default pair stays.
    void assignFrom(const SourceFollower& other);
    void copyDefaultFrom(const SourceFollower& other);
    // Stops following and stores value.
    void setFixedValue(const Value& value);
    // Stores value and tells the observers, when it differs from the current value.
    void storeValue(const Value& value);
    // A change heard from changed: takes the value when it is the followed source.
    void followChange(Source* changed);
    // Equal sources, or both fixed with equal values.
    bool sameAs(const SourceFollower& other) const;
    // Followers now follow what this object followed (or keep their last value when it followed nothing); then
    // both registrations are dropped.
    void handOver();

    Value m_value;
    Source* m_source = nullptr;
    Value m_defaultValue;
    Source* m_defaultSource = nullptr;
};

template <class Traits> void SourceFollower<Traits>::setSource(Source* source)
{
    if (source == m_source)
        return;
    if (source && source->dependsOn(this))
        throw CircularReferenceError(Traits::circularMessage());
    if (m_source && m_source != m_defaultSource)
        m_source->removeObserver(this);
    m_source = source;
    if (!source)
        return;
    if (source != m_defaultSource)
        source->addObserver(this);
    storeValue(Traits::read(source));
}

template <class Traits> void SourceFollower<Traits>::setSourceAsDefault(Source* source)
{
    setSource(source);
    makeDefault();
}

template <class Traits> void SourceFollower<Traits>::setDefaultSource(Source* source)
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
    m_defaultValue = Traits::read(source);
}

template <class Traits> void SourceFollower<Traits>::makeDefault()
{
    if (m_defaultSource != m_source) {
        if (m_defaultSource)
            m_defaultSource->removeObserver(this);
        m_defaultSource = m_source;
    }
    m_defaultValue = m_value;
}

template <class Traits> void SourceFollower<Traits>::resetToDefault()
{
    if (m_source && m_source == m_defaultSource)
        return;
    if (m_source)
        m_source->removeObserver(this);
    m_source = m_defaultSource == Traits::invalidSource() ? nullptr : m_defaultSource;
    const Value value = m_source ? Traits::read(m_source) : m_defaultValue;
    if constexpr (Traits::notifiesEveryReset) {
        m_value = value;
        notifyValueChanged();
    } else {
        storeValue(value);
    }
}

template <class Traits> bool SourceFollower<Traits>::isDefault() const
{
    // The invalid source counts as no source here, as it does in resetToDefault: an object reset to an invalid
    // default holds the default value as a fixed value, and is at its default.
    const Source* invalid = Traits::invalidSource();
    const Source* source = m_source == invalid ? nullptr : m_source;
    const Source* defaultSource = m_defaultSource == invalid ? nullptr : m_defaultSource;
    if (source || defaultSource)
        return source == defaultSource;
    return m_value == m_defaultValue;
}

template <class Traits> bool SourceFollower<Traits>::dependsOn(const Source* other) const
{
    return other == this || (m_source && m_source->dependsOn(other));
}

template <class Traits> void SourceFollower<Traits>::sourceReplaced(Source* leaving, Source* replacement)
{
    if (leaving == m_source) {
        try {
            setSource(replacement);
        } catch (const CircularReferenceError&) {
            // Cannot happen while every link was checked when made; keep the last value rather than loop.
            setSource(nullptr);
        }
    }
    if (leaving == m_defaultSource)
        setDefaultSource(replacement == this ? nullptr : replacement);
}

template <class Traits> void SourceFollower<Traits>::followAsDefault(Source* source)
{
    if (!source)
        source = Traits::invalidSource();
    setSource(source);
    setDefaultSource(source);
}

template <class Traits> void SourceFollower<Traits>::assignFrom(const SourceFollower& other)
{
    setSource(other.m_source);
    storeValue(other.m_value);
}

template <class Traits> void SourceFollower<Traits>::copyDefaultFrom(const SourceFollower& other)
{
    setDefaultSource(other.m_defaultSource);
    m_defaultValue = other.m_defaultValue;
}

template <class Traits> void SourceFollower<Traits>::setFixedValue(const Value& value)
{
    if (m_source) {
        if (m_source != m_defaultSource)
            m_source->removeObserver(this);
        m_source = nullptr;
    }
    storeValue(value);
}

template <class Traits> void SourceFollower<Traits>::storeValue(const Value& value)
{
    if (value == m_value)
        return;
    m_value = value;
    notifyValueChanged();
}

template <class Traits> void SourceFollower<Traits>::followChange(Source* changed)
{
    if (changed && changed == m_source)
        storeValue(Traits::read(m_source));
}

template <class Traits> bool SourceFollower<Traits>::sameAs(const SourceFollower& other) const
{
    if (m_source)
        return m_source == other.m_source;
    return !other.m_source && m_value == other.m_value;
}

template <class Traits> void SourceFollower<Traits>::handOver()
{
    this->notifySourceReplaced(this, m_source);
    if (m_defaultSource && m_defaultSource != m_source)
        m_defaultSource->removeObserver(this);
    if (m_source)
        m_source->removeObserver(this);
}

} // namespace quor::gui::wx
