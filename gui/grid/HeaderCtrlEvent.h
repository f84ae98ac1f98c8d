// The value type describing one column of the header control, and the notification event the control sends for
// divider drags, clicks and right clicks.
#pragma once

#include "core/text/String.h"

#include <cstdint>
#include <memory>

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>

// The sort arrow of a header item.
enum class QuorWxHeaderSort : std::int32_t {
    None = 0,
    Ascending = 1,  // arrow up
    Descending = 2, // arrow down
};

namespace quor {
enum class ModelSortMode : std::int32_t;
}

// Value for value: Ascending and Descending map to each other; any other value becomes None.
QuorWxHeaderSort headerSortFromMode(quor::ModelSortMode mode);
quor::ModelSortMode modeFromHeaderSort(QuorWxHeaderSort sort);

// Optional colours and font of one header column; unset colours and an invalid font mean the control's own.
struct QuorWxHeaderItemAttributes {
    wxColour textColour;
    wxColour backgroundColour;
    wxFont font;
};

// One header column as the control's get and set operations read and write it. The mask says which fields a set
// operation applies and a get operation fills; the width is always read.
class QuorWxHeaderItem : public wxObject {
public:
    enum : std::uint32_t {
        MaskState = 0x01,
        MaskText = 0x02,
        MaskImage = 0x04,
        MaskAlignment = 0x40,
    };
    enum : std::uint32_t {
        StateFocused = 0x01,
    };
    enum : std::int32_t {
        AlignLeft = 0, // any value other than right and centred reads as left
        AlignRight = 1,
        AlignCentre = 2,
    };

    QuorWxHeaderItem() = default;
    // The attributes record, when present, is copied into a record of the copy's own.
    QuorWxHeaderItem(const QuorWxHeaderItem& other);
    QuorWxHeaderItem& operator=(const QuorWxHeaderItem& other);
    ~QuorWxHeaderItem() override;

    // The attributes, created empty on first use.
    QuorWxHeaderItemAttributes& attributes();
    const QuorWxHeaderItemAttributes* attributesIfAny() const { return m_attributes.get(); }
    bool hasAttributes() const { return m_attributes != nullptr; }

    std::uint32_t mask = 0;
    std::uint32_t state = 0;
    quor::String text;
    std::int32_t image = 0; // image-list index; -1 for none
    std::int32_t alignment = AlignCentre;
    std::int32_t width = 0;
    QuorWxHeaderSort sort = QuorWxHeaderSort::None;

private:
    std::unique_ptr<QuorWxHeaderItemAttributes> m_attributes;
};

// The header control's notification. A handler may veto it: a vetoed begin-track starts no drag, a vetoed track
// ends the drag.
class QuorWxHeaderEvent : public wxNotifyEvent {
public:
    explicit QuorWxHeaderEvent(wxEventType type = wxEVT_NULL, int id = 0);
    QuorWxHeaderEvent(const QuorWxHeaderEvent& other) = default;
    ~QuorWxHeaderEvent() override;

    // A copy with every field, the item's attributes in a record of its own.
    wxEvent* Clone() const override;

    int column() const { return m_column; }
    void setColumn(int column) { m_column = column; }
    // Where a right click happened, in the control's client coordinates.
    wxPoint point() const { return m_point; }
    void setPoint(const wxPoint& point) { m_point = point; }
    QuorWxHeaderItem& item() { return m_item; }
    const QuorWxHeaderItem& item() const { return m_item; }

private:
    int m_column = 0;
    wxPoint m_point{0, 0};
    QuorWxHeaderItem m_item;
};

// The user starts dragging a divider: column and its width.
wxDECLARE_EVENT(HeaderBeginTrack, QuorWxHeaderEvent);
// The divider moved; the column already has the width the event carries.
wxDECLARE_EVENT(HeaderTrack, QuorWxHeaderEvent);
// The drag ended.
wxDECLARE_EVENT(HeaderEndTrack, QuorWxHeaderEvent);
// The left button was pressed and released over the same item.
wxDECLARE_EVENT(HeaderItemClick, QuorWxHeaderEvent);
// A right click: the item under the pointer (-1 for none) and the point.
wxDECLARE_EVENT(HeaderItemRightClick, QuorWxHeaderEvent);
