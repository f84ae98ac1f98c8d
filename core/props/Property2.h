#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/props/PropertyBase2.h"

namespace quor {

// ---- accessors: how a typed property reaches the value in its owner ----
// An accessor has the access type Access, a writable flag (1 or 0), read() and, when writable, write(Access).

// Reads a field of the owner through a pointer.
template <class T> class FieldGetterObj {
public:
    explicit FieldGetterObj(const T* field) : m_field(field) {}
    const T& operator()() const { return *m_field; }

private:
    const T* m_field;
};

// Assigns a field of the owner.
template <class T> class FieldSetterObj {
public:
    explicit FieldSetterObj(T* field) : m_field(field) {}
    void operator()(const T& value) const { *m_field = value; }

private:
    T* m_field;
};

// Assigns a field of the owner, then tells the owner (an empty notification is skipped).
template <class T> class FieldSetterNotifyObj {
public:
    FieldSetterNotifyObj(T* field, std::function<void()> notify) : m_field(field), m_notify(std::move(notify)) {}
    void operator()(const T& value) const
    {
        *m_field = value;
        if (m_notify)
            m_notify();
    }

private:
    T* m_field;
    std::function<void()> m_notify;
};

// Reads with a getter and writes with a setter: field objects, functions or lambdas.
template <class A, class Getter, class Setter> class PropertyAccessor {
public:
    using Access = A;
    static constexpr int writable = 1;

    PropertyAccessor(Getter getter, Setter setter) : m_getter(std::move(getter)), m_setter(std::move(setter)) {}

    decltype(auto) read() const { return m_getter(); }
    void write(A value) { m_setter(value); }

private:
    Getter m_getter;
    Setter m_setter;
};

// Reads with a getter only: the accessor of read-only properties.
template <class A, class Getter> class PropertyAccessorReadOnly {
public:
    using Access = A;
    static constexpr int writable = 0;

    explicit PropertyAccessorReadOnly(Getter getter) : m_getter(std::move(getter)) {}

    decltype(auto) read() const { return m_getter(); }

private:
    Getter m_getter;
};

// Calls a const getter and a setter member function of an owner of class C. The owner is not owned.
template <class C, class A, class GetterFn = A (C::*)() const, class SetterFn = void (C::*)(A)>
class PropertyAccessorMfn {
public:
    using Access = A;
    static constexpr int writable = 1;

    PropertyAccessorMfn(C* object, GetterFn getter, SetterFn setter)
        : m_object(object), m_getter(getter), m_setter(setter)
    {
    }

    decltype(auto) read() const { return (m_object->*m_getter)(); }
    void write(A value) { (m_object->*m_setter)(value); }

private:
    C* m_object;
    GetterFn m_getter;
    SetterFn m_setter;
};

// Calls a const getter member function of an owner of class C; read-only.
template <class C, class A, class GetterFn = A (C::*)() const> class PropertyAccessorMfnReadOnly {
public:
    using Access = A;
    static constexpr int writable = 0;

    PropertyAccessorMfnReadOnly(const C* object, GetterFn getter) : m_object(object), m_getter(getter) {}

    decltype(auto) read() const { return (m_object->*m_getter)(); }

private:
    const C* m_object;
    GetterFn m_getter;
};

// Calls a const getter and a setter member function of a guarded owner of class C, through a guarded pointer: once
// the owner has gone the accessor is expired and both calls raise ObjectExpiredException. Making it on an owner
// that is being destroyed raises EBadGuardedPtr.
template <class C, class A, class GetterFn = A (C::*)() const, class SetterFn = void (C::*)(A)>
class PropertyAccessorGuardedMfn {
public:
    using Access = A;
    static constexpr int writable = 1;

    PropertyAccessorGuardedMfn(C* object, GetterFn getter, SetterFn setter)
        : m_object(object), m_getter(getter), m_setter(setter)
    {
        if (object && !m_object)
            throw EBadGuardedPtr();
    }

