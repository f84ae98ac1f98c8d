#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "core/value/Variant.h"

// Policies of the typed properties: each decides, for one kind of value, its text form, its variant form, its
// default test and the editor it gets. A policy is a base of its property, so each property carries its own copy
// of the policy's settings.
//
// The operations a policy offers to quor::PropertyBase2 (V is the property's value type):
//   String text(const V&) const                       the value text
//   bool fromText(const String&, V&) const            parse; false leaves the value as it is, failures throw
//   Variant toVariant(const V&) const                 the value as a variant
//   bool fromVariant(const Variant&, V&) const        convert; false leaves the value as it is, failures throw
//   bool isDefaultValue(const V&) const               the default test (false for policies without a default)
//   static constexpr EditorPlacement editorPlacement  how createEditorFor chooses the editor's window style

namespace quor {

// Whether a property's value is written to archives and settings.
enum class SerializeMode : int32_t {
    Never = 0,
    Always = 1,
    WhenNotDefault = 2,
};

// How a policy's editor is placed when a grid or a form asks for one with a request.
enum class EditorPlacement {
    // The property's own createEditor with the request's host and parent.
    Standard,
    // The policy's editor with the request's parent; its control takes no window style.
    ParentOnly,
    // The policy's editor with the request's parent, borderless in a grid cell and with the themed border elsewhere.
    Themed,
};

// Variant kinds that carry text (String and UTF-8 text): policies parse them as they parse value texts.
inline bool isTextVariant(const Variant& value)
{
    return value.type() == Variant::Type::String || value.type() == Variant::Type::StdString;
}

// Settings common to every policy: when the value is written and the window style handed to its editor.
class PropertyPolicy {
public:
    explicit PropertyPolicy(SerializeMode serializeMode = SerializeMode::Always, int32_t editorStyle = 0)
        : m_serializeMode(serializeMode), m_editorStyle(editorStyle)
    {
    }

    SerializeMode serializeMode() const { return m_serializeMode; }
    void setSerializeMode(SerializeMode mode) { m_serializeMode = mode; }
    int32_t editorStyle() const { return m_editorStyle; }
    void setEditorStyle(int32_t style) { m_editorStyle = style; }

    static constexpr EditorPlacement editorPlacement = EditorPlacement::Themed;

private:
    SerializeMode m_serializeMode;
    int32_t m_editorStyle;
};

// On/off values: "1" or "0"; texts and text variants are read as yes/no words or numbers, an unreadable text
// throws BadStringConversion. Edited with a three-state check box.
class BoolPropertyPolicy : public PropertyPolicy {
public:
    using PropertyPolicy::PropertyPolicy;

    String text(bool value) const { return String(value ? L"1" : L"0"); }
    bool fromText(const String& text, bool& value) const;
    Variant toVariant(bool value) const { return Variant(value); }
    bool fromVariant(const Variant& variant, bool& value) const;
    bool isDefaultValue(bool) const { return false; }

    static constexpr EditorPlacement editorPlacement = EditorPlacement::Standard;
};

// A policy with a default value: the value is default when it equals the default.
template <class T, class Base> class PropertyPolicyWithDefault : public Base {
public:
    explicit PropertyPolicyWithDefault(T defaultValue = T(), SerializeMode serializeMode = SerializeMode::Always,
                                       int32_t editorStyle = 0)
        : Base(serializeMode, editorStyle), m_default(defaultValue)
    {
    }

    const T& defaultValue() const { return m_default; }
    void setDefaultValue(const T& value) { m_default = value; }
    bool isDefaultValue(const T& value) const { return value == m_default; }

private:
    T m_default;
};

// On/off values shown as the translated words "Yes" and "No" and chosen from a combo box. A text that cannot be
// read gives No.
class YesNoPolicy : public PropertyPolicy {
public:
    explicit YesNoPolicy(bool defaultValue = false, bool hasDefault = false,
                         SerializeMode serializeMode = SerializeMode::Always, int32_t editorStyle = 0)
        : PropertyPolicy(serializeMode, editorStyle), m_default(defaultValue), m_hasDefault(hasDefault)
    {
    }

    bool defaultValue() const { return m_default; }
    bool hasDefault() const { return m_hasDefault; }

    String text(bool value) const;
    bool fromText(const String& text, bool& value) const;
    Variant toVariant(bool value) const { return Variant(value); }
    bool fromVariant(const Variant& variant, bool& value) const;
    bool isDefaultValue(bool value) const { return m_hasDefault && value == m_default; }

private:
    bool m_default;
    bool m_hasDefault;
};

// Free texts, edited in a text edit.
class StringPropertyPolicy : public PropertyPolicy {
public:
    using PropertyPolicy::PropertyPolicy;

    String text(const String& value) const { return value; }
    bool fromText(const String& text, String& value) const
    {
        value = text;
        return true;
    }
    Variant toVariant(const String& value) const { return Variant(value); }
    bool fromVariant(const Variant& variant, String& value) const
    {
        value = variant.toString();
        return true;
    }
    bool isDefaultValue(const String&) const { return false; }
};

// Folder paths, edited in a folder-browse edit with a "..." button that gets the policy's two texts and option.
class DirPolicy : public StringPropertyPolicy {
public:
    // The folder settings' form: written when not default, borderless editor, the given browse title, an empty
    // second text and option 0.
    explicit DirPolicy(const String& title) : DirPolicy(SerializeMode::WhenNotDefault, 0x200000, title, String(), 0) {}
    DirPolicy(SerializeMode serializeMode, int32_t editorStyle, const String& title, const String& secondText,
              int32_t option)
        : StringPropertyPolicy(serializeMode, editorStyle), m_title(title), m_secondText(secondText), m_option(option)
    {
    }

    const String& title() const { return m_title; }
    const String& secondText() const { return m_secondText; }
    int32_t option() const { return m_option; }

    static constexpr EditorPlacement editorPlacement = EditorPlacement::ParentOnly;

private:
    String m_title;
    String m_secondText;
    int32_t m_option;
};

// File paths, edited in a file-browse edit with a "..." button; the title and the file-type wildcard go to its
// file dialog.
class FilenamePolicy : public StringPropertyPolicy {
public:
    explicit FilenamePolicy(const String& title = String(), const String& wildcard = String(),
                            SerializeMode serializeMode = SerializeMode::Always, int32_t editorStyle = 0)
        : StringPropertyPolicy(serializeMode, editorStyle), m_title(title), m_wildcard(wildcard)
    {
    }

    const String& title() const { return m_title; }
    const String& wildcard() const { return m_wildcard; }

    static constexpr EditorPlacement editorPlacement = EditorPlacement::ParentOnly;

private:
    String m_title;
    String m_wildcard;
};

// Texts the user can read but not change: setting from a text or a variant does nothing.
class ReadOnlyStringPolicy : public PropertyPolicy {
public:
    using PropertyPolicy::PropertyPolicy;

    String text(const String& value) const { return value; }
    bool fromText(const String&, String&) const { return false; }
    Variant toVariant(const String& value) const { return Variant(value); }
    bool fromVariant(const Variant&, String&) const { return false; }
    bool isDefaultValue(const String&) const { return false; }

    static constexpr EditorPlacement editorPlacement = EditorPlacement::Standard;
};

} // namespace quor
