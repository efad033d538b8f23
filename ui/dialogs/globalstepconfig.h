// globalstepconfig.h — after a bus read, the dialog that makes every module's dimming steps the same: 200, 50, or left as they are.
#pragma once

#include <string>

#include <FL/Fl_Window.H>

class AllModuleData;
class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Choice;
class Fl_Widget;

class GlobalStepConfig : public Fl_Window {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 296;

    // Lists the modules and proposes the choice; the caller shows it. It deletes itself on OK, and
    // when its close box closes it with the steps left as they are.
    GlobalStepConfig(const std::string& title, int x, int y);
    int ListMode() const { return listMode_; }

    Fl_Box* caption = nullptr;
    Fl_Browser* list = nullptr;
    Fl_Choice* choice = nullptr;
    Fl_Button* ok = nullptr;

private:
    static void cb_ok(Fl_Widget* widget, void* data);
    // Sets the steps of every module to the choice unless the user or a refusal stops it.
    void Apply(int index);
    static void ApplyOnTheBus(AllModuleData& model, int index);

    int listMode_ = 0;
};

// Builds and shows the dialog, placed as every dialog is (made by the tick after a read).
GlobalStepConfig* OpenGlobalStepConfig();
