// modulecomment.h — the small modal dialog that edits one element comment or group name, within the room left in the store.
#pragma once

#include <cstdint>
#include <string>

#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

class Fl_Output;

// The comment field: refuses typing beyond the dialog's maximum, counted in the bytes the store
// keeps (Windows-1252, so "ä" costs one), and shows the room left after every key.
class HandledInput : public Fl_Input {
public:
    HandledInput(int x, int y, int w, int h);
    int handle(int event) override;
};

inline constexpr int kCommentOk = 1;
inline constexpr int kCommentEsc = 0;
inline constexpr int kCommentDelete = -1;

class ModuleComment : public Fl_Window {
public:
    // freeBytes: the store's room left; the text's own bytes come on top of it.
    ModuleComment(const std::string& text, int freeBytes, const std::string& caption, const std::string& name);

    // Shows the dialog and runs until a button or the close box ends it; the result.
    int Run();
    // The field's text as the store counts it.
    int StoredLength() const;
    void ShowRoomLeft();

    int maxLength = 0;
    int result = kCommentEsc;
    HandledInput* input = nullptr;
    Fl_Output* roomLeft = nullptr;
};

// kind and coordinates as the comment store numbers elements; viewKey the pool key of the view
// that asks (its segment and module are the element's). True when the comment was changed (OK
// or Del); the earlier text is then in the view frame's undo list under viewKey.
bool EditElementComment(int kind, int number, std::uint32_t viewKey, int sub);
// The key elements with their five coordinates; false without a dialog when the element has no
// place in the store or the store is not known.
bool EditSubElementComment(int kind, int number, std::uint32_t viewKey, int sub, int third, int fourth);
// The name of a group, kept in the store of the segment's coupler; group 0 is stored as 1.
bool EditGroupComment(int segment, int module, int group);

