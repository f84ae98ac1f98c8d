#pragma once

#include "core/text/String.h"

namespace quor::gui::wx {

// A named source that owns a follower (a smart colour or smart gradient) and passes the follower's changes on;
// the base of the sources that groups publish. The derived class relays the follower's change notification to
// its own observers, and calls handOver from its destructor (so that its observers are told while it is whole).
template <class Follower>
class OwnedFollowerSource : public Follower::FollowerTraits::Base, public Follower::FollowerTraits::Observer {
public:
    using Source = typename Follower::FollowerTraits::Source;

    void name(String& text) const override { text = m_name; }
    bool dependsOn(const Source* other) const override { return other == this || m_follower.dependsOn(other); }
    // Only the owned follower is heard, and it goes with this source.
    void sourceReplaced(Source*, Source*) override {}

    const String& nameText() const { return m_name; }

protected:
    OwnedFollowerSource(const Follower& follower, const String& name) : m_follower(follower), m_name(name)
    {
        m_follower.addObserver(this);
    }
    OwnedFollowerSource(Source* follow, const String& name) : m_follower(follow), m_name(name)
    {
        m_follower.addObserver(this);
    }
    ~OwnedFollowerSource() override = default;

    // The followers of this source keep their last value; then this source stops hearing its follower, which is
    // destroyed after it.
    void handOver()
    {
        this->notifySourceReplaced(this, nullptr);
        m_follower.removeObserver(this);
    }

    Follower m_follower;

private:
    String m_name;
};

} // namespace quor::gui::wx
