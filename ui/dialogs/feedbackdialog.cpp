// feedbackdialog.cpp — the report form and its send: files into "Feedback", packed, then removed.
#include "ui/dialogs/feedbackdialog.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Scroll.H>

#include <fmt/format.h>

#include "common/feedbackform.h"
#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/projectsfolder.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/ziparchive.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/projectcopy.h"
#include "database/projectproperties.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "platform/durablefile.h"
#include "platform/localtime.h"
#include "platform/pathtext.h"
#include "platform/spawnprogram.h"
#include "platform/userfolders.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/messageboxes.h"
#include "ui/kit/windowscreenshot.h"

namespace {

constexpr int kFeedbackWidth = 500;
// The topic and place fields leave their labels room for "Where in words" in either language.
constexpr int kFeedbackFieldX = 190;
constexpr int kFeedbackLabelWidth = kFeedbackFieldX - 70 - 3;
constexpr int kFeedbackHeight = 320;
constexpr int kMaxHeight = 912;
constexpr std::size_t kQuestionMax = 399;
// The hidden dialog needs a moment to leave the screen before the screenshot.
constexpr std::int64_t kScreenshotDelayMs = 1000;
constexpr int kFolderErrorEvent = 1;

Fl_Check_Button* CheckBox(int y, int textNo)
{
    auto* box = new Fl_Check_Button(70, y, 360, 20);
    box->copy_label(LangText(textNo).c_str());
    return box;
}

KIVMultilineInput* FeedbackTextField(int labelY, int fieldY, int fieldH, int textNo)
{
    new KIVLabel(70, labelY, 360, 16, LangText(textNo).c_str());
    return new KIVMultilineInput(70, fieldY, 360, fieldH);
}

// A topic text starts with its flag digit; a text without one asks for everything and may be
// sent as it is, so a translation that lost its digit blocks nobody.
int TopicFlags(const std::string& text)
{
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : kTopicAsksReproducible | kTopicWithoutData;
}

std::string TopicLabel(const std::string& text)
{
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text.substr(1) : text;
}

// Menu item texts treat '/' as a submenu separator; these are plain texts.
std::string MenuText(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '/' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Only the last component of the project name: a name never leads the copy out of the folder.
std::string ProjectCopyName()
{
    std::string name = projectProperties.name;
    const std::size_t separator = LastPathSeparator(name);
    if (separator != std::string::npos)
        name.erase(0, separator + 1);
    if (name.empty() || name == "." || name == "..")
        name = "Unbenannt";
    return name + ".kve";
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    return WriteFileDurably(path, text);
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The settings as they are now, written once to another file.
// The copy leaves out the security password the gateway shares with the program: the archive
// goes to other people, and the settings keep that password only scrambled.
bool WriteSettingsCopy(const std::string& path)
{
    SettingsIniFile& settings = Settings();
    const std::string kept = settings.Path();
    std::string sharedSecret = std::exchange(settings.gatewaySecurityPassword, {});
    settings.SetPath(path);
    const bool written = settings.Write();
    settings.SetPath(kept);
    settings.gatewaySecurityPassword = std::move(sharedSecret);
    return written;
}

bool RunHook(const std::function<bool(const std::string&)>& hook, const std::string& path)
{
    return hook && hook(path) && IsFile(path);
}

// Every archive has a name of its own, so the temporary file a killed save left is never taken
// again: the next send clears it.
void RemoveKilledArchiveSaves(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().ends_with(".zip.tmp"))
            std::filesystem::remove(entry.path(), ec);
}

void WaitForScreen()
{
    const std::int64_t start = MonotonicMs();
    while (MonotonicMs() - start < kScreenshotDelayMs)
        Fl::wait(0.05);
}

// The folder cannot be made: the notice is shown by the next tick, outside this callback. The
// user-interface thread hands the text by its number (low byte first).
void PostFolderError()
{
    AwakeEvent event;
    event.code = kFolderErrorEvent;
    event.argument = {Text::kFolderForFeedbackCouldNotBe & 0xFF, Text::kFolderForFeedbackCouldNotBe >> 8, 0, 0};
    AwakeMailbox.TryPush(event);
}

}  // namespace

FeedbackHooks& FeedbackDialogHooks()
{
    static FeedbackHooks hooks{{}, {}, SpawnDetached};
    return hooks;
}

FeedbackDialog::FeedbackDialog() : Fl_Double_Window(0, 0, kFeedbackWidth, kFeedbackHeight)
{
    copy_label(LangText(Text::kFeedback).c_str());
    set_non_modal();
    AddDialogTopBar(kFeedbackWidth);
    auto* scroll = new Fl_Scroll(0, 4, kFeedbackWidth, kFeedbackHeight);
    scroll->type(Fl_Scroll::VERTICAL);

    auto* picture = new Fl_Box(80, 32, 350, 102);
    picture->image(LogoImage());
    new KIVLabel(70, 128, 360, 16, LangText(Text::kPleaseDescribeWhatHappened).c_str());

    topic = new KIVIndexChoice(kFeedbackFieldX, 160, 180, 20, 70, kFeedbackLabelWidth, LangText(Text::kTopic).c_str());
    for (int i = 0; i < Text::kFeedbackTopics.count; ++i) {
        const std::string text = LangText(Text::kFeedbackTopics[i]);
        topic->AddItem(16 * i + TopicFlags(text), TopicLabel(text));
    }
    topic->value(2);   // the usual topic; its look is the window's start look
    topic->callback(cb_topic, this);

    where = new KIVChoice(kFeedbackFieldX, 188, 180, 20, 70, kFeedbackLabelWidth, LangText(Text::kWhere).c_str());
    for (int n = 0; n < Text::kFeedbackPlaces.count; ++n)
        where->add(MenuText(LangText(Text::kFeedbackPlaces[n])).c_str());
    where->value(0);

    whereText = new KIVInput(kFeedbackFieldX, 216, 430 - kFeedbackFieldX, 20, 70, kFeedbackLabelWidth,
                             LangText(Text::kWhereInWords).c_str());
    whereText->hint = LangText(Text::kWindowOrDialog);
    reproducible = CheckBox(252, Text::kItHappensAgainEveryTime);
    before = FeedbackTextField(288, 312, 96, Text::kWhatDidYouDoBefore);
    before->hint = LangText(Text::kStepsToRepeatIt);
    result = FeedbackTextField(424, 448, 64, Text::kWhatHappened);
    expectation = FeedbackTextField(528, 552, 64, Text::kWhatDidYouExpect);
    other = FeedbackTextField(632, 656, 64, Text::kAnythingElse);
    hint = new KIVLabel(70, 736, 360, 32, LangText(Text::kArchiveHoldsOnlyWhatYouChoose).c_str());
    attachData = CheckBox(776, Text::kAttachProjectData);
    attachData->callback(cb_attachData, this);
    attachScreenshot = CheckBox(812, Text::kAttachScreenshot);

    send = new KIV_Button_shortcut(130, 848, 180, 25);
    send->copy_label(LangText(Text::kSend_2094).c_str());
    MakeOkButton(*send);
    send->callback(cb_send, this);
    close = new KIV_Button_shortcut(330, 848, 100, 25);
    close->copy_label(LangText(Text::kCancel).c_str());
    close->callback(HideWindowCallback);
    scroll->end();
    resizable(scroll);
    size_range(kFeedbackWidth, kFeedbackHeight, kFeedbackWidth, kMaxHeight);
    end();
}

void FeedbackDialog::cb_topic(Fl_Widget*, void* self)
{
    static_cast<FeedbackDialog*>(self)->OnTopic();
}

void FeedbackDialog::cb_attachData(Fl_Widget*, void* self)
{
    static_cast<FeedbackDialog*>(self)->UpdateSendState();
}

void FeedbackDialog::cb_send(Fl_Widget*, void* self)
{
    static_cast<FeedbackDialog*>(self)->Send();
}

void FeedbackDialog::OnTopic()
{
    const int value = topic->GetSelectedValue();
    if (value < 0 || (value & kTopicAsksReproducible))
        reproducible->show();
    else
        reproducible->hide();
    hint->copy_label(LangText(value >= 0 && !(value & kTopicWithoutData) ? Text::kReproducible : Text::kArchiveHoldsOnlyWhatYouChoose).c_str());
    UpdateSendState();
    redraw();
}

void FeedbackDialog::UpdateSendState()
{
    // No selection counts as every flag set.
    const int value = topic->GetSelectedValue();
    if (attachData->value() || value < 0 || (value & kTopicWithoutData))
        send->activate();
    else
        send->deactivate();
}

void FeedbackDialog::Send()
{
    hide();
    std::string documents;
    if (!GetDocumentsFolder(documents)) {
        ShowMessageBox(kErrorBox, LangText(Text::kFolderForFeedbackCouldNotBe));
        return;
    }
    const std::string folder = JoinPath(documents, "Feedback");
    if (!IsFolder(folder) && !CreateFolder(folder)) {
        PostFolderError();
        return;
    }
    const LocalTime now = GetLocalTime();
    const std::string archive = JoinPath(
        folder, fmt::format("{} {:04}{:02}{:02}{:02}{:02}{:02}.zip", LangText(Text::kFeedbackArchive), now.year, now.month, now.day,
                            now.hour, now.minute, now.second));
    FILE_LOG->info("SendFeedback {}", archive);

    // Only what this send wrote goes into the archive: files an earlier, failed send left behind
    // must not pass for this report.
    struct Part {
        std::string name;
        bool written = false;
    };
    const std::string projectName = ProjectCopyName();
    Part form{"Formular.txt"}, project{projectName}, monitor{"BusMonitor.bmo"}, screenshot{"Screenshot.bmp"},
        settings{"Settings.ini"}, messages{"Messages.txt"};
    const auto inFolder = [&folder](const Part& part) { return JoinPath(folder, part.name); };

    FeedbackForm content;
    content.project = projectProperties.name;
    content.user = Settings().applicationUser;
    content.topic = topic->text() ? topic->text() : "";
    content.where = where->text() ? where->text() : "";
    content.whereText = whereText->value();
    content.reproducible = reproducible->value() != 0;
    content.before = before->value();
    content.result = result->value();
    content.expectation = expectation->value();
    content.other = other->value();
    form.written = WriteTextFile(inFolder(form), FeedbackFormText(content));

    if (attachData->value()) {
        // A copy, not a save: the project stays as unsaved as it was.
        project.written = SaveProjectCopy(LiveModel(), inFolder(project), CurrentUserName());
        monitor.written = RunHook(FeedbackDialogHooks().saveBusMonitor, inFolder(monitor));
        messages.written = RunHook(FeedbackDialogHooks().saveMessages, inFolder(messages));
        settings.written = WriteSettingsCopy(inFolder(settings));
    }
    if (attachScreenshot->value()) {
        WaitForScreen();
        if (Fl_Window* main = DialogMainWindow())
            screenshot.written = WriteWindowScreenshot(*main, inFolder(screenshot));
    }
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });

    std::vector<ArchiveEntry> entries;
    std::vector<std::string> loose;
    for (const Part* part : {&form, &project, &monitor, &screenshot, &settings, &messages}) {
        if (!part->written)
            continue;
        entries.push_back({inFolder(*part), part->name});
        loose.push_back(inFolder(*part));
    }
    entries.push_back({(ProgramDataFolder() / "log_info.txt").string(), "log.txt"});
    RemoveKilledArchiveSaves(folder);
    const bool archived = WriteZipArchive(archive, entries);
    // The loose files are only the archive's parts: left behind a failure they would be clutter
    // that a later report never takes.
    for (const std::string& path : loose) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    if (!archived) {
        ShowMessageBox(kErrorBox, LangText(Text::kFeedbackArchiveCouldNotBeWritten));
        return;
    }
    const std::string question = Utf8Prefix(FormatLangText(Text::kFeedbackArchiveWasWrittenOpenIts, archive), kQuestionMax);
    if (AskQuestion(LangText(Text::kFeedback).c_str(), question, LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr, 0) == 0
        && FeedbackDialogHooks().spawn)
        FeedbackDialogHooks().spawn({"xdg-open", folder + "/"});
}

void ShowFeedbackDialog()
{
    ClosePopupMenus();
    FeedbackDialog dialog;
    PlaceDialog(dialog, DialogPlace::OnWorkArea);
    dialog.position(dialog.x(), std::max(dialog.y(), 10));
    dialog.show();
    while (dialog.shown())
        Fl::wait();
}
