// The program: starts the toolkit's application and shows the main window.
#include <wx/app.h>
#include <wx/frame.h>

namespace {

class TelvioApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Quor Telvio", wxDefaultPosition, wxSize(1280, 800));
        frame->Show();
        SetTopWindow(frame);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(TelvioApp);
