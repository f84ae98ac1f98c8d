// The interface through which a grid drives its column and row headers, whatever control the header is.
#pragma once

#include "core/objects/RefCountedGuardedObject.h"

#include <wx/gdicmn.h>

class wxWindow;

namespace quor {
class Model;
}

namespace quor::gui::wx {

// A column header (orientation 4) or row header (8) of a grid; the grid holds it through guarded, counted pointers
// and checks that it is alive before every use.
class GridHeader : public quor::RefCountedGuardedObject {
public:
    ~GridHeader() override = default;
    // The header's window; the grid places it and refreshes it with itself.
    virtual wxWindow* window() = 0;
    // The grid's model changed.
    virtual void setModel(quor::Model* model) = 0;
    // 4 for a column header, 8 for a row header.
    virtual int orientation() const = 0;
    // The header window's size: the grid takes a column header's height and a row header's width from its area.
    virtual wxSize size() const = 0;
    virtual int count() const = 0;
    // One section follows the size of a grid column or row.
    virtual void setSectionSize(int index, float size) = 0;
    virtual void setUniformSize(float size) = 0;
    // Position and size of the header window in the grid's coordinates.
    virtual void setRect(const wxRect& rect) = 0;
    // The grid's scroll position in pixels along the header's axis.
    virtual void scrollTo(int position) = 0;
    // A grid column's horizontal alignment changed (0 left, 1 centred, 2 right).
    virtual void setAlignment(int column, int alignment) = 0;
};

} // namespace quor::gui::wx
