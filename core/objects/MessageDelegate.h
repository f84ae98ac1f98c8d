// Message delegates: small heap objects holding a closure (or a callable and stored arguments) that the delegate
// server runs later on the GUI thread. Closures that touch an object hold a guarded pointer to it and do nothing
// once it has died, so a delegate may safely outlive its target.
#pragma once

#include <utility>

namespace quor {

// A unit of work for the GUI thread, owned by the delegate server once posted or sent.
class MessageDelegate {
public:
    virtual ~MessageDelegate();
    // Runs the delegate once, on the GUI thread.
    virtual void invoke() = 0;
    // A heap copy (the closure and its guarded pointers are copied).
    virtual MessageDelegate* clone() const = 0;
};

// Runs a closure (a lambda or a closure struct).
template <class Closure> class MessageDelegate0 : public MessageDelegate {
public:
    explicit MessageDelegate0(Closure closure) : m_closure(std::move(closure)) {}
    void invoke() override { m_closure(); }
    MessageDelegate* clone() const override { return new MessageDelegate0(*this); }

private:
    Closure m_closure;
};

// Calls a callable with stored copies of its arguments. With a SignalProxy as the callable this emits the signal
// later with the stored values, or does nothing when the signal is gone.
template <class F, class A1> class MessageDelegate1 : public MessageDelegate {
public:
    MessageDelegate1(F f, A1 a1) : m_f(std::move(f)), m_a1(std::move(a1)) {}
    void invoke() override { m_f(m_a1); }
    MessageDelegate* clone() const override { return new MessageDelegate1(*this); }

private:
    F m_f;
    A1 m_a1;
};

template <class F, class A1, class A2> class MessageDelegate2 : public MessageDelegate {
public:
    MessageDelegate2(F f, A1 a1, A2 a2) : m_f(std::move(f)), m_a1(std::move(a1)), m_a2(std::move(a2)) {}
    void invoke() override { m_f(m_a1, m_a2); }
    MessageDelegate* clone() const override { return new MessageDelegate2(*this); }

private:
    F m_f;
    A1 m_a1;
    A2 m_a2;
};

template <class F, class A1, class A2, class A3> class MessageDelegate3 : public MessageDelegate {
public:
    MessageDelegate3(F f, A1 a1, A2 a2, A3 a3)
        : m_f(std::move(f)), m_a1(std::move(a1)), m_a2(std::move(a2)), m_a3(std::move(a3))
    {
    }
    void invoke() override { m_f(m_a1, m_a2, m_a3); }
    MessageDelegate* clone() const override { return new MessageDelegate3(*this); }

private:
    F m_f;
    A1 m_a1;
    A2 m_a2;
    A3 m_a3;
};

} // namespace quor
