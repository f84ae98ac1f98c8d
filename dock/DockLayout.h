// The layout record every dock component carries (position, size and limits per axis), the docking states, and
// the positions and split orientations shared by the whole docking framework.
#pragma once

namespace quor {
class Archive;
}

// One axis of a component's layout: where it stands, how large it is, and its limits. Negative best and auto-hide
// extents mean unset.
struct DockLayoutAxis {
    int position = 0;
    int size = 0;
    double frac1 = 0.0; // first pixel as a fraction of the main layout area (placed layouts)
    double frac2 = 0.0; // last pixel as a fraction of the main layout area
    int min = 0;
    int max = 3000;
    int autohide = -1; // extent shown when the component slides out of an auto-hide strip
    int best = -1;
    int priority = 0;

    // Writes or reads the axis attributes of the current element. Values read are checked: a size or limit that
    // is negative or beyond kMaxExtent, a position beyond it, and a fraction that is not a finite number in [0, 1]
    // fall back to their defaults, with one log line naming the value.
    void serialize(quor::Archive& archive);
};

// Largest extent or coordinate a stored layout may hold; anything beyond it is corrupt input.
inline constexpr int kMaxDockExtent = 1 << 20;
// Largest extent or coordinate given to a window: the window system's coordinates are 16-bit.
inline constexpr int kMaxWindowExtent = 32767;

// One int attribute of a layout record: written as it is; read only when it reads and lies in [low, high], else the
// field keeps its value and one log line names the attribute.
void transferDockInt(quor::Archive& archive, const wchar_t* name, int& field, int low, int high);

struct DockLayout {
    DockLayoutAxis horz;
    DockLayoutAxis vert;
    int priority = 0;
};

// Docking states of a component (no state uses 2).
namespace DockedWindowState {
inline constexpr int Docked = 0;
inline constexpr int Dragging = 1;
inline constexpr int Hidden = 3;
inline constexpr int AutoHidden = 4;

// Whether the value is one of the states above.
inline bool isValid(int state)
{
    return state == Docked || state == Dragging || state == Hidden || state == AutoHidden;
}
} // namespace DockedWindowState

// Where a dragged component lands relative to a target: beside it on a side, into it as a tab, or into its active
// view. The four sides are also the sides of the main docking layout.
enum class DockPosition : int { None = 0, Top = 1, Left = 2, Right = 3, Bottom = 4, Inside = 5, Insert = 6 };

// How a splitter arranges its two children; the names are also the archive texts.
enum class DockSplitOrientation : int { None = 0, Vertical = 1, Horizontal = 2 };
