// Typed signals and slots: an ordered list of slots called in connection order by emit. A slot holds a guarded
// pointer to its receiver and is skipped (then unlinked) once the receiver has gone, so receivers never have to
// disconnect before they die. Slots may connect, disconnect and even destroy the signal while it emits.
//
// Signals have no lock: connections, emissions and destruction happen on one thread at a time (the GUI thread for
// everything the user interface observes). The list handling is untyped (BasicSignal, Signal.cpp); the templates
// only add the typed call of a slot.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "core/objects/RCPtr.h"
#include "core/objects/RefCountedGuardedObject.h"

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quor {

// Tag giving the number of signal arguments a member-function slot takes (the first N of the signal's).
template <int N> struct Arity {
    static constexpr int value = N;
};

// The untyped part of a slot: the receiver it calls into. A slot without a receiver has the unguarded target,
// which always counts as alive.
class BasicSlot : public RefCountedGuardedObject {
public:
    explicit BasicSlot(GuardedPtr<const GuardedObject> target) noexcept : m_target(std::move(target)) {}

    const GuardedPtr<const GuardedObject>& target() const noexcept { return m_target; }

private:
    GuardedPtr<const GuardedObject> m_target;
};

// A slot of a signal with the given argument types.
template <class... Args> class SlotBase : public BasicSlot {
public:
    using BasicSlot::BasicSlot;
    // Parameters declared by value arrive as a fresh copy for this slot; references are passed through.
    virtual void invoke(Args... args) = 0;
};

namespace detail {

template <std::size_t... I, class F, class Tuple> void callWithPrefix(F& f, Tuple&& args, std::index_sequence<I...>)
{
    f(std::get<I>(std::move(args))...);
}

// The callable of a member-function slot; the slot's guarded target keeps it from running on a dead receiver.
template <class R, class M> struct MemberCall {
    R* receiver;
    M method;
    template <class... A> void operator()(A&&... args) const { (receiver->*method)(std::forward<A>(args)...); }
};

template <class M> struct MemberArity;
template <class R, class C, class... P> struct MemberArity<R (C::*)(P...)> : std::integral_constant<int, sizeof...(P)> {
};
template <class R, class C, class... P>
struct MemberArity<R (C::*)(P...) const> : std::integral_constant<int, sizeof...(P)> {
};
template <class R, class C, class... P>
struct MemberArity<R (C::*)(P...) noexcept> : std::integral_constant<int, sizeof...(P)> {
};
template <class R, class C, class... P>
struct MemberArity<R (C::*)(P...) const noexcept> : std::integral_constant<int, sizeof...(P)> {
};

template <class R> GuardedPtr<const GuardedObject> slotTarget(R* receiver)
{
    if (!receiver)
        return GuardedPtr<const GuardedObject>::unguarded(nullptr);
    return GuardedPtr<const GuardedObject>(static_cast<const GuardedObject*>(receiver));
}

} // namespace detail

// Owns a callable F and calls it with the first N arguments of the signal.
template <class F, int N, class... Args> class SlotImpl final : public SlotBase<Args...> {
    static_assert(N >= 0 && N <= int(sizeof...(Args)), "a slot cannot take more arguments than its signal has");

public:
    template <class G>
    SlotImpl(GuardedPtr<const GuardedObject> target, G&& f)
        : SlotBase<Args...>(std::move(target)), m_f(std::forward<G>(f))
    {
    }

    void invoke(Args... args) override
    {
        if constexpr (N == int(sizeof...(Args)))
            m_f(std::forward<Args>(args)...);
        else
            detail::callWithPrefix(m_f, std::forward_as_tuple(std::forward<Args>(args)...),
                                   std::make_index_sequence<N>());
    }

private:
    F m_f;
};

class BasicSignal;

// What connect returns: the signal and a strong reference to the new slot. Keep it as a SignalConnection to be
// able to disconnect later; dropping it leaves the connection in place.
class SignalConnectionTemporary {
public:
    SignalConnectionTemporary(BasicSignal* signal, RCPtr<BasicSlot> slot) noexcept
        : m_signal(signal), m_slot(std::move(slot))
    {
    }
    BasicSignal* signal() const noexcept { return m_signal; }
    BasicSlot* slot() const noexcept { return m_slot.get(); }

private:
    BasicSignal* m_signal;
    RCPtr<BasicSlot> m_slot;
};

// A kept connection: guarded pointers to the signal and the slot. Destroying it leaves the connection in place;
// disconnect removes it when both are still alive and does nothing otherwise.
class SignalConnection {
public:
    SignalConnection() noexcept = default;
    SignalConnection(const SignalConnectionTemporary& connection);

    void disconnect();
    const GuardedPtr<BasicSignal>& signal() const noexcept { return m_signal; }
    const GuardedPtr<BasicSlot>& slot() const noexcept { return m_slot; }

private:
    GuardedPtr<BasicSignal> m_signal;
    GuardedPtr<BasicSlot> m_slot;
};

// The untyped part of every signal: the slot list, the chain of running emissions and the block count.
class BasicSignal : public GuardedObject {
public:
    BasicSignal() noexcept = default;
    BasicSignal(const BasicSignal&) = delete;
    BasicSignal& operator=(const BasicSignal&) = delete;
    ~BasicSignal() override;

    // Removes the given slot. While an emission runs the slot's node is only emptied (the outermost emission
    // unlinks it); otherwise its node and every dead node are unlinked at once.
    void disconnect(const BasicSlot* slot);
    // Removes every slot whose receiver is the given object, in the same way.
    void disconnect(const GuardedObject* receiver);
    bool isConnected(const BasicSlot* slot) const noexcept;
    // Appends a node for every live slot of other, sharing the slot objects: for copies of an object whose
    // observers must also hear the copy.
    void connectSlotsOf(const BasicSignal& other);

    bool isBlocked() const noexcept { return m_blockCount > 0; }
    // Nodes in the list, emptied and dead ones included; for diagnostics and tests.
    std::size_t nodeCount() const noexcept;

protected:
    using InvokeSlot = void (*)(BasicSlot& slot, void* args);

    // Appends a node for the slot (a node holding nothing for a null slot).
    SignalConnectionTemporary connectSlot(BasicSlot* slot);
    // Calls invoke(slot, args) for every live slot in order.
    void emitWith(InvokeSlot invoke, void* args);

private:
    friend class SignalBlocker;
    struct EmissionFrame;
    struct Node;
    template <class Match> void disconnectWhere(Match match);

    EmissionFrame* m_emissionTop = nullptr;
    int m_blockCount = 0;
    Node* m_head = nullptr;
};

// The shared implementation of a Signal: typed emit and connect.
template <class... Args> class SignalImpl : public BasicSignal {
public:
    void emit(Args... args)
    {
        std::tuple<Args&...> refs(args...);
        emitWith(&invokeSlot, &refs);
    }

    SignalConnectionTemporary connect(SlotBase<Args...>* slot) { return connectSlot(slot); }

private:
    static void invokeSlot(BasicSlot& slot, void* args)
    {
        std::apply([&slot](Args&... a) { static_cast<SlotBase<Args...>&>(slot).invoke(a...); },
                   *static_cast<std::tuple<Args&...>*>(args));
    }
};

// Builds member-function slots for a signal: connectN calls the receiver's member function with the signal's
// first N arguments (N = 0 calls one without arguments). A base of Signal.
template <class SignalT> class SlotConnector0 {
public:
    template <int N, class R, class M> SignalConnectionTemporary connectN(Arity<N>, R* receiver, M method)
    {
        return static_cast<SignalT&>(*this).template connectFunction<N>(detail::slotTarget(receiver),
                                                                        detail::MemberCall<R, M>{receiver, method});
    }
};

template <class... Args> class Signal;

// A callable that emits another signal, held by a weak reference: it does nothing once that signal is gone.
// A parameterless target signal is emitted without arguments whatever the call carries.
template <class SignalT, class... Args> class SignalProxy {
public:
    explicit SignalProxy(const SignalT& signal) : m_impl(signal.impl()) {}

    template <class... A> void operator()(A&&... args) const
    {
        if (auto impl = m_impl.lock()) {
            if constexpr (SignalT::arity == 0)
                impl->emit();
            else
                impl->emit(std::forward<A>(args)...);
        }
    }

private:
    std::weak_ptr<typename SignalT::Impl> m_impl;
};

// The signal that classes hold as a member: a shared pointer to its implementation, made in one allocation.
// Other holders (blockers, proxies, the queue of posted signals) keep weak references to the implementation.
template <class... Args> class Signal : public SlotConnector0<Signal<Args...>> {
public:
    using Impl = SignalImpl<Args...>;
    using Slot = SlotBase<Args...>;
    static constexpr int arity = int(sizeof...(Args));

    Signal() : m_impl(std::make_shared<Impl>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void emit(Args... args) const { m_impl->emit(std::forward<Args>(args)...); }

    // A slot object made by the caller.
    SignalConnectionTemporary connect(Slot* slot) { return m_impl->connect(slot); }
    // Forwards every emission to another signal while that signal exists.
    template <class... B> SignalConnectionTemporary connect(const Signal<B...>& other)
    {
        return connectFunction<arity>(GuardedPtr<const GuardedObject>::unguarded(nullptr),
                                      SignalProxy<Signal<B...>, Args...>(other));
    }
    // A lambda, std::function or other callable without a receiver: always called.
    template <class F>
    requires std::is_invocable_v<F&, Args...> SignalConnectionTemporary connect(F&& f)
    {
        return connectFunction<arity>(GuardedPtr<const GuardedObject>::unguarded(nullptr), std::forward<F>(f));
    }
    // A member function of the receiver (called with as many leading arguments as it takes), or a callable that
    // runs only while the receiver is alive.
    template <class R, class F> SignalConnectionTemporary connect(R* receiver, F&& f)
    {
        if constexpr (std::is_member_function_pointer_v<std::decay_t<F>>)
            return this->connectN(Arity<detail::MemberArity<std::decay_t<F>>::value>(), receiver, f);
        else
            return connectFunction<arity>(detail::slotTarget(receiver), std::forward<F>(f));
    }

    void disconnect(const BasicSlot* slot) { m_impl->disconnect(slot); }
    void disconnect(const GuardedObject* receiver) { m_impl->disconnect(receiver); }
    bool isConnected(const BasicSlot* slot) const noexcept { return m_impl->isConnected(slot); }
    bool isBlocked() const noexcept { return m_impl->isBlocked(); }

    const std::shared_ptr<Impl>& impl() const noexcept { return m_impl; }

    // Makes a slot for callable f taking the first N arguments, with the given receiver guard, and connects it.
    template <int N, class F> SignalConnectionTemporary connectFunction(GuardedPtr<const GuardedObject> target, F&& f)
    {
        return m_impl->connect(new SlotImpl<std::decay_t<F>, N, Args...>(std::move(target), std::forward<F>(f)));
    }

private:
    std::shared_ptr<Impl> m_impl;
};

using Signal0 = Signal<>;
template <class A1> using Signal1 = Signal<A1>;
template <class A1, class A2> using Signal2 = Signal<A1, A2>;
template <class A1, class A2, class A3> using Signal3 = Signal<A1, A2, A3>;

// Blocks one signal for its own lifetime; blockers nest. A blocker that outlives its signal does nothing.
class SignalBlocker {
public:
    template <class... Args>
    explicit SignalBlocker(const Signal<Args...>& signal) : SignalBlocker(std::shared_ptr<BasicSignal>(signal.impl()))
    {
    }
    explicit SignalBlocker(const std::shared_ptr<BasicSignal>& signal);
    SignalBlocker(const SignalBlocker&) = delete;
    SignalBlocker& operator=(const SignalBlocker&) = delete;
    ~SignalBlocker();

private:
    std::weak_ptr<BasicSignal> m_signal;
};

} // namespace quor
