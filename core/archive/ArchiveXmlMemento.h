#pragma once

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXmlState.h"

namespace quor {

// A second XML archive standing where another stood when it was made: it shares the document (which lives as long
// as any of them) and has its own copies of the cursors, so it can read on, copy the element found there into
// another archive or turn the document into text after its source moved on or is gone. It never writes a file.
class ArchiveXmlMemento : public ArchiveMemento {
public:
    // The archive settings of source (mode, code page, value forms, warning listeners) and a copy of its position.
    ArchiveXmlMemento(const Archive& source, const ArchiveXmlState& state);
    ArchiveXmlMemento(const ArchiveXmlMemento& other);

    const ArchiveXmlState& state() const { return m_state; }

    void readString(String& value) override;
    void writeString(const String& value) override;
    void readWString(std::wstring& value) override;
    void writeWString(const std::wstring& value) override;
    void writeComment(const String& text) override;

    bool isStructured() const override;
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override;
    void endAttribute() override;
    bool hasAttribute(const wchar_t* name) override;
    bool beginFirstChild() override;
    bool beginNextChild() override;
    String elementName() override;

    // The attributes and children of the node at the read position, replayed into a saving archive.
    void copyContentTo(Archive& target) override;
    RCPtr<ArchiveMemento> clone() override;
    // The whole shared document, with line breaks and tab indentation.
    String toString() override;

private:
    ArchiveXmlState m_state;
};

} // namespace quor
