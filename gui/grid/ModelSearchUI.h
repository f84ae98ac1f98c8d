// The search bar of long lists: an icon, a text box and a close button whose text filters the rows of one or more
// row-hiding proxies by wildcard patterns ("*" any run, "?" one character, ";" between alternatives).
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/text/String.h"

#include <functional>
#include <vector>

class wxBoxSizer;
class wxWindow;

namespace quor {
class Model;
class ModelProxyHide;
} // namespace quor

namespace quor::gui::wx {

class Button;
class ImageWidget;
class TextEdit;

class ModelSearchUI : public quor::GuardedObject {
public:
    // Replaces the built-in test: true hides the row of the model.
    using Matcher = std::function<bool(quor::Model* model, int row)>;

    ModelSearchUI();
    ModelSearchUI(const ModelSearchUI&) = delete;
    ModelSearchUI& operator=(const ModelSearchUI&) = delete;
    // Takes its filter out of every live proxy.
    ~ModelSearchUI() override;

    // Creates the icon, text box and close button as children of parent and returns the horizontal sizer that
    // holds them, for the owner's layout. A second call raises quor::Exception.
    wxBoxSizer* createUI(wxWindow* parent);
    // Filters the proxy from now on (once, however often it is connected) and applies the current patterns.
    void connectHideModel(quor::ModelProxyHide* proxy);
    // Soon after the current event: focuses the text box and selects its text, when it still exists.
    void focusSearchTextLater();

    void setMatcher(Matcher matcher) { m_matcher = std::move(matcher); }
    // The owner's long-lived string that receives every search text and gives it back when the bar is created.
    void setTextStore(String* store) { m_textStore = store; }
    // Keeps the proxies filtering (asking the matcher) even without patterns.
    void setFilterWhenEmpty(bool on) { m_filterWhenEmpty = on; }

    // Sets the text box's text and runs the search as typing would.
    void setSearchText(const String& text);
    // What the close button does: empties the text and shows every row.
    void clearSearch();

    const std::vector<String>& patterns() const { return m_patterns; }
    ImageWidget* searchIcon() const { return m_searchIcon; }
    TextEdit* searchEdit() const { return m_searchEdit; }
    Button* closeButton() const { return m_closeButton; }

    // Whether the whole text matches the whole pattern: "?" one character, "*" any run, other characters equal
    // ignoring the case of ASCII letters. Runs in time proportional to the text length times the pattern length.
    static bool matchesWildcard(const String& text, const String& pattern);
    // The patterns of a search text: wrapped in "*" (a run of stars counts once) and split at ";".
    static std::vector<String> patternsFromText(const String& text);

private:
    void onTextChanged();
    void applyPatterns();
    // The row filter installed in the proxies: true hides the row.
    bool hidesRow(quor::Model* model, int row) const;

    ImageWidget* m_searchIcon = nullptr;
    TextEdit* m_searchEdit = nullptr;
    Button* m_closeButton = nullptr;
    std::vector<String> m_patterns;
    Matcher m_matcher;
    std::vector<GuardedPtr<quor::ModelProxyHide>> m_hideModels;
    String* m_textStore = nullptr;
    bool m_filterWhenEmpty = false;
};

} // namespace quor::gui::wx
