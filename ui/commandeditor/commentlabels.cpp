// commentlabels.cpp — the places of the comment labels by panel and mode, and their texts from the target's comments.
#include "ui/commandeditor/commentlabels.h"

#include <algorithm>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandrecord.h"
#include "database/comments/commentlines.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"

namespace {

namespace Cat = CommandCategory;

// Turns a command category, a mode and the target's identity into label positions, and fills those
// labels with the target's comments. CommentLabelPlaces only computes: it hands the category to a
// helper that appends label numbers with coordinates. PlaceCommentLabels applies that list to the
// widgets held in the shared editor state, and ShowTargetComments writes the texts into them.
// Texts are cut to the width a label has at that moment, so labels have to be placed before their
// texts are written.
constexpr int kLabelStep = 24;
constexpr int kLabelRightMargin = 8;
constexpr char kCutMark[] = "...";

// Labels first..last at (x, y + 24k).
void Column(std::vector<CommentLabelPlace>& places, int first, int last, int x, int y)
{
    // The first label sits at y itself, whatever its number: labels 1 to 3 from y 160 land at 160,
    // 184 and 208. A last below first adds nothing.
    for (int label = first; label <= last && label < kCommentLabelCount; ++label)
        places.push_back({label, x, y + kLabelStep * (label - first)});
}

// One label per element, at (x, y + step * i).
void PerElement(std::vector<CommentLabelPlace>& places, int count, int x, int y, int step)
{
    // The cap keeps each number a valid index into the editor's label array, even for a target
    // with more elements than labels.
    for (int i = 0; i < count && i < kCommentLabelCount; ++i)
        places.push_back({i, x, y + step * i});
}

void OutputPlaces(std::vector<CommentLabelPlace>& places, int mode, const ModuleIdentity& target)
{
    // Mode 8 shows no comments at all.
    if (mode == 8)
        return;
    if (mode == 9) {
        // These rows are unevenly spaced (34, 33, then 62 pixels), so they come from a table; the
        // limit of 4 below keeps the index inside it.
        static constexpr int kColourRows[4] = {150, 184, 217, 279};
        for (int i = 0; i < std::min(target.GetOutputCount(), 4); ++i)
            places.push_back({i, 370, kColourRows[i]});
        return;
    }
    PerElement(places, target.GetOutputCount(), 145, 88, 16);
}

void LampPlaces(std::vector<CommentLabelPlace>& places, int mode, const ModuleIdentity& target)
{
    // Modes 0 and 5 concern one comment, mode 1 one per lamp row; other modes leave the list
    // empty.
    if (mode == 0)
        places.push_back({0, 280, 105});
    else if (mode == 1)
        PerElement(places, target.GetLampCommandRowCount(), 150, 96, kLabelStep);
    else if (mode == 5)
        places.push_back({0, 380, 88});
}

void SceneAndMotorPlaces(std::vector<CommentLabelPlace>& places, int category, int mode)
{
    // Label 0 is placed in every light scene mode, and mode 2 adds nothing to it. From mode 3 on,
    // labels 1 to 8 run from y 167 down to 335.
    if (category == Cat::kLightScene) {
        places.push_back({0, 260, 97});
        if (mode < 2)
            Column(places, 1, 3, 280, 160);
        else if (mode >= 3)
            Column(places, 1, 8, 140, 167);
        return;
    }
    // Only motor commands get here, as the caller passes no third category. Mode 1 has no labels.
    if (mode == 0) {
        Column(places, 0, 3, 350, 169);
    } else if (mode == 2) {
        places.push_back({0, 95, 192});
    } else if (mode == 3) {
        // Label 0 stands below the others here: labels 1 to 4 end at y 240.
        places.push_back({0, 250, 296});
        Column(places, 1, 4, 170, 168);
    }
}

void KeyAndLockPlaces(std::vector<CommentLabelPlace>& places, int category, int mode, const ModuleIdentity& target)
{
    if (category == Cat::kKeySend) {
        Column(places, 0, 7, 140, 95);
    } else if (category == Cat::kDelayedKeySend) {
        // Only mode 0 has labels. The nested test keeps other delayed modes from falling into the
        // lock branches below, which test the mode alone.
        if (mode == 0)
            Column(places, 0, 7, 140, 135);
    } else if (mode == 0) {
        Column(places, 0, 7, 290, 113);
    } else if (mode == 1) {
        Column(places, 0, 7, 140, 95);
    } else if (mode == 2 || mode == 3) {
        PerElement(places, target.GetOutputCount(), 140, 95, kLabelStep);
    } else if (mode == 4) {
        Column(places, 0, 7, 270, 89);
    } else if (mode == 5) {
        places.push_back({0, 270, 89});
        Column(places, 1, 4, 250, 113);
    }
}

// A comment wider than its label ends in "..." at the label's edge; the tooltip holds it whole.
void ShowFitted(KIVLabel& label, const std::string& text)
{
    // fl_width measures with the current font, so the label's own font has to be set first or the
    // cut would be wrong.
    fl_font(label.labelfont(), label.labelsize());
    // The toolkit draws a left-aligned label three pixels in from either side of its box.
    const int room = label.w() - Fl::box_dw(label.box()) - 6;
    std::string shown = text;
    if (fl_width(shown.c_str()) > room) {
        // The mark is part of each measurement, so the text and its "..." fit together. If even
        // one character is too wide, the mark alone remains.
        while (!shown.empty() && fl_width((shown + kCutMark).c_str()) > room)
            CutUtf8(shown, shown.size() - 1);
        shown += kCutMark;
    }
    // The label keeps its own copy, since the local string ends with this function. A null tooltip
    // clears one left by an earlier, longer comment.
    label.copy_label(shown.c_str());
    label.copy_tooltip(shown != text ? text.c_str() : nullptr);
}

}  // namespace

