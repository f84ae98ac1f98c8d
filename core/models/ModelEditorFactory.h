// The interface through which a grid asks the model it shows for in-place cell editors.
#pragma once

#include <cstdint>

class wxWindow;

namespace quor {

class Model;
class ModelIndex;
class ModelEditorHost;

namespace gui::wx {

// What the grid tells an editor factory about the edited cell.
struct ModelEditorStyle {
    // The column's horizontal alignment: 0 left, 1 centred, 2 right; -1 while an editor is being disposed of.
    std::int32_t alignment = 0;
    // The grid's cell text layout value; 0 while disposing.
    std::int32_t layout = 0;
};

// Creates and disposes of the in-place editors of a model's cells; models usually implement it as an additional
// base and are their own grid's factory.
class ModelEditorFactory {
public:
    virtual ~ModelEditorFactory() = default;
    // Whether the grid passes the root source model and the index mapped into it (true) or its own model and index.
    virtual bool usesSourceModel() const { return true; }
    // The editor control for the cell, or null when the cell is not edited in place.
    virtual wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                                   const ModelEditorStyle& style, ModelEditorHost* host) = 0;
    // Disposes of an editor made by createEditor: destroyed later on the GUI thread, once the event being handled
    // is done.
    virtual void destroyEditor(wxWindow* editor, Model& model, const ModelIndex& index);
};

} // namespace gui::wx
} // namespace quor
