#include "core/archive/ArchiveXmlMemento.h"

#include "core/xml/XmlWriteOptions.h"

namespace quor {

ArchiveXmlMemento::ArchiveXmlMemento(const Archive& source, const ArchiveXmlState& state)
    : ArchiveMemento(source), m_state(state)
{
}

ArchiveXmlMemento::ArchiveXmlMemento(const ArchiveXmlMemento& other)
    : ArchiveMemento(static_cast<const Archive&>(other)), m_state(other.m_state)
{
}

void ArchiveXmlMemento::readString(String& value)
{
    m_state.readValue(value);
}

void ArchiveXmlMemento::writeString(const String& value)
{
    m_state.writeValue(value);
}

void ArchiveXmlMemento::readWString(std::wstring& value)
{
    String text;
    if (m_state.readValue(text))
        value.assign(text.wc_str(), text.length());
}

void ArchiveXmlMemento::writeWString(const std::wstring& value)
{
    m_state.writeValue(String(value.data(), value.size()));
}

void ArchiveXmlMemento::writeComment(const String& text)
{
    m_state.writeComment(text);
}

bool ArchiveXmlMemento::isStructured() const
{
    return true;
}

bool ArchiveXmlMemento::beginElement(const wchar_t* name)
{
    return m_state.beginElement(name);
}

void ArchiveXmlMemento::endElement()
{
    m_state.endElement();
}

bool ArchiveXmlMemento::hasElement(const wchar_t* name)
{
    return m_state.hasElement(name);
}

bool ArchiveXmlMemento::beginCData()
{
    return m_state.beginCData();
}

void ArchiveXmlMemento::endCData()
{
    m_state.endCData();
}

bool ArchiveXmlMemento::beginAttribute(const wchar_t* name)
{
    return m_state.beginAttribute(name);
}

bool ArchiveXmlMemento::inAttribute() const
{
    return m_state.inAttribute();
}

void ArchiveXmlMemento::endAttribute()
{
    m_state.endAttribute();
}

bool ArchiveXmlMemento::hasAttribute(const wchar_t* name)
{
    return m_state.hasAttribute(name);
}

bool ArchiveXmlMemento::beginFirstChild()
{
    return m_state.beginFirstChild();
}

bool ArchiveXmlMemento::beginNextChild()
{
    return m_state.beginNextChild();
}

String ArchiveXmlMemento::elementName()
{
    return m_state.elementName();
}

void ArchiveXmlMemento::copyContentTo(Archive& target)
{
    m_state.copyContentTo(target);
}

RCPtr<ArchiveMemento> ArchiveXmlMemento::clone()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlMemento(*this));
}

String ArchiveXmlMemento::toString()
{
    XmlWriteOptions options;
    options.setLineBreaks(true);
    options.setIndentWidth(4);
    String out;
    options.toString(*m_state.document, out);
    return out;
}

} // namespace quor
