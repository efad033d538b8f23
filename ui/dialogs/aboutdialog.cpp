// aboutdialog.cpp — the About window.
#include "ui/dialogs/aboutdialog.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <FL/Fl_Box.H>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/programversion.h"
#include "database/moduledata.h"
#include "database/moduletexts.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "ui/dialogs/dialogstexts.h"

namespace {

// Builds and runs the About window: logo, version, a fixed build date, two framed text blocks and
// the configured user name. ShowAboutDialog creates the window on the stack and pumps FLTK events
// until it is hidden; the OK button's callback does the hiding. The build date is written by hand
// here and does not follow the compile time.
constexpr int kBuildDay = 23;
constexpr int kBuildMonth = 10;
constexpr int kBuildYear = 2025;
constexpr std::size_t kUserNameChars = 49;

Fl_Box* TextBox(int x, int y, int w, int h, const std::string& text, Fl_Align align)
{
    // The box joins the group still open at this moment, the dialog under construction, which then
    // owns and deletes it.
    auto* box = new Fl_Box(x, y, w, h);
    box->box(FL_NO_BOX);
    box->align(align | FL_ALIGN_INSIDE);
    // copy_label keeps its own copy, since the text is often a temporary.
    box->copy_label(text.c_str());
    return box;
}

}  // namespace

AboutDialog::AboutDialog() : Fl_Window(0, 0, 420, 432)
{
    copy_label(LangText(Text::kAbout).c_str());
    AddDialogTopBar(420);
    auto* logo = new Fl_Box(40, 32, 350, 102);
    logo->image(LogoImage());
    TextBox(40, 160, 200, 20, fmt::format("{} {}.{}.{}{}", LangText(Text::kVersion_1510), kVersionMajor, kVersionMinor, kVersionBuild,
                          kVersionSuffix),
            FL_ALIGN_LEFT);
    TextBox(180, 160, 200, 20, fmt::format("{:2d}.{:02d}.{:4d}", kBuildDay, kBuildMonth, kBuildYear),
            FL_ALIGN_RIGHT);
    (new Fl_Box(5, 184, 410, 88))->box(FL_ENGRAVED_FRAME);
    TextBox(10, 192, 400, 20, "KIV-VEK+", FL_ALIGN_CENTER)->labelfont(FL_BOLD);
    TextBox(10, 216, 400, 20, LangText(Text::kConfigurationAndCommissioningOfKIV), FL_ALIGN_CENTER);
    TextBox(10, 240, 400, 20, LangText(Text::kSupportSendReportWithHelpSend), FL_ALIGN_CENTER);
    (new Fl_Box(5, 280, 410, 88))->box(FL_ENGRAVED_FRAME);
    std::string user = ConfiguredUserName();
    std::size_t bytes = 0;
    // Counts characters but adds up bytes, so a cut never splits a letter: 60 ASCII letters end at
    // byte 49, 60 two-byte letters at byte 98. The minimum step of 1 keeps the loop moving.
    for (std::size_t chars = 0; chars < kUserNameChars && bytes < user.size(); ++chars)
        bytes += static_cast<std::size_t>(std::max(1, fl_utf8len1(user[bytes])));
    // A name that ends inside a multi-byte character can push the count past the end; without the
    // minimum, resize would pad the name with null bytes.
    user.resize(std::min(bytes, user.size()));
    TextBox(10, 336, 400, 20, fmt::format("{}: {}", LangText(Text::kUser_1746), user.empty() ? LangText(Text::kNotSet) : user),
            FL_ALIGN_CENTER);
    auto* ok = new KIV_Button_shortcut(180, 384, 60, 25, "OK");
    MakeOkButton(*ok);
    ok->callback(HideWindowCallback);
    end();
}

AboutDialog::~AboutDialog() = default;

void ShowAboutDialog()
{
    ClosePopupMenus();
    AboutDialog dialog;
    PlaceDialog(dialog, DialogPlace::OnWorkArea);
    // Must come before show(): the window stays above the main one without blocking its input.
    dialog.set_non_modal();
    dialog.show();
    while (dialog.shown())
        Fl::wait();
}
