// The program: starts the toolkit's application, creates the log file of the run and shows the main window.
#include "core/diag/FileLoggerPolicy.h"
#include "core/diag/Logger.h"
#include "core/io/KnownFolders.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <exception>

namespace {

class TelvioApp : public wxApp {
public:
    bool OnInit() override
    {
        try {
            quor::initFallbackFolder();
            quor::logging::installLogFile();
        } catch (const std::exception& e) {
            wxMessageBox(wxString::FromUTF8(e.what()), "Quor Telvio", wxOK | wxICON_ERROR);
            return false;
        }

        auto* frame = new wxFrame(nullptr, wxID_ANY, "Quor Telvio", wxDefaultPosition, wxSize(1280, 800));
        frame->Show();
        SetTopWindow(frame);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(TelvioApp);
