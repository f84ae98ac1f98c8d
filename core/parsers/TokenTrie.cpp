#include "core/parsers/TokenTrie.h"

#include <algorithm>

namespace quor::parsers {

namespace {

bool keyLess(const TokenTrie& node, signed char key)
{
    return node.key() < key;
}

} // namespace

TokenTrie::TokenTrie(std::initializer_list<std::pair<std::string_view, int32_t>> words)
{
    for (const auto& [word, kind] : words)
        insert(word, kind);
}

const TokenTrie* TokenTrie::child(signed char key) const
{
    const auto found = std::lower_bound(m_children.begin(), m_children.end(), key, keyLess);
    return found != m_children.end() && found->m_key == key ? &*found : nullptr;
}

TokenTrie& TokenTrie::childOrInsert(signed char key)
{
    const auto found = std::lower_bound(m_children.begin(), m_children.end(), key, keyLess);
    if (found != m_children.end() && found->m_key == key)
        return *found;
    return *m_children.insert(found, TokenTrie(key));
}

void TokenTrie::insert(std::string_view word, int32_t kind)
{
    TokenTrie* node = this;
    for (const char c : word)
        node = &node->childOrInsert(static_cast<signed char>(c));
    node->childOrInsert(0).m_kind = kind;
}

TokenTrie::Match TokenTrie::longestMatch(std::string_view view) const
{
    Match match{nullptr, view.data()};
    const TokenTrie* node = this;
    for (size_t i = 0;; ++i) {
        if (const TokenTrie* end = node->child(0)) {
            match.node = end;
            match.end = view.data() + i;
        }
        if (i == view.size())
            break;
        node = node->child(static_cast<signed char>(view[i]));
        if (!node)
            break;
    }
    return match;
}

bool TokenTrie::canExtend(std::string_view view) const
{
    const TokenTrie* node = this;
    for (const char c : view) {
        node = node->child(static_cast<signed char>(c));
        if (!node)
            return false;
    }
    return std::any_of(node->m_children.begin(), node->m_children.end(),
                       [](const TokenTrie& c) { return c.m_key != 0; });
}

int32_t TokenTrie::kindOf(std::string_view view) const
{
    const Match match = longestMatch(view);
    return match.node && match.end == view.data() + view.size() ? match.node->m_kind : 0;
}

} // namespace quor::parsers