    bool expired() const { return !m_object; }
    decltype(auto) read() const
    {
        C* object = m_object.get();
        if (!object)
            throw ObjectExpiredException();
        return (object->*m_getter)();
    }
    void write(A value)
    {
        C* object = m_object.get();
        if (!object)
            throw ObjectExpiredException();
        (object->*m_setter)(value);
    }

private:
    GuardedPtr<C> m_object;
    GetterFn m_getter;
    SetterFn m_setter;
};

template <class T> using FieldAccessor = PropertyAccessor<const T&, FieldGetterObj<T>, FieldSetterObj<T>>;
template <class T> using FieldNotifyAccessor = PropertyAccessor<const T&, FieldGetterObj<T>, FieldSetterNotifyObj<T>>;
template <class T> using FieldAccessorReadOnly = PropertyAccessorReadOnly<const T&, FieldGetterObj<T>>;

// An accessor over a field of the owner.
template <class T> FieldAccessor<T> makeFieldAccessor(T& field)
{
    return FieldAccessor<T>(FieldGetterObj<T>(&field), FieldSetterObj<T>(&field));
}
// An accessor over a field of the owner that tells the owner after each write.
template <class T> FieldNotifyAccessor<T> makeFieldAccessor(T& field, std::function<void()> notify)
{
    return FieldNotifyAccessor<T>(FieldGetterObj<T>(&field), FieldSetterNotifyObj<T>(&field, std::move(notify)));
}
template <class T> FieldAccessorReadOnly<T> makeFieldAccessorReadOnly(const T& field)
{
    return FieldAccessorReadOnly<T>(FieldGetterObj<T>(&field));
}
// An accessor over a getter and a setter callable (lambdas, std::function); A is the access type.
template <class A, class Getter, class Setter>
PropertyAccessor<A, std::decay_t<Getter>, std::decay_t<Setter>> makeAccessor(Getter&& getter, Setter&& setter)
{
    return PropertyAccessor<A, std::decay_t<Getter>, std::decay_t<Setter>>(std::forward<Getter>(getter),
                                                                           std::forward<Setter>(setter));
}

// A typed property whose value lives in its owner and is reached through an accessor. Once expired, reads raise
// ObjectExpiredException and writes are ignored.
template <class Accessor, class Policy>
class Property2 : public PropertyBase2<IntToType<Accessor::writable>, typename Accessor::Access, Policy> {
    using Base = PropertyBase2<IntToType<Accessor::writable>, typename Accessor::Access, Policy>;
    using A = typename Accessor::Access;
    using V = std::remove_cvref_t<A>;
    using ReadResult = decltype(std::declval<const Accessor&>().read());
    // An access by reference over a getter that answers a value keeps the last value read.
    static constexpr bool cachesRead = std::is_reference_v<A> && !std::is_lvalue_reference_v<ReadResult>;

public:
    Property2(std::shared_ptr<PropertyDescription> description, Accessor accessor, const Policy& policy = Policy())
        : Base(std::move(description), policy), m_accessor(std::move(accessor))
    {
    }

    // Expired by expire(), or when the accessor's owner has gone (accessors that can tell).
    bool isExpired() const override
    {
        if constexpr (requires(const Accessor& a) { a.expired(); })
            return Base::isExpired() || m_accessor.expired();
        else
            return Base::isExpired();
    }

    A readValue() const override
    {
        if (this->isExpired())
            throw ObjectExpiredException();
        if constexpr (cachesRead) {
            m_lastRead = m_accessor.read();
            return *m_lastRead;
        } else {
            return m_accessor.read();
        }
    }

    void writeValue(A value) override
    {
        if constexpr (Accessor::writable != 0) {
            if (!this->isExpired())
                m_accessor.write(value);
        } else {
            (void)value;
        }
    }

    const Accessor& accessor() const { return m_accessor; }

private:
    Accessor m_accessor;
    struct Empty {};
    mutable std::conditional_t<cachesRead, std::optional<V>, Empty> m_lastRead;
};

// Makes a counted typed property over an accessor.
template <class Policy, class Accessor>
RCPtr<Property2<Accessor, Policy>> makeProperty2(std::shared_ptr<PropertyDescription> description, Accessor accessor,
                                                 const Policy& policy = Policy())
{
    return RCPtr<Property2<Accessor, Policy>>(
        new Property2<Accessor, Policy>(std::move(description), std::move(accessor), policy));
}

} // namespace quor
