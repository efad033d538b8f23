// linepreview.h — a borderless strip that continues the hovered project-tree row beyond the tree's right edge.
#pragma once

#include <string>

#include <FL/Fl_Widget.H>

class Fl_Tree_Item;
class KIVTree;

class LinePreview : public Fl_Widget {
public:
    LinePreview(KIVTree& tree);
    ~LinePreview() override;

    void draw() override;
    // Cancels a pending hide, then shows.
    void show() override;
    // Empties the text and has the window draw anew where the strip and its shadow were: the
    // preview never stands without content.
    void hide() override;

    // A row the tree cuts: shows its columns from where the row ends, the last one as wide as its
    // text, for 4 seconds unless shown anew. Null or a row the tree shows whole: hides it.
    void ShowForItem(Fl_Tree_Item* row);

    const std::string& Text() const { return text_; }
    Fl_Color textColor = FL_BLACK;
    Fl_Color backgroundColor = FL_WHITE;

private:
    KIVTree& tree_;
    std::string text_;   // the row's label, cut at the tree's column count
};

// At most this many bytes of a row are previewed; longer rows are cut at a whole character.
inline constexpr std::size_t kPreviewTextBytes = 299;
