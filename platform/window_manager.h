// What the desktop's window manager does for the program's top-level windows.
#pragma once

namespace wm {

// True when a top-level window can be minimised on this display: on X11 only
// while a window manager runs (one that announces itself on the root window,
// as every current one does); without one a window asked to minimise stays
// on the screen. Other platforms minimise windows themselves.
bool CanMinimizeWindows();

}  // namespace wm
