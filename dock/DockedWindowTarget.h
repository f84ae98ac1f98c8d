// What a docked window's info reaches its view through: showing, sizing, focusing and notifying the view, and
// saving it. DockedWindowTargetWindow is the form for every view window.
#pragma once

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"

#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxEvent;

namespace quor {
class Archive;
}

class DockedWindowTarget : public quor::RCObject {
public:
    virtual bool isSameAs(const DockedWindowTarget& other) const = 0;
    virtual void focus() = 0;
    virtual wxWindow* window() const = 0;
    // Passes one of the dock events to the view, synchronously; the caller reads the answer afterwards.
    virtual void deliverEvent(wxEvent& event) = 0;
    virtual void show(bool visible) = 0;
    virtual wxSize minSize() const = 0;
    virtual wxSize maxSize() const = 0;
    virtual wxPoint position() const = 0;
    virtual wxRect rect() const = 0;
    virtual void setRect(const wxRect& rect) = 0;
    virtual void serialize(quor::Archive& archive) = 0;

    // The element "target" holding the class name and the target's record; reading replaces the pointer with a
    // new target of the stored class (empty for an unknown class). Nothing happens when the element is absent.
    // Writing a target whose class is not registered raises "Unrecognized type when writing, '%1'".
    static void serializeTarget(quor::Archive& archive, quor::RCPtr<DockedWindowTarget>& target);
};

// The target of a view window. The window is not owned: a window destroyed first reads as null here, and every
// operation on it then does nothing.
class DockedWindowTargetWindow : public DockedWindowTarget {
public:
    DockedWindowTargetWindow() = default;
    explicit DockedWindowTargetWindow(wxWindow* window) : m_window(window) {}

    bool isSameAs(const DockedWindowTarget& other) const override;
    void focus() override;
    wxWindow* window() const override { return m_window.get(); }
    void deliverEvent(wxEvent& event) override;
    void show(bool visible) override;
    wxSize minSize() const override;
    wxSize maxSize() const override;
    wxPoint position() const override;
    wxRect rect() const override;
    // Unset components pass default sizes; the toolkit keeps the current extent for them.
    void setRect(const wxRect& rect) override;
    // The wrapped window as a window record.
    void serialize(quor::Archive& archive) override;

private:
    wxWeakRef<wxWindow> m_window;
};
