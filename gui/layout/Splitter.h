// A panel that shows two panes stacked or side by side with a draggable sash between them. The split is kept as
// two pane sizes, so that a resize keeps the proportion or one pane's size, and persists as the text "%0,%1".
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/wx/Panel.h"

#include <memory>

class wxSizeEvent;

namespace quor {
class Archive;
class SettingsPropertyLambda;
} // namespace quor

namespace quor::gui::wx {

class SplitterSash;

class Splitter : public Panel {
public:
    static constexpr int kDefaultMinimumPaneSize = 24;

    explicit Splitter(wxWindow* parent);
    ~Splitter() override;

    // Sets the panes (either may be null) and the orientation (0 stacked, 1 side by side): panes are taken out of
    // the sizer that held them and become children of the splitter; the sash shows only between two panes.
    void split(wxWindow* first, wxWindow* second, int sideBySide);
    // The remembered pane sizes; -1 leaves a size free. Both fixed keeps the proportion on a resize, one fixed
    // keeps that pane's size, neither splits in half.
    void setPositions(int firstSize, int secondSize);
    void setMinimumPaneSize(int size);
    // Shows only that pane; null (or restore) shows both again. Another window is not made solo.
    void maximize(wxWindow* pane);
    // Shows only the other pane.
    void collapse(wxWindow* pane);
    void restore() { maximize(nullptr); }
    void setLiveUpdate(bool live) { m_liveUpdate = live; }

    // "%0,%1" of the two sizes.
    String state() const;
    // Applies a stored state; empty, unreadable or out-of-range text is ignored (and logged when not empty).
    void setState(const String& text);
    // The settings property of the state under the key, e.g. "MathEditor/splitter/main".
    std::shared_ptr<SettingsPropertyLambda> stateSetting(const String& key);
    // Writes the state as one string, or reads one and applies it.
    void serialize(Archive& archive);

    void updateMinimumSize();
    // Places the sash and the panes in the client area, then tells positionChanged when the sizes changed.
    void relayout();

    wxWindow* first() const { return m_first; }
    wxWindow* second() const { return m_second; }
    wxWindow* solo() const { return m_solo; }
    SplitterSash* sash() const { return m_sash; }
    int sideBySide() const { return m_sideBySide; }
    int minimumPaneSize() const { return m_minimumPaneSize; }
    int firstSize() const { return m_firstSize; }
    int secondSize() const { return m_secondSize; }
    int sashWidth() const { return m_sashWidth; }
    int available() const { return m_available; }
    bool isReady() const { return m_ready; }
    const wxRect& firstRect() const { return m_firstRect; }
    const wxRect& secondRect() const { return m_secondRect; }

    bool Layout() override;
    // A pane that is destroyed or moved to another parent stops being a pane.
    void RemoveChild(wxWindowBase* child) override;

    // After a relayout that changed the pair of sizes.
    Signal<> positionChanged;

protected:
    wxSize DoGetBestSize() const override;

private:
    void layoutPanes();
    // Corrects (size1, size2) so that each pane gets its minimum where the space allows.
    void applyMinimumRule(int& size1, int& size2) const;
    int paneMinimum(const wxWindow* pane) const;
    void onSashMoved(int& position);
    void onSize(wxSizeEvent& event);
    void resizeWorkaround();
    void updateVisibility();

    wxWindow* m_first = nullptr;
    wxWindow* m_second = nullptr;
    wxWindow* m_solo = nullptr;
    SplitterSash* m_sash = nullptr;
    int m_sideBySide = 0;
    int m_minimumPaneSize = kDefaultMinimumPaneSize;
    int m_firstSize = -1;
    int m_secondSize = -1;
    int m_sashWidth = 5;
    int m_available = 0;
    bool m_liveUpdate = false;
    int m_lastEmittedFirst = 0;
    int m_lastEmittedSecond = 0;
    bool m_ready = false;
    wxSize m_lastClientSize{0, 0};
    wxRect m_firstRect;
    wxRect m_secondRect;
};

} // namespace quor::gui::wx
