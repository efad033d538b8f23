// messageboxes.cpp — notices and questions: sized from the measured text, answered by button index.
#include "ui/kit/messageboxes.h"

#include <algorithm>
#include <string_view>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivinput.h"

namespace {

// Builds modal windows sized from text that is measured before the window exists. ShowMessageBox
// and ShowQuestion keep the same order: close popup menus, measure, create the window, add its
// children while it is the toolkit's current group, call end(), place it, run the modal loop, then
// hand it over for deletion. A question's answer travels through a pointer to a local of
// ShowQuestion, which the pressed button's callback fills while the loop runs.
constexpr int kWrapWidth = 400;
constexpr int kMinimumHeight = 144;

struct BoxLook {
    int titleText;   // 0: no title
    int iconPair;
};

// An unknown kind gets the error icon and no title instead of failing.
BoxLook LookOfKind(int kind)
{
    switch (kind) {
    case kInformationBox: return {Text::kInformation, kIconInformation};
    case kWarningBox: return {Text::kWarning, kIconWarning};
    case kErrorBox: return {Text::kError, kIconError};
    case kFatalBox: return {Text::kFatalError, kIconError};
    default: return {0, kIconError};
    }
}

// Text size when wrapped at 400 pixels in the label font.
void MeasureWrapped(const std::string& text, bool symbols, int& w, int& h)
{
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    // fl_measure reads w as the wrap limit and overwrites it with the width actually used, so
    // short text gives a narrow box.
    w = kWrapWidth;
    h = 0;
    fl_measure(text.c_str(), w, h, symbols ? 1 : 0);
}

// A label shows '@' as the start of a symbol; a notice shows the text as it is.
std::string WithoutSymbols(const std::string& text)
{
    // Each '@' is doubled, so "a@b" becomes "a@@b", which a label draws as "a@b". Sizes are
    // measured on the undoubled text with symbols off, which matches what is drawn.
    std::string shown;
    for (char c : text) {
        shown += c;
        if (c == '@')
            shown += '@';
    }
    return shown;
}

void AddIcon(Fl_Image* icon)
{
    // The new box joins the current group, so this must run between the window's creation and its
    // end(). The box keeps only the pointer: the icon must outlive the window.
    auto* box = new Fl_Box(16, 32, 48, 48);
    box->image(icon);
}

// The box keeps its label 3 pixels from either side: it is that much wider than the text.
Fl_Box* AddTextBox(const std::string& text, int w, int h)
{
    auto* box = new Fl_Box(80, 32, w + 6, h);
    box->box(FL_NO_BOX);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    // The label is copied because callers may pass a temporary string, as ShowMessageBox does.
    box->copy_label(text.c_str());
    return box;
}

// The user data of one question button: where to write the answer, and which answer it stands for.
struct QuestionButton {
    int* result;
    int index;
};

void QuestionButtonPressed(Fl_Widget* button, void* data)
{
    const auto& pressed = *static_cast<QuestionButton*>(data);
    *pressed.result = pressed.index;
    button->window()->hide();
}

}  // namespace

void UseLanguageForToolkitBoxes()
{
    // The toolkit keeps the pointers: the texts live as long as the program.
    static std::string ok, cancel, yes, no, close, title;
    // All strings are assigned before their pointers are handed over, since an assignment may move
    // a string's buffer. A repeated call must therefore renew the pointers too, as this one does.
    ok = LangText(Text::kOK);
    cancel = LangText(Text::kCancel);
    yes = LangText(Text::kYes);
    no = LangText(Text::kNo);
    close = LangText(Text::kClose);
    title = LangText(Text::kInformation);
    fl_ok = ok.c_str();
    fl_cancel = cancel.c_str();
    fl_yes = yes.c_str();
    fl_no = no.c_str();
    fl_close = close.c_str();
    fl_message_title_default(title.c_str());
}

