#include "gui/wx/MenuPopup.h"

#include "core/gui/Icon.h"
#include "tools/testmain/GuiTestApp.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <wx/bmpbndl.h>
#include <wx/frame.h>

using quor::String;
using quor::gui::wx::Icon;
using quor::gui::wx::MenuBar;
using quor::gui::wx::MenuItem;
using quor::gui::wx::MenuPopup;

namespace menu_popup_test {

Icon squareIcon()
{
    return Icon::fromSvgPath("M 2,2 14,2 14,14 2,14 z", *wxBLACK);
}

// A frame whose menu bar holds the popup, so that commands of the popup travel on to the frame.
class MenuFrame {
public:
    MenuFrame()
    {
        menu = new MenuPopup;
        auto* bar = new wxMenuBar;
        bar->Append(menu, L"&Tools");
        frame.SetMenuBar(bar);
        frame.Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++reachedFrame; });
    }

    wxFrame frame{nullptr, wxID_ANY, "menus"};
    MenuPopup* menu = nullptr;
    int reachedFrame = 0;
};

TEST(MenuPopup, AppendFormsGiveIdsTextsAndIcons)
{
    MenuPopup menu;
    int runs = 0;
    auto count = [&runs] { ++runs; };
    MenuItem* byId = menu.append(4242, L"&Given", L"given help", count);
    MenuItem* plain = menu.append(L"&Plain", count);
    MenuItem* withIcon = menu.append(L"&Icon", squareIcon(), count);
    MenuItem* withBoth = menu.append(L"&Both", L"both help", squareIcon(), count);
    MenuItem* emptyIcon = menu.append(L"&Empty", L"", Icon(), count);
    MenuItem* separator = menu.appendSeparator();

    EXPECT_EQ(byId->GetId(), 4242);
    EXPECT_EQ(byId->GetHelp(), L"given help");
    EXPECT_EQ(plain->GetHelp(), L"");
    EXPECT_EQ(withBoth->GetHelp(), L"both help");
    for (MenuItem* item : {plain, withIcon, withBoth, emptyIcon})
        EXPECT_NE(item->GetId(), 4242);
    EXPECT_NE(plain->GetId(), withIcon->GetId());
    EXPECT_FALSE(plain->GetBitmapBundle().IsOk());
    EXPECT_TRUE(withIcon->GetBitmapBundle().IsOk());
    EXPECT_TRUE(withBoth->GetBitmapBundle().IsOk());
    EXPECT_FALSE(emptyIcon->GetBitmapBundle().IsOk());
    // GTK shows an item's picture only when the item asks for it.
    EXPECT_TRUE(quor::gui::wx::showsPicture(*withIcon));
    EXPECT_FALSE(quor::gui::wx::showsPicture(*plain));
    EXPECT_TRUE(withIcon->disabledIcon().source() != nullptr);
    EXPECT_TRUE(separator->IsSeparator());
    EXPECT_EQ(menu.GetMenuItemCount(), 6u);
    EXPECT_EQ(menu.FindItemByPosition(5), separator);

    MenuItem* subItem = nullptr;
    MenuPopup* sub = menu.appendSubMenu(L"&More", squareIcon(), &subItem);
    ASSERT_NE(subItem, nullptr);
    EXPECT_EQ(subItem->GetSubMenu(), sub);
    EXPECT_TRUE(subItem->GetBitmapBundle().IsOk());
    EXPECT_EQ(sub->GetMenuItemCount(), 0u);
    EXPECT_EQ(runs, 0);
}

TEST(MenuPopup, TitleIsAnItemOverASeparatorUntilItIsCleared)
{
    for (bool withItems : {false, true}) {
        SCOPED_TRACE(withItems);
        MenuPopup menu;
        if (withItems)
            menu.append(L"&First", [] {});
        const size_t base = menu.GetMenuItemCount();
        menu.setTitle(L"");
        EXPECT_EQ(menu.GetMenuItemCount(), base);

        menu.setTitle(L"Channel");
        ASSERT_EQ(menu.GetMenuItemCount(), base + 2);
        EXPECT_EQ(menu.FindItemByPosition(0), menu.titleItem());
        EXPECT_EQ(menu.titleItem()->GetItemLabel(), L"Channel");
        EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());

        menu.setTitle(L"Other channel");
        EXPECT_EQ(menu.GetMenuItemCount(), base + 2);
        EXPECT_EQ(menu.titleItem()->GetItemLabel(), L"Other channel");

        menu.setTitle(L"");
        EXPECT_EQ(menu.GetMenuItemCount(), base);
        EXPECT_EQ(menu.titleItem(), nullptr);
        if (withItems) {
            EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabel(), L"&First");
        }
    }
}

