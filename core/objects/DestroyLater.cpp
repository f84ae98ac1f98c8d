#include "core/objects/DestroyLater.h"

#include "core/objects/GuardedPtr.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"

#include <wx/weakref.h>
#include <wx/window.h>

namespace quor::gui::wx {

// A hidden child of the window to destroy: it dies with the window, so the pending closure can tell that the
// window has gone even before the toolkit's weak reference is consulted.
class DestroyLaterBody : public wxWindow, public GuardedObject {
public:
    explicit DestroyLaterBody(wxWindow* parent)
    {
        Hide(); // created hidden, never shown
        Create(parent, wxID_HIGHEST, wxDefaultPosition, wxDefaultSize, 0, "panel");
    }
};

struct DestroyLaterClosure {
    wxWeakRef<wxWindow> window;
    GuardedPtr<DestroyLaterBody> body;

    void operator()() const
    {
        if (body.get() && window)
            window->Destroy();
    }
};

void destroyLater(wxWindow* window)
{
    if (!window)
        return;
    auto* body = new DestroyLaterBody(window);
    MessageDelegateServer::instance().post(
        new MessageDelegate0<DestroyLaterClosure>(DestroyLaterClosure{window, GuardedPtr<DestroyLaterBody>(body)}));
}

} // namespace quor::gui::wx
