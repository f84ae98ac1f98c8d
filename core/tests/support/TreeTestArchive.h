// A small structured archive over an in-memory element tree, for tests of code written against the archive
// interface: elements with attributes, a text value and a CDATA value, same-named children visited in order, and
// missing elements counted until their endElement.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/Archive.h"

namespace quor::test {

struct TreeNode {
    std::wstring name;
    std::map<std::wstring, std::wstring> attributes;
    std::wstring text;
    std::wstring cdata;
    std::vector<std::unique_ptr<TreeNode>> children;

    TreeNode* add(const std::wstring& childName)
    {
        children.push_back(std::make_unique<TreeNode>());
        children.back()->name = childName;
        return children.back().get();
    }
    size_t count(const std::wstring& childName) const
    {
        size_t n = 0;
        for (const auto& child : children)
            n += child->name == childName;
        return n;
    }
    const TreeNode* child(const std::wstring& childName, size_t index = 0) const
    {
        for (const auto& c : children)
            if (c->name == childName && index-- == 0)
                return c.get();
        return nullptr;
    }
};

class TreeTestArchive : public Archive {
public:
    // Saving into root, or loading from it (mode bits beyond direction may be added, e.g. TypedSlots).
    TreeTestArchive(TreeNode& root, bool loading, uint32_t extraMode = 0)
        : Archive((loading ? Loading : Saving) | TextValues | extraMode, 0)
    {
        m_stack.push_back(Frame{&root, {}});
    }

    // Open elements below the root; missing elements are not counted here.
    size_t depth() const { return m_stack.size() - 1; }
    int missing() const { return m_missing; }
    int attributeEnds() const { return m_attributeEnds; }
    int elementEnds() const { return m_elementEnds; }

    bool isStructured() const override { return true; }

    bool beginElement(const wchar_t* name) override
    {
        if (m_missing > 0) {
            ++m_missing;
            return false;
        }
        Frame& frame = m_stack.back();
        if (isSaving()) {
            m_stack.push_back(Frame{frame.node->add(name), {}});
            return true;
        }
        // The next child of that name after the one entered last.
        size_t& next = frame.nextIndex[name];
        if (TreeNode* child = const_cast<TreeNode*>(frame.node->child(name, next))) {
            ++next;
            m_stack.push_back(Frame{child, {}});
            return true;
        }
        ++m_missing;
        return false;
    }

    void endElement() override
    {
        ++m_elementEnds;
        if (m_missing > 0)
            --m_missing;
        else if (m_stack.size() > 1)
            m_stack.pop_back();
    }

    bool hasElement(const wchar_t* name) override
    {
        return m_missing == 0 && m_stack.back().node->child(name) != nullptr;
    }

    bool beginAttribute(const wchar_t* name) override
    {
        m_attribute.clear();
        m_inAttribute = true;
        if (m_missing > 0)
            return false;
        auto& attributes = m_stack.back().node->attributes;
        if (isSaving()) {
            m_attribute = name;
            attributes[name];
            return true;
        }
        if (attributes.find(name) == attributes.end())
            return false;
        m_attribute = name;
        return true;
    }
    bool inAttribute() const override { return m_inAttribute; }
    void endAttribute() override
    {
        ++m_attributeEnds;
        m_inAttribute = false;
        m_attribute.clear();
    }
    bool hasAttribute(const wchar_t* name) override
    {
        return m_missing == 0 && m_stack.back().node->attributes.count(name) != 0;
    }

    bool beginCData() override
    {
        m_inCData = true;
        return m_missing == 0;
    }
    void endCData() override { m_inCData = false; }

    void writeString(const String& value) override { target() = value.ToStdWstring(); }
    void readString(String& value) override { value = String(target()); }

private:
    struct Frame {
        TreeNode* node;
        std::map<std::wstring, size_t> nextIndex;
    };

    std::wstring& target()
    {
        TreeNode* node = m_stack.back().node;
        if (m_inAttribute)
            return node->attributes[m_attribute];
        return m_inCData ? node->cdata : node->text;
    }

    std::vector<Frame> m_stack;
    int m_missing = 0;
    int m_attributeEnds = 0;
    int m_elementEnds = 0;
    bool m_inAttribute = false;
    bool m_inCData = false;
    std::wstring m_attribute;
};

} // namespace quor::test