void ShowMessageBox(int kind, const std::string& text, const char* details)
{
    ClosePopupMenus();
    int w = 0;
    int h = 0;
    MeasureWrapped(text, false, w, h);
    const int width = w + 138;
    // With h = 20 the height is 148, or 276 with details; h = 14 would give 142 and is raised to
    // 144. The details area ends at h + 192 and the button starts at h + 221.
    const int height = std::max(details ? h + 256 : h + 128, kMinimumHeight);
    auto* window = new Fl_Window(width, height);
    const BoxLook look = LookOfKind(kind);
    // Without loaded language texts a fatal notice still gets a title, from a fixed English one.
    if (kind == kFatalBox && LanguageText.empty())
        window->copy_label("Fatal error");
    else if (look.titleText != 0)
        window->copy_label(LangText(look.titleText).c_str());
    AddDialogTopBar(width);
    AddIcon(GetThemedIcon(look.iconPair));
    AddTextBox(WithoutSymbols(text), w + 10, h + 16);
    if (details) {
        int dw = 0;
        int dh = 0;
        MeasureWrapped(details, false, dw, dh);
        // The scroll becomes the current group and takes the output as its child. Its end() makes
        // the window current again, so that the OK button lands in the window and does not scroll.
        auto* scroll = new Fl_Scroll(80, h + 64, w + 25, 128);
        auto* output = new KIVMultilineOutput(80, h + 64, std::max(dw + 10, w + 10), dh + 16);
        output->color(49);
        output->value(details);
        scroll->end();
    }
    auto* ok = new KIV_Button_shortcut((width - 60) / 2, height - 35, 60, 25, "OK");
    MakeOkButton(*ok);
    ok->callback(HideWindowCallback);
    window->end();
    PlaceDialog(*window, DialogPlace::OverMainWindow);
    RunModalLoop(*window);
    // Deletion is deferred to the toolkit's event loop, and takes the child widgets along.
    Fl::delete_widget(window);
}

int QuestionButtonWidth(const char* label)
{
    // A missing button counts as 0 wide, so ShowQuestion can subtract all three widths when it
    // works out the gap.
    if (!label)
        return 0;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    return std::max(static_cast<int>(fl_width(label)) + 10, 80);
}

int ShowQuestion(const char* title, const std::string& text, const char* b0, const char* b1, const char* b2,
                 int defaultButton, Fl_Image* icon)
{
    ClosePopupMenus();
    int result = -1;
    // The buttons hold pointers into this array and to result, so both must stay in place until
    // the modal loop returns.
    QuestionButton buttons[3] = {{&result, 0}, {&result, 1}, {&result, 2}};
    int w = 0;
    int h = 0;
    // Unlike in ShowMessageBox, '@' starts a symbol here, in the measuring and in the label alike.
    MeasureWrapped(text, true, w, h);
    const int width = std::max(w + 128, b2 ? 270 : 180);
    const int height = std::max(h + 112, kMinimumHeight);
    auto* window = new Fl_Window(width, height);
    window->copy_label(title);
    AddDialogTopBar(width);
    AddIcon(icon);
    AddTextBox(text, w, h + 16);

    const char* labels[3] = {b0, b1, b2};
    const int widths[3] = {QuestionButtonWidth(b0), QuestionButtonWidth(b1), QuestionButtonWidth(b2)};
    // Two buttons leave three gaps, three leave four. For a width of 328 and two 80-pixel buttons
    // the gap is 168 / 3 = 56, which puts them at x = 56 and 192.
    const int gap = (width - widths[0] - widths[1] - widths[2]) / (b2 ? 4 : 3);
    int x = gap;
    for (int i = 0; i < 3; ++i) {
        if (!labels[i])
            continue;
        auto* button = new KIV_Button_shortcut(x, height - 35, widths[i], 25);
        button->copy_label(labels[i]);
        button->callback(QuestionButtonPressed, &buttons[i]);
        // The default is tested first: a default button labelled "Cancel" gets the OK role and not
        // the Escape one.
        if (i == defaultButton)
            MakeOkButton(*button);
        else if (labels[i] == LangText(Text::kCancel))
            MakeEscButton(*button);
        x += widths[i] + gap;
    }
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    Fl::delete_widget(window);
    return result;
}

int AskQuestion(const char* title, const std::string& text, const char* b0, const char* b1, const char* b2,
                int defaultButton)
{
    return ShowQuestion(title, text, b0, b1, b2, defaultButton, GetThemedIcon(kIconQuestion));
}

int AskWarningQuestion(const std::string& text, const char* b0, const char* b1)
{
    return ShowQuestion(LangText(Text::kAttention).c_str(), text, b0, b1, nullptr, 1, GetThemedIcon(kIconWarning));
}
