#include "gui/grid/GridKbdFindController.h"

#include "gui/grid/AbstractGrid.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/HandlerBoundary.h"

#include <wx/event.h>

namespace quor::gui::wx {

namespace {

// The characters that extend the prefix: the printable set of the C runtime's default ("C") locale, fixed so that
// the program's locale does not change which keys type.
bool isPrintableFindKey(int code)
{
    return code >= 0x20 && code <= 0x7E;
}

} // namespace

GridKbdFindController::GridKbdFindController() = default;

GridKbdFindController::~GridKbdFindController()
{
    unbind();
}

void GridKbdFindController::unbind()
{
    if (AbstractGrid* grid = m_grid.get())
        if (GridViewport* viewport = grid->viewport())
            viewport->Unbind(wxEVT_KEY_DOWN, &GridKbdFindController::onKeyDown, this);
}

void GridKbdFindController::attach(AbstractGrid* grid)
{
    unbind();
    m_grid.reset(grid);
    if (grid)
        if (GridViewport* viewport = grid->viewport())
            viewport->Bind(wxEVT_KEY_DOWN, &GridKbdFindController::onKeyDown, this);
}

bool GridKbdFindController::search(const String& text)
{
    AbstractGrid* grid = m_grid.get();
    if (!grid || text.empty())
        return false;
    const quor::ModelSelection& selection = grid->selection();
    const int startRow = selection.isEmpty() ? 0 : std::max(selection.at(0).row() + 1, 0);
    const auto findFrom = [&](const String& prefix) {
        if (grid->selectRowWithPrefix(prefix, m_column, startRow))
            return true;
        return startRow != 0 && grid->selectRowWithPrefix(prefix, m_column, 0);
    };
    // The same key twice steps to the next row starting with it, rather than looking for the doubled letter.
    if (text.length() == 2 && text[0] == text[1] && findFrom(text.Left(1)))
        return true;
    return findFrom(text);
}

void GridKbdFindController::onKeyDown(wxKeyEvent& event)
{
    const bool ok = callAtBoundary([&] {
        const std::int32_t time = std::int32_t(event.GetTimestamp());
        if (time < m_lastMatchTime)
            m_lastMatchTime = time;
        const int code = event.GetKeyCode();
        if (!isPrintableFindKey(code) || event.ControlDown() || event.AltDown()) {
            event.Skip();
            return;
        }
        if (time - m_lastMatchTime > m_resetDelay)
            m_typedText.clear();
        m_typedText += wchar_t(code);
        if (search(m_typedText))
            m_lastMatchTime = time;
    });
    if (!ok)
        event.Skip(false);
}

} // namespace quor::gui::wx
