// Lists of names (channel names above all) on the clipboard and in in-program drags: the system's own format
// "QuorNameListClipboardDataFormat" with plain-text forms beside it, so that the names paste into any text field
// and typed lists can be pasted or dropped back.
#pragma once

#include "core/text/String.h"

#include <cstdint>
#include <string>
#include <vector>

#include <wx/dataobj.h>

namespace quor::gui::wx {

class NameListClipboardData : public wxDataObject {
public:
    // The version of the custom payload this program writes; a payload of a later version is not read.
    static constexpr int32_t kPayloadVersion = 0;

    NameListClipboardData();
    explicit NameListClipboardData(std::vector<String> names);
    ~NameListClipboardData() override;

    // The custom format, registered under "QuorNameListClipboardDataFormat".
    static const wxDataFormat& format();

    // The names in order.
    const std::vector<String>& names() const { return m_names; }
    // The names joined with "\r\n" (or the text last set in a text format).
    const String& text() const { return m_text; }
    // The custom payload; empty after text was set.
    const std::string& payload() const { return m_payload; }

    // Both directions, in this order: the custom format (preferred), then the text formats of the X clipboard:
    // wxDF_TEXT ("STRING", ISO 8859-1) and wxDF_UNICODETEXT ("UTF8_STRING", UTF-8). Text goes out without a
    // terminating NUL, as GTK expects.
    wxDataFormat GetPreferredFormat(Direction direction = Get) const override;
    size_t GetFormatCount(Direction direction = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction direction = Get) const override;
    size_t GetDataSize(const wxDataFormat& format) const override;
    // The custom format fails while the payload is empty; unknown formats fail.
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    // The custom format: the payload and the names read from it, and the text made from them. A payload that does
    // not read (damaged, or of a later version) leaves names and text as they were, keeps no payload, writes a log
    // line and answers false. A text format: the text, and the names are its pieces between tabs, line breaks and
    // commas, each trimmed, empty pieces dropped; no payload. Other formats set empty text and no names.
    bool SetData(const wxDataFormat& format, size_t length, const void* buffer) override;

private:
    void makePayload();
    bool readPayload();

    std::vector<String> m_names;
    std::string m_payload;
    String m_text;
};

// The names joined with "\r\n", nothing after the last.
String joinNames(const std::vector<String>& names);
// The pieces of the text between tabs, carriage returns, line feeds and commas, without empty pieces, each trimmed
// of white space at both ends (a piece of spaces only stays as an empty name).
std::vector<String> splitNames(const String& text);

} // namespace quor::gui::wx
