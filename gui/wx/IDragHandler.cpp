#include "gui/wx/IDragHandler.h"

#include "gui/wx/DragEventHandler.h"

namespace quor::gui::wx {

IDragHandler::~IDragHandler()
{
    DragEventHandler::handlerDestroyed(this);
}

void IDragHandler::onDragStart(const DragInfo& /*info*/)
{
}

void IDragHandler::onDragMove(const DragInfo& /*info*/)
{
}

bool IDragHandler::onDrop(bool /*cancelled*/, const DragInfo& /*info*/)
{
    return false;
}

void IDragHandler::onDragEnd(bool /*notDropped*/, const DragInfo& /*info*/)
{
}

bool IDragHandler::startsImmediately(const DragInfo& /*info*/)
{
    return false;
}

void IDragHandler::onClick(const DragInfo& /*info*/)
{
}

IDragSource::~IDragSource()
{
    DragEventHandler::sourceDestroyed(this);
}

wxDataObject* IDragSource::dataObject()
{
    return nullptr;
}

} // namespace quor::gui::wx
