// commentlabels.h — the twelve comment labels of the command editor: where each panel puts them and what they show.
#pragma once

#include <vector>

struct ModuleIdentity;

struct CommentLabelPlace {
    int label = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const CommentLabelPlace&, const CommentLabelPlace&) = default;
};

// The labels the panel of the category shows in the mode, for the target's identity.
std::vector<CommentLabelPlace> CommentLabelPlaces(int category, int mode, const ModuleIdentity& target);

// Hides every label, then moves and shows those of the panel (none without a target identity).
void PlaceCommentLabels(int category, int mode);
// Writes the target's comments into the labels; a group target's labels stay empty.
void ShowTargetComments(int category, int mode, int extra);
