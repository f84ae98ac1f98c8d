#pragma once

#include <utility>

#include "units/colour/ObserverList.h"

namespace quor::gui::wx {

// A source (of colours or gradients) with its observer list; the most recent registration hears first.
template <class Source, class Observer> class ObservedSource : public Source {
public:
    ObservedSource() = default;
    ObservedSource(const ObservedSource&) = delete;
    ObservedSource& operator=(const ObservedSource&) = delete;

    // Puts the observer at the front; a second registration of the same observer is a second entry.
    void addObserver(Observer* observer) override { m_observers.add(observer); }
    // Removes every entry of the observer.
    void removeObserver(Observer* observer) override { m_observers.remove(observer); }

    int observerCount() const { return m_observers.count(); }

protected:
    // call(observer) on every observer; false when this object was destroyed meanwhile.
    template <class Call> bool notifyEach(Call&& call) { return m_observers.forEach(std::forward<Call>(call)); }
    // sourceReplaced(leaving, replacement) on every observer (the hand-over of a source that goes away).
    void notifySourceReplaced(Source* leaving, Source* replacement)
    {
        m_observers.forEach(
            [leaving, replacement](Observer* observer) { observer->sourceReplaced(leaving, replacement); });
    }

    detail::ObserverList<Observer>& observerList() { return m_observers; }
    const detail::ObserverList<Observer>& observerList() const { return m_observers; }

private:
    detail::ObserverList<Observer> m_observers;
};

} // namespace quor::gui::wx
