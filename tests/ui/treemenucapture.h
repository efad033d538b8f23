// treemenucapture.h — what the project tree's open context menu holds: labels, states, actions and submenus, read while it is open.
#pragma once

#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include "ui/projecttree/projecttree.h"

struct TreeMenuLine {
    std::string label;
    int flags = 0;
    Fl_Callback* action = nullptr;
    void* data = nullptr;
    std::vector<TreeMenuLine> sub;

    bool Active() const { return (flags & (FL_MENU_INACTIVE | FL_MENU_INVISIBLE)) == 0; }
    bool Shown() const { return (flags & FL_MENU_INVISIBLE) == 0; }
    // Runs the entry as a choice of it would.
    void Choose() const { action(nullptr, data); }
};

inline TreeMenuLine ReadTreeMenuLine(const Fl_Menu_Item& item)
{
    TreeMenuLine line{item.label() ? item.label() : "", item.flags, item.callback(), item.user_data(), {}};
    if ((item.flags & FL_SUBMENU_POINTER) != 0)
        for (auto* sub = static_cast<const Fl_Menu_Item*>(item.user_data()); sub->label() != nullptr; ++sub)
            line.sub.push_back(ReadTreeMenuLine(*sub));
    return line;
}

// Reads the open popup's entries and submenus from the tree, then closes the popup with Escape.
struct TreeMenuCapture {
    ProjectTree* tree = nullptr;
    std::vector<TreeMenuLine> lines;
    static void Take(void* self)
    {
        auto* capture = static_cast<TreeMenuCapture*>(self);
        if (capture->tree->openMenu == nullptr) {
            Fl::repeat_timeout(0.02, Take, self);
            return;
        }
        for (const Fl_Menu_Item* item = capture->tree->openMenu; item->label() != nullptr; ++item)
            capture->lines.push_back(ReadTreeMenuLine(*item));
        CloseOpenMenu();
    }
    // Escape to the popup, which holds the event grab.
    static void CloseOpenMenu()
    {
        Fl::e_keysym = FL_Escape;
        Fl::e_text = const_cast<char*>("\x1b");
        Fl::e_length = 1;
        Fl::handle(FL_KEYBOARD, Fl::first_window());
    }
};
