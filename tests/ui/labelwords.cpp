// labelwords.cpp — reads every shown label, tooltip and choice item of a window for words out of place.
#include "tests/ui/labelwords.h"

#include <regex>
#include <string>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>

#include <fmt/format.h>

#include "common/languagefile.h"
#include "common/languagetext.h"
#include "kivelements/kivcurvebutton.h"

namespace {

constexpr int kSmallestWordButton = 30;

std::vector<std::string> ShippedTexts(const char* language)
{
    if (!LoadLanguageTexts(language, KIV_RESOURCES_DIR).loaded)
        return {};
    std::vector<std::string> texts = LanguageText;
    ClearLanguageText();
    return texts;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A word of the reader's language has a letter and is not one of the short codes every
// language shares ("OK", "S0", "LED").
bool IsWording(const std::string& text)
{
    static const std::regex word("[A-Za-z\xC3\x80-\xC3\xBF]{4}");
    return std::regex_search(text, word);
}

std::string WhereOf(const Fl_Widget& widget)
{
    return fmt::format("{} at {},{}", widget.label() != nullptr && *widget.label() ? widget.label() : "widget", widget.x(),
                       widget.y());
}

class WordReader {
public:
    explicit WordReader(const std::set<std::string>& foreign) : foreign_(foreign) {}

    // A text the reader meets; `needed` when the widget would be empty without it.
    void Read(const std::string& where, const char* shown, bool needed)
    {
        if (shown == nullptr || *shown == '\0') {
            if (needed)
                faults.push_back(where + ": no text");
            return;
        }
        const std::string text = shown;
        static const std::regex format(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[hlL]?[diouxXfFeEgGcs]|\{\})");
        static const std::regex developer(R"(\((?:Dev|Debug|TODO|Test)\)|\b[a-z]+[A-Z][A-Za-z]*[0-9]+\b)");
        if (Trimmed(text).empty())
            faults.push_back(fmt::format("{}: \"{}\" is blank", where, text));
        else if (std::regex_search(text, format))
            faults.push_back(fmt::format("{}: \"{}\" holds a raw format", where, text));
        else if (std::regex_search(text, developer))
            faults.push_back(fmt::format("{}: \"{}\" holds a developer's string", where, text));
        else if (IsWording(text) && foreign_.contains(Trimmed(text)))
            faults.push_back(fmt::format("{}: \"{}\" is of the other language", where, text));
    }

    void ReadMenu(const std::string& where, const Fl_Menu_Item* items)
    {
        for (const Fl_Menu_Item* item = items; item != nullptr && item->text != nullptr; item = item->next()) {
            // A separator line or an empty choice item draws nothing a reader could miss.
            Read(where + " item", item->label(), false);
            if (item->submenu() && item->flags & FL_SUBMENU)
                ReadMenu(where + "/" + item->label(), item + 1);
        }
    }

    void ReadGroup(Fl_Group& group)
    {
        for (int i = 0; i < group.children(); ++i) {
            Fl_Widget& child = *group.child(i);
            if (!child.visible())
                continue;
            const std::string where = WhereOf(child);
            // Buttons say what they do: one without a label and without an image says nothing. Small
            // square buttons are lamps that show a state by their colour.
            // A curve button's face is its curve: its tooltip carries the words.
            const bool drawsPicture = dynamic_cast<KIVCurveButton*>(&child) != nullptr;
            const bool needed = dynamic_cast<Fl_Button*>(&child) != nullptr && child.image() == nullptr &&
                                child.w() >= kSmallestWordButton && child.box() != FL_NO_BOX && !drawsPicture;
            Read(where, child.label(), needed);
            Read(where + " tooltip", child.tooltip(), drawsPicture);
            if (const auto* menu = dynamic_cast<Fl_Menu_*>(&child))
                ReadMenu(where, menu->menu());
            if (Fl_Group* inner = child.as_group(); inner != nullptr && child.as_window() == nullptr)
                ReadGroup(*inner);
        }
    }

    std::vector<std::string> faults;

private:
    const std::set<std::string>& foreign_;
};

}  // namespace

std::set<std::string> TextsOnlyIn(const char* language, const char* other)
{
    const std::vector<std::string> own = ShippedTexts(language);
    const std::vector<std::string> others = ShippedTexts(other);
    std::set<std::string> otherTexts;
    for (const std::string& text : others)
        otherTexts.insert(Trimmed(text));
    std::set<std::string> only;
    for (const std::string& text : own) {
        const std::string trimmed = Trimmed(text);
        if (IsWording(trimmed) && !otherTexts.contains(trimmed))
            only.insert(trimmed);
    }
    return only;
}

std::vector<std::string> LabelWordFaults(Fl_Window& window, const std::set<std::string>& foreign)
{
    WordReader reader(foreign);
    reader.Read("title", window.label(), true);
    reader.ReadGroup(window);
    return reader.faults;
}
