// moduleviews.h — the program's module views, registered with the view frame by their kinds.
#pragma once

// Registers the constructor of every module view the program has, and makes a pick from the
// pick list into a view mark that view changed; calling it again changes nothing.
void RegisterModuleViews();