std::vector<CommentLabelPlace> CommentLabelPlaces(int category, int mode, const ModuleIdentity& target)
{
    std::vector<CommentLabelPlace> places;
    switch (category) {
    case Cat::kOutput: OutputPlaces(places, mode, target); break;
    case Cat::kFlicker:
    case Cat::kRelativeDim: PerElement(places, target.GetOutputCount(), 145, 64, 16); break;
    case Cat::kDynamicGroup:
        if (mode == 0)
            places.push_back({0, 220, 96});
        break;
    case Cat::kLed: LampPlaces(places, mode, target); break;
    case Cat::kLightScene:
    case Cat::kMotor: SceneAndMotorPlaces(places, category, mode); break;
    case Cat::kRegulator:
        // Right of the regulators' radio buttons and their words.
        Column(places, 0, 1, 210, 64);
        // Only mode 7 needs a third label, away from the column of the first two.
        if (mode == 7)
            places.push_back({2, 370, 144});
        break;
    case Cat::kRelay: Column(places, 0, 7, 450, 112); break;
    case Cat::kRelayTimer: Column(places, 0, 7, 140, 72); break;
    case Cat::kStatusCommand: {
        // Mode 0 stands for nine entries, any other mode for its own number. Mode 4 gives label 0
        // plus labels 1 to 3 at y 103, 127 and 151; mode 1 gives label 0 alone, as the column 1 to
        // 0 is empty.
        const int n = mode == 0 ? 9 : mode;
        places.push_back({0, 310, 65});
        Column(places, 1, n - 1, 140, 103);
        break;
    }
    case Cat::kStatusMessage:
        if (mode == 0)
            PerElement(places, target.GetOutputCount(), 220, 96, kLabelStep);
        else if (mode == 1)
            PerElement(places, target.GetSumCount(), 220, 96, kLabelStep);
        break;
    case Cat::kKeySend:
    case Cat::kDelayedKeySend:
    case Cat::kLockTime: KeyAndLockPlaces(places, category, mode, target); break;
    case Cat::kThreshold:
        places.push_back({0, 250, 65});
        places.push_back({1, 250, 89});
        break;
    case Cat::kCounting: places.push_back({0, 310, 65}); break;
    case Cat::kDali: places.push_back({0, 400, 65}); break;
    default: break;
    }
    return places;
}

void PlaceCommentLabels(int category, int mode)
{
    const CommandEditorState& editor = CommandEditor();
    // All are hidden first because panels use different subsets; a label of the previous panel
    // would otherwise stay visible.
    for (KIVLabel* label : editor.ui.commentLabels)
        if (label)
            label->hide();
    // The first label stands for the whole set. ShowTargetComments makes the same test and then
    // uses every label, so they must be created and cleared together.
    if (!editor.ui.commentLabels[0])
        return;
    for (const CommentLabelPlace& place : CommentLabelPlaces(category, mode, editor.targetIdentity)) {
        KIVLabel* label = editor.ui.commentLabels[static_cast<std::size_t>(place.label)];
        // Each label reaches from its place to the window's right edge, never beyond.
        const int windowWidth = label->window() != nullptr ? label->window()->w() : place.x;
        // In a window 600 wide, a label at x 145 becomes 447 wide. Without a window the sum is -8,
        // which is raised to 0.
        label->resize(place.x, place.y, std::max(0, windowWidth - place.x - kLabelRightMargin), label->h());
        label->show();
    }
}

void ShowTargetComments(int category, int mode, int extra)
{
    const CommandEditorState& editor = CommandEditor();
    if (!editor.ui.commentLabels[0])
        return;
    CommentLineCollector collector(LiveModel(), editor.targetSegment, editor.targetNumber, &editor.targetIdentity);
    const std::vector<std::string> lines = TargetCommentLines(collector, editor.group, category, mode, extra);
    // Labels without a line of this target are emptied, so no comment of an earlier target stays.
    for (std::size_t i = 0; i < editor.ui.commentLabels.size(); ++i)
        ShowFitted(*editor.ui.commentLabels[i], i < lines.size() ? lines[i] : std::string());
}
