#include "gui/layout/SizerChain.h"

#include "gui/layout/BoxSizer.h"
#include "gui/wx/DpiScale.h"

#include <utility>
#include <vector>

#include <wx/sizer.h>

namespace quor::gui::wx {

enum class ChainRootKind { VBox, HBox, Grid };
enum class ChainLinkKind { Window, Sizer, Nested, Spacer };

// One link of an expression: what it adds and how the item is placed.
struct ChainLink {
    ChainLinkKind kind = ChainLinkKind::Window;
    wxWindow* window = nullptr;
    wxSizer* sizer = nullptr;
    std::shared_ptr<SizerChain::Root> nested;
    int spacerSize = 0;
    int proportion = 0;
    int flags = SizerChain::kDefaultFlags;
    int border = 0;
    wxObject* userData = nullptr;
    wxSizerItem** itemOut = nullptr;
};

// A link of the kind with the placement every kind shares.
static ChainLink makeLink(ChainLinkKind kind, int proportion, int flags, int border, wxObject* userData,
                          wxSizerItem** itemOut)
{
    ChainLink link;
    link.kind = kind;
    link.proportion = proportion;
    link.flags = flags;
    link.border = border;
    link.userData = userData;
    link.itemOut = itemOut;
    return link;
}

struct SizerChain::Root {
    ChainRootKind kind = ChainRootKind::VBox;
    int gap = -1;
    int rows = 0;
    int cols = 0;
    int vgap = -1;
    int hgap = -1;
    int growableCol = -1;
    int growableRow = -1;
    BoxSizer** boxOut = nullptr;
    wxFlexGridSizer** gridOut = nullptr;
    wxSizer* sizer = nullptr;
    wxSizerItem* item = nullptr;
    bool itemTaken = false;
    bool evaluating = false;
    std::vector<ChainLink> links;
    size_t committed = 0;

    ~Root()
    {
        // User data of links that never became items belongs to nobody else.
        for (size_t i = committed; i < links.size(); ++i)
            delete links[i].userData;
    }

