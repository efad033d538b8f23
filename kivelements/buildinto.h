// buildinto.h — widgets made while a BuildInto lives go into its group; afterwards the group that
// was being built before is again. A plain begin() and end() in a callback would leave the
// group's parent open for new widgets, and the next window the program makes would land inside
// it and never show.
#pragma once

#include <FL/Fl_Group.H>

class BuildInto {
public:
    explicit BuildInto(Fl_Group& group) : before_(Fl_Group::current()) { group.begin(); }
    ~BuildInto() { Fl_Group::current(before_); }
    BuildInto(const BuildInto&) = delete;
    BuildInto& operator=(const BuildInto&) = delete;

private:
    Fl_Group* before_;
};
