#include "core/models/ModelEditorFactory.h"

#include "core/objects/DestroyLater.h"

namespace quor::gui::wx {

void ModelEditorFactory::destroyEditor(wxWindow* editor, Model& /*model*/, const ModelIndex& /*index*/)
{
    destroyLater(editor);
}

} // namespace quor::gui::wx
