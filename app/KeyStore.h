// The user's small store of named text values under key paths ("Software\Quor\Telvio\version"), kept in one XML
// file in the user's configuration folder. Every write replaces the file atomically; a file that cannot be read is
// set aside under a new name, logged once, and reads as empty.
#pragma once

#include "core/text/String.h"

#include <map>
#include <utility>

class KeyStore {
public:
    explicit KeyStore(quor::String path = defaultPath());

    // "$XDG_CONFIG_HOME/Quor/keystore.xml".
    static quor::String defaultPath();
    // A key path with "/" and "\" both taken as separators and empty parts dropped, joined by "\":
    // "/Software//A\\B/" gives "Software\A\B".
    static quor::String normaliseKeyPath(const quor::String& key);

    // The value, or the empty text when the key, the value or the file is missing or unreadable.
    quor::String readString(const quor::String& key, const quor::String& name) const;
    // Stores the value; false when the file could not be written (the store on disk is then unchanged).
    bool writeString(const quor::String& key, const quor::String& name, const quor::String& value);

    const quor::String& path() const { return m_path; }

private:
    // (key path, value name) in lower case, so that names compare without regard to case, to (key, name, value).
    using Values =
        std::map<std::pair<quor::String, quor::String>, std::pair<std::pair<quor::String, quor::String>, quor::String>>;
    // Reads the file into values; a damaged file is set aside. False when a damaged file could not be set aside.
    bool load(Values& values) const;
    bool save(const Values& values) const;

    quor::String m_path;
};
