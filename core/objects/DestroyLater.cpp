#include "core/objects/DestroyLater.h"

#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"

#include <wx/weakref.h>
#include <wx/window.h>

namespace quor::gui::wx {

// The toolkit's weak reference tells whether the window died before the delegate runs. (A hidden child window as
// a marker would not do: native controls such as text edits cannot take children.)
struct DestroyLaterClosure {
    wxWeakRef<wxWindow> window;

    void operator()() const
    {
        if (window && !window->IsBeingDeleted())
            window->Destroy();
    }
};

void destroyLater(wxWindow* window)
{
    if (!window)
        return;
    MessageDelegateServer::instance().post(new MessageDelegate0<DestroyLaterClosure>(DestroyLaterClosure{window}));
}

} // namespace quor::gui::wx
