#pragma once
// A weak reference to a delegate interface implemented by a QObject (in
// practice the edit screen). get() gives nullptr once the object is gone or
// when none was set, so callers simply skip the call.

#include <QObject>
#include <QPointer>

#include <concepts>

template <class Interface>
class WeakDelegate {
public:
    // `lifetime` is the object whose destruction ends the delegate, normally
    // the delegate itself; a null lifetime clears the reference.
    void set(Interface* delegate, QObject* lifetime)
    {
        m_lifetime = lifetime;
        m_delegate = lifetime ? delegate : nullptr;
    }

    template <class T>
        requires std::derived_from<T, QObject> && std::derived_from<T, Interface>
    void set(T* delegate)
    {
        set(delegate, delegate);
    }

    Interface* get() const { return m_lifetime ? m_delegate : nullptr; }

private:
    QPointer<QObject> m_lifetime;
    Interface* m_delegate = nullptr;
};
