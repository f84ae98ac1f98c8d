#include "gui/grid/HeaderCtrlEvent.h"

#include "core/models/ModelSortPolicy.h"

wxDEFINE_EVENT(HeaderBeginTrack, QuorWxHeaderEvent);
wxDEFINE_EVENT(HeaderTrack, QuorWxHeaderEvent);
wxDEFINE_EVENT(HeaderEndTrack, QuorWxHeaderEvent);
wxDEFINE_EVENT(HeaderItemClick, QuorWxHeaderEvent);
wxDEFINE_EVENT(HeaderItemRightClick, QuorWxHeaderEvent);

QuorWxHeaderSort headerSortFromMode(quor::ModelSortMode mode)
{
    switch (mode) {
    case quor::ModelSortMode::Ascending:
        return QuorWxHeaderSort::Ascending;
    case quor::ModelSortMode::Descending:
        return QuorWxHeaderSort::Descending;
    default:
        return QuorWxHeaderSort::None;
    }
}

quor::ModelSortMode modeFromHeaderSort(QuorWxHeaderSort sort)
{
    switch (sort) {
    case QuorWxHeaderSort::Ascending:
        return quor::ModelSortMode::Ascending;
    case QuorWxHeaderSort::Descending:
        return quor::ModelSortMode::Descending;
    default:
        return quor::ModelSortMode::None;
    }
}

QuorWxHeaderItem::QuorWxHeaderItem(const QuorWxHeaderItem& other)
    : wxObject(), mask(other.mask), state(other.state), text(other.text), image(other.image),
      alignment(other.alignment), width(other.width), sort(other.sort)
{
    if (other.m_attributes)
        m_attributes = std::make_unique<QuorWxHeaderItemAttributes>(*other.m_attributes);
}

QuorWxHeaderItem& QuorWxHeaderItem::operator=(const QuorWxHeaderItem& other)
{
    if (this == &other)
        return *this;
    mask = other.mask;
    state = other.state;
    text = other.text;
    image = other.image;
    alignment = other.alignment;
    width = other.width;
    sort = other.sort;
    m_attributes = other.m_attributes ? std::make_unique<QuorWxHeaderItemAttributes>(*other.m_attributes) : nullptr;
    return *this;
}

QuorWxHeaderItem::~QuorWxHeaderItem() = default;

QuorWxHeaderItemAttributes& QuorWxHeaderItem::attributes()
{
    if (!m_attributes)
        m_attributes = std::make_unique<QuorWxHeaderItemAttributes>();
    return *m_attributes;
}

QuorWxHeaderEvent::QuorWxHeaderEvent(wxEventType type, int id) : wxNotifyEvent(type, id)
{
}

QuorWxHeaderEvent::~QuorWxHeaderEvent() = default;

wxEvent* QuorWxHeaderEvent::Clone() const
{
    return new QuorWxHeaderEvent(*this);
}