TEST(MenuPopup, ChosenItemsRunTheirFunctionAndOthersReachTheWindow)
{
    MenuFrame window;
    int runs = 0;
    MenuItem* withFunction = window.menu->append(L"&Run", [&runs] { ++runs; });
    MenuItem* withoutFunction = window.menu->append(L"&Nothing", MenuItem::Function());
    MenuPopup* sub = window.menu->appendSubMenu(L"&Sub", Icon());
    MenuItem* nested = sub->append(L"&Nested", [&runs] { runs += 10; });

    EXPECT_TRUE(window.menu->SendEvent(withFunction->GetId()));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window.reachedFrame, 0);
    EXPECT_EQ(window.menu->lastChosenId(), withFunction->GetId());

    window.menu->SendEvent(withoutFunction->GetId());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window.reachedFrame, 1);
    EXPECT_EQ(window.menu->lastChosenId(), withoutFunction->GetId());

    sub->SendEvent(nested->GetId());
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(window.reachedFrame, 1);
}

TEST(MenuPopup, FunctionsMayThrowOrDestroyTheirItem)
{
    MenuFrame window;
    quor::test::GuiTestApp* app = quor::test::guiTestApp();
    ASSERT_NE(app, nullptr);
    const size_t reported = app->reportedExceptions.size();
    MenuItem* failing = window.menu->append(L"&Fail", [] { throw std::runtime_error("menu failed"); });
    EXPECT_TRUE(window.menu->SendEvent(failing->GetId()));
    ASSERT_EQ(app->reportedExceptions.size(), reported + 1);
    EXPECT_EQ(app->reportedExceptions.back(), L"menu failed");
    EXPECT_EQ(window.reachedFrame, 0);

    // The function deletes its own item (ASan reports any use of it afterwards).
    MenuItem* self = nullptr;
    bool ran = false;
    self = window.menu->append(L"&Once", [&] {
        window.menu->Destroy(self);
        ran = true;
    });
    const int id = self->GetId();
    window.menu->SendEvent(id);
    EXPECT_TRUE(ran);
    EXPECT_EQ(window.menu->FindItem(id), nullptr);
}

TEST(MenuItem, OnlyNormalItemsCarryAPicture)
{
    MenuPopup menu;
    auto* check = new MenuItem(&menu, wxID_ANY, L"&Check", L"", wxITEM_CHECK);
    check->setIcon(squareIcon());
    check->setCheckedIcon(squareIcon());
    // GTK would make the check item as the wrong kind of widget with a picture.
    EXPECT_FALSE(check->GetBitmapBundle().IsOk());
    EXPECT_TRUE(check->icon().source() != nullptr);
    EXPECT_TRUE(check->disabledCheckedIcon().source() != nullptr);
    menu.Append(check);

    EXPECT_FALSE(quor::gui::wx::showsPicture(*check));

    auto* normal = new MenuItem(&menu, wxID_ANY, L"&Normal", L"");
    menu.Append(normal);
    menu.append(L"&Last", [] {});
    EXPECT_FALSE(quor::gui::wx::showsPicture(*normal));
    // An item already in a menu is made again, at the same place, with its picture.
    normal->setIcon(squareIcon());
    EXPECT_TRUE(normal->GetBitmapBundle().IsOk());
    EXPECT_TRUE(quor::gui::wx::showsPicture(*normal));
    EXPECT_EQ(menu.FindItemByPosition(1), normal);
    normal->setIcon(Icon());
    EXPECT_FALSE(normal->GetBitmapBundle().IsOk());
    EXPECT_FALSE(quor::gui::wx::showsPicture(*normal));
    EXPECT_TRUE(normal->disabledIcon().isEmpty());
    EXPECT_EQ(menu.FindItemByPosition(1), normal);
    normal->setHelpId("topic_42");
    EXPECT_EQ(normal->helpId(), "topic_42");

    // An item of the toolkit's own, appended with the toolkit's call, shows its picture too.
    auto* raw = new wxMenuItem(&menu, wxID_ANY, L"&Raw");
    raw->SetBitmap(squareIcon().bundle());
    menu.Append(raw);
    EXPECT_TRUE(quor::gui::wx::showsPicture(*raw));
}

} // namespace menu_popup_test