    void createSizer(int defaultGap);
    void commit(int defaultGap);
};

void SizerChain::Root::createSizer(int defaultGap)
{
    if (sizer)
        return;
    if (kind == ChainRootKind::Grid) {
        if (vgap == -1)
            vgap = defaultGap;
        if (hgap == -1)
            hgap = defaultGap;
        auto* grid = new wxFlexGridSizer(rows < 0 ? 0 : rows, cols < 0 ? 0 : cols, vgap, hgap);
        sizer = grid;
        if (gridOut)
            *gridOut = grid;
    } else {
        if (gap == -1)
            gap = defaultGap;
        auto* box = new BoxSizer(kind == ChainRootKind::VBox ? wxVERTICAL : wxHORIZONTAL, gap);
        sizer = box;
        if (boxOut)
            *boxOut = box;
    }
}

void SizerChain::Root::commit(int defaultGap)
{
    evaluating = true;
    for (; committed < links.size(); ++committed) {
        ChainLink& link = links[committed];
        int flags = link.flags;
        if (kind == ChainRootKind::VBox)
            flags &= ~wxALIGN_CENTRE_VERTICAL;
        wxSizerItem* item = nullptr;
        wxObject* userData = std::exchange(link.userData, nullptr);
        switch (link.kind) {
        case ChainLinkKind::Window:
            item = makeItem(link.window, link.proportion, flags, link.border, userData);
            break;
        case ChainLinkKind::Sizer:
            item = makeItem(link.sizer, link.proportion, flags, link.border, userData);
            break;
        case ChainLinkKind::Nested:
            // A chain nested into itself, or already placed elsewhere, adds nothing.
            if (link.nested && !link.nested->evaluating) {
                item = SizerChain(link.nested).takeItem(defaultGap, link.proportion, flags, link.border, userData);
                userData = nullptr; // taken over, or deleted, by the nested chain
            }
            break;
        case ChainLinkKind::Spacer:
            item = new wxSizerItem(link.spacerSize, link.spacerSize, link.proportion, flags, link.border, userData);
            break;
        }
        if (!item)
            delete userData;
        if (link.itemOut)
            *link.itemOut = item;
        if (item)
            sizer->Insert(sizer->GetItemCount(), item);
    }
    if (kind == ChainRootKind::Grid) {
        auto* grid = static_cast<wxFlexGridSizer*>(sizer);
        // Indices outside a fixed column or row count are left out rather than handed to the toolkit's checks.
        if (growableCol >= 0 && (cols <= 0 || growableCol < cols) && !grid->IsColGrowable(growableCol))
            grid->AddGrowableCol(growableCol, 0);
        if (growableRow >= 0 && (rows <= 0 || growableRow < rows) && !grid->IsRowGrowable(growableRow))
            grid->AddGrowableRow(growableRow, 0);
    }
    evaluating = false;
}

SizerChain::SizerChain(std::shared_ptr<Root> root) : m_root(std::move(root))
{
}

SizerChain SizerChain::vbox(int gap, BoxSizer** sizerOut)
{
    auto root = std::make_shared<Root>();
    root->kind = ChainRootKind::VBox;
    root->gap = gap;
    root->boxOut = sizerOut;
    return SizerChain(root);
}

SizerChain SizerChain::hbox(int gap, BoxSizer** sizerOut)
{
    auto root = std::make_shared<Root>();
    root->kind = ChainRootKind::HBox;
    root->gap = gap;
    root->boxOut = sizerOut;
    return SizerChain(root);
}

SizerChain SizerChain::grid(int rows, int cols, int vgap, int hgap, int growableCol, int growableRow,
                            wxFlexGridSizer** sizerOut)
{
    auto root = std::make_shared<Root>();
    root->kind = ChainRootKind::Grid;
    root->rows = rows;
    root->cols = cols;
    root->vgap = vgap;
    root->hgap = hgap;
    root->growableCol = growableCol;
    root->growableRow = growableRow;
    root->gridOut = sizerOut;
    return SizerChain(root);
}

SizerChain& SizerChain::append(wxWindow* window, int proportion, int flags, int border, wxObject* userData,
                               wxSizerItem** itemOut)
{
    ChainLink link = makeLink(ChainLinkKind::Window, proportion, flags, border, userData, itemOut);
    link.window = window;
    m_root->links.push_back(std::move(link));
    return *this;
}

SizerChain& SizerChain::appendSizer(wxSizer* sizer, int proportion, int flags, int border, wxObject* userData,
                                    wxSizerItem** itemOut)
{
    ChainLink link = makeLink(ChainLinkKind::Sizer, proportion, flags, border, userData, itemOut);
    link.sizer = sizer;
    m_root->links.push_back(std::move(link));
    return *this;
}

SizerChain& SizerChain::appendSizer(const SizerChain& nested, int proportion, int flags, int border, wxObject* userData,
                                    wxSizerItem** itemOut)
{
    if (nested.m_root == m_root) {
        // A chain cannot hold itself.
        delete userData;
        if (itemOut)
            *itemOut = nullptr;
        return *this;
    }
    ChainLink link = makeLink(ChainLinkKind::Nested, proportion, flags, border, userData, itemOut);
    link.nested = nested.m_root;
    m_root->links.push_back(std::move(link));
    return *this;
}

SizerChain& SizerChain::spacer(int size, int proportion, int flags, int border, wxObject* userData,
                               wxSizerItem** itemOut)
{
    ChainLink link = makeLink(ChainLinkKind::Spacer, proportion, flags, border, userData, itemOut);
    link.spacerSize = size;
    m_root->links.push_back(std::move(link));
    return *this;
}

wxSizerItem* SizerChain::evaluateItem(int defaultGap, int proportion, int flags, int border, wxObject* userData)
{
    m_root->createSizer(defaultGap);
    if (!m_root->item)
        m_root->item = new wxSizerItem(m_root->sizer, proportion, flags, border, userData);
    else
        delete userData;
    m_root->commit(defaultGap);
    return m_root->item;
}

wxSizerItem* SizerChain::takeItem(int defaultGap, int proportion, int flags, int border, wxObject* userData)
{
    if (m_root->itemTaken) {
        delete userData;
        return nullptr;
    }
    const bool existed = m_root->item != nullptr;
    wxSizerItem* item = evaluateItem(defaultGap, proportion, flags, border, existed ? nullptr : userData);
    if (existed) {
        // Evaluated as an item before: it goes in with the placement of the link that takes it.
        item->SetProportion(proportion);
        item->SetFlag(flags);
        item->SetBorder(border);
        item->SetUserData(userData);
    }
    m_root->itemTaken = true;
    return item;
}

wxSizer* SizerChain::evaluate(int defaultGap)
{
    m_root->createSizer(defaultGap);
    m_root->commit(defaultGap);
    return m_root->sizer;
}

wxSizer* SizerChain::evaluateForWindow()
{
    const int border = int(DefaultBorder());
    wxSizerItem* item = takeItem(border, 1, wxEXPAND | wxALL, border, nullptr);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    if (item)
        outer->Add(item);
    return outer;
}

wxSizer* SizerChain::sizer() const
{
    return m_root->sizer;
}

wxSizerItem* SizerChain::makeItem(wxWindow* window, int proportion, int flags, int border, wxObject* userData)
{
    if (!window)
        return nullptr;
    return new wxSizerItem(window, proportion, flags, border, userData);
}

wxSizerItem* SizerChain::makeItem(wxSizer* sizer, int proportion, int flags, int border, wxObject* userData)
{
    if (!sizer)
        return nullptr;
    return new wxSizerItem(sizer, proportion, flags, border, userData);
}

} // namespace quor::gui::wx
