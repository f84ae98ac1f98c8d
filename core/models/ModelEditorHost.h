// The window that hosts a model's in-place cell editor, through which the editor ends its edit.
#pragma once

namespace quor {

// How an in-place edit ends.
enum class CloseEditorAction : int {
    Discard = 0, // the editor's value is dropped
    Commit = 1,  // the editor's value is applied
};

// Implemented by the grids and forms that open in-place editors.
class ModelEditorHost {
public:
    virtual ~ModelEditorHost() = default;
    // Closes the open editor, applying or dropping its value.
    virtual void closeEditorFromHost(CloseEditorAction action) = 0;
};

} // namespace quor
