#include "gui/grid/ModelSearchUI.h"

#include "core/diag/Exception.h"
#include "core/models/ModelProxyHide.h"
#include "core/text/TextHelpers.h"
#include "gui/layout/BoxSizer.h"
#include "gui/layout/SizerChain.h"
#include "gui/wx/App.h"
#include "gui/wx/Button.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/ImageWidget.h"
#include "gui/wx/TextEdit.h"

#include <algorithm>

namespace quor::gui::wx {

namespace {

// Case folding of the search: ASCII letters only, as the C runtime's toupper in its default locale, so the
// program's locale never changes what matches.
wchar_t foldSearchChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? wchar_t(c - (L'a' - L'A')) : c;
}

Icon searchBarIcon(const String& name)
{
    App* app = App::instance();
    return app ? app->iconSource(name) : Icon();
}

} // namespace

ModelSearchUI::ModelSearchUI() = default;

ModelSearchUI::~ModelSearchUI()
{
    for (GuardedPtr<quor::ModelProxyHide>& proxy : m_hideModels)
        if (quor::ModelProxyHide* live = proxy.get())
            live->setFilter({});
}

wxBoxSizer* ModelSearchUI::createUI(wxWindow* parent)
{
    if (m_searchIcon || m_searchEdit || m_closeButton)
        throw quor::Exception(quor::translate(L"ModelSearchUI::createUI called more than once"));
    m_searchIcon = new ImageWidget(parent, searchBarIcon(L"search"), 0);
    m_searchEdit = new TextEdit(parent, String(), 0);
    m_closeButton = new Button(parent, searchBarIcon(L"close"), String(), 0, wxID_ANY);

    // The handlers reach this object through a guarded pointer: the bar may die before its windows.
    GuardedPtr<ModelSearchUI> self(this);
    m_searchEdit->Bind(wxEVT_TEXT, [self](wxCommandEvent& event) {
        event.Skip();
        if (ModelSearchUI* bar = self.get())
            callAtBoundary([bar] { bar->onTextChanged(); });
    });
    m_closeButton->clicked.connect(this, [this] { callAtBoundary([this] { clearSearch(); }); });

    BoxSizer* sizer = nullptr;
    SizerChain chain = SizerChain::hbox(-1, &sizer);
    chain.append(m_searchIcon, 0, wxEXPAND)
        .append(m_searchEdit, 1, wxEXPAND)
        .append(m_closeButton, 0, wxEXPAND | wxSHAPED);
    chain.evaluate(int(DefaultBorder()));

    if (m_textStore && !m_textStore->empty())
        m_searchEdit->SetValue(*m_textStore); // raises the text event: the search runs at once
    return sizer;
}

void ModelSearchUI::connectHideModel(quor::ModelProxyHide* proxy)
{
    std::erase_if(m_hideModels, [](const GuardedPtr<quor::ModelProxyHide>& p) { return !p.get(); });
    if (proxy && std::none_of(m_hideModels.begin(), m_hideModels.end(),
                              [proxy](const GuardedPtr<quor::ModelProxyHide>& p) { return p.get() == proxy; }))
        m_hideModels.emplace_back(proxy);
    if (proxy) {
        GuardedPtr<ModelSearchUI> self(this);
        proxy->setFilter([self](quor::Model* model, int row) {
            const ModelSearchUI* bar = self.get();
            return bar && bar->hidesRow(model, row);
        });
    }
    applyPatterns();
}

void ModelSearchUI::focusSearchTextLater()
{
    if (!m_searchEdit)
        return;
    GuardedPtr<TextEdit> edit(m_searchEdit);
    m_searchEdit->CallAfter([edit] {
        if (TextEdit* box = edit.get()) {
            box->SetFocus();
            box->SelectAll();
        }
    });
}

void ModelSearchUI::setSearchText(const String& text)
{
    if (m_searchEdit) {
        m_searchEdit->SetValue(text); // the text event runs the search
        return;
    }
    if (m_textStore)
        *m_textStore = text;
    m_patterns = patternsFromText(text);
    applyPatterns();
}

void ModelSearchUI::clearSearch()
{
    if (m_textStore)
        m_textStore->clear();
    if (m_searchEdit)
        m_searchEdit->ChangeValue(String());
    m_patterns.clear();
    applyPatterns();
}

std::vector<String> ModelSearchUI::patternsFromText(const String& text)
{
    if (text.empty())
        return {};
    String wrapped = L"*" + text + L"*";
    wrapped.replaceAll(L"**", L"*");
    return quor::split(wrapped, L';', false);
}

void ModelSearchUI::onTextChanged()
{
    const String text = m_searchEdit ? String(m_searchEdit->GetValue()) : String();
    if (m_textStore)
        *m_textStore = text;
    m_patterns = patternsFromText(text);
    applyPatterns();
}

void ModelSearchUI::applyPatterns()
{
    const bool active = m_filterWhenEmpty || !m_patterns.empty();
    // A proxy's notification may reach code that connects or drops proxies: walk a copy.
    const std::vector<GuardedPtr<quor::ModelProxyHide>> proxies = m_hideModels;
    for (const GuardedPtr<quor::ModelProxyHide>& proxy : proxies)
        if (quor::ModelProxyHide* live = proxy.get())
            live->setHidingEnabled(active);
}

bool ModelSearchUI::hidesRow(quor::Model* model, int row) const
{
    if (m_matcher)
        return m_matcher(model, row);
    if (m_patterns.empty() || !model)
        return false;
    const String text = model->text(model->index(row, 0, quor::ModelIndex::root()), 5);
    return std::none_of(m_patterns.begin(), m_patterns.end(),
                        [&text](const String& pattern) { return matchesWildcard(text, pattern); });
}

bool ModelSearchUI::matchesWildcard(const String& text, const String& pattern)
{
    // Greedy walk that remembers only the last star: on a mismatch the last star takes one more character and the
    // walk resumes after it. Earlier stars never need to take more, since anything the later part could match
    // after a longer earlier run it can match with the last star taking the difference; so no input makes the walk
    // backtrack further than the text length per pattern character.
    const wchar_t* t = text.wc_str();
    const wchar_t* p = pattern.wc_str();
    const size_t textLength = text.length();
    const size_t patternLength = pattern.length();
    size_t ti = 0;
    size_t pi = 0;
    size_t starPattern = std::wstring::npos;
    size_t starText = 0;
    while (ti < textLength) {
        if (pi < patternLength && p[pi] == L'*') {
            starPattern = pi++;
            starText = ti;
            continue;
        }
        if (pi < patternLength && (p[pi] == L'?' || foldSearchChar(p[pi]) == foldSearchChar(t[ti]))) {
            ++pi;
            ++ti;
            continue;
        }
        if (starPattern == std::wstring::npos)
            return false;
        pi = starPattern + 1;
        ti = ++starText;
    }
    while (pi < patternLength && p[pi] == L'*')
        ++pi;
    return pi == patternLength;
}

} // namespace quor::gui::wx
