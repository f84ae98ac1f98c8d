#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quor::parsers {

// A byte trie of the keywords or operators of a language. A word is the path of its bytes followed by a child with
// key 0 that carries the word's token kind; children stay sorted by key (signed) for binary search.
class TokenTrie {
public:
    struct Match {
        const TokenTrie* node = nullptr; // the end-of-word node of the longest word, or null
        const char* end = nullptr;       // just behind that word; the view's start when none matched
    };

    TokenTrie() = default;
    TokenTrie(std::initializer_list<std::pair<std::string_view, int32_t>> words);

    void insert(std::string_view word, int32_t kind);

    // The longest word that is a prefix of the view.
    Match longestMatch(std::string_view view) const;
    // True when the view's bytes lead to a node from which a longer word may still follow.
    bool canExtend(std::string_view view) const;
    // The kind of the word equal to the whole view, else 0.
    int32_t kindOf(std::string_view view) const;

    signed char key() const { return m_key; }
    int32_t kind() const { return m_kind; }
    const std::vector<TokenTrie>& children() const { return m_children; }

private:
    explicit TokenTrie(signed char key) : m_key(key) {}
    const TokenTrie* child(signed char key) const;
    TokenTrie& childOrInsert(signed char key);

    signed char m_key = 0;
    int32_t m_kind = 0;
    std::vector<TokenTrie> m_children;
};

} // namespace quor::parsers
