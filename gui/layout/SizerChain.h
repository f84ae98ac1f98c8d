// The layout expression of dialogs and panels: a vertical box, horizontal box or flexible grid and the items that
// go into it, written as one chain at the call site and turned into sizers and sizer items when evaluated.
#pragma once

#include <memory>

#include <wx/defs.h>

class wxFlexGridSizer;
class wxObject;
class wxSizer;
class wxSizerItem;
class wxWindow;

namespace quor::gui::wx {

class BoxSizer;
class DivBoxSizer;

class SizerChain {
public:
    // The flags of a link unless the call site gives its own; a vertical box drops the vertical centre.
    static constexpr int kDefaultFlags = wxALIGN_CENTRE_VERTICAL;

    // Roots. A gap of -1 takes the evaluation's default gap. sizerOut receives the sizer when it is created.
    static SizerChain vbox(int gap = -1, BoxSizer** sizerOut = nullptr);
    static SizerChain hbox(int gap = -1, BoxSizer** sizerOut = nullptr);
    // rows and cols as for wxFlexGridSizer (0 rows: as many as needed); growableCol and growableRow -1 for none.
    static SizerChain grid(int rows, int cols, int vgap = -1, int hgap = -1, int growableCol = -1, int growableRow = -1,
                           wxFlexGridSizer** sizerOut = nullptr);

    // Links, in the order the items appear. A null window or sizer adds no item and sets itemOut to null.
    SizerChain& append(wxWindow* window, int proportion = 0, int flags = kDefaultFlags, int border = 0,
                       wxObject* userData = nullptr, wxSizerItem** itemOut = nullptr);
    SizerChain& appendSizer(wxSizer* sizer, int proportion = 0, int flags = kDefaultFlags, int border = 0,
                            wxObject* userData = nullptr, wxSizerItem** itemOut = nullptr);
    // A nested expression; it shares its state with the given chain, which may be kept to ask for its sizer.
    SizerChain& appendSizer(const SizerChain& nested, int proportion = 0, int flags = kDefaultFlags, int border = 0,
                            wxObject* userData = nullptr, wxSizerItem** itemOut = nullptr);
    // A size × size spacer; a stretching spacer is size 0 with proportion 1.
    SizerChain& spacer(int size, int proportion = 0, int flags = kDefaultFlags, int border = 0,
                       wxObject* userData = nullptr, wxSizerItem** itemOut = nullptr);

    // Evaluates the expression as an item for an enclosing sizer; a second evaluation returns the same item.
    // Links are committed once: evaluating again adds only links appended since.
    wxSizerItem* evaluateItem(int defaultGap, int proportion, int flags, int border, wxObject* userData = nullptr);
    // Evaluates the expression and returns its root sizer, e.g. for SetSizer.
    wxSizer* evaluate(int defaultGap);
    // Evaluates the expression as the outermost layout of a dialog or panel: the standard gap, and the root item
    // filling a new vertical sizer with the standard border all round. The result is meant for SetSizer.
    wxSizer* evaluateForWindow();
    // The root sizer, null before the first evaluation.
    wxSizer* sizer() const;

    // A bare item for a window or sizer, appended nowhere; null for a null element.
    static wxSizerItem* makeItem(wxWindow* window, int proportion = 0, int flags = kDefaultFlags, int border = 0,
                                 wxObject* userData = nullptr);
    static wxSizerItem* makeItem(wxSizer* sizer, int proportion = 0, int flags = kDefaultFlags, int border = 0,
                                 wxObject* userData = nullptr);

    struct Root;

private:
    friend class DivBoxSizer;

    explicit SizerChain(std::shared_ptr<Root> root);
    // The root item for insertion into an enclosing sizer; null when it was inserted somewhere already.
    wxSizerItem* takeItem(int defaultGap, int proportion, int flags, int border, wxObject* userData);

    std::shared_ptr<Root> m_root;
};

} // namespace quor::gui::wx
