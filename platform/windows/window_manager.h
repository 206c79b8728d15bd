// What the desktop's window manager does for the program's top-level windows.
#pragma once

class QWidget;

namespace wm {

// True when a top-level window can be minimised on this display: on X11 only
// while a window manager runs (one that announces itself on the root window,
// as every current one does); without one a window asked to minimise stays
// on the screen. Other platforms minimise windows themselves.
bool CanMinimizeWindows();

// Keeps `window`, a window of its own, owned by `owner`'s window as the window
// system sees it (on X11 its transient-for hint): a window manager stacks it
// above its owner. The toolkit makes a window's native window anew at times
// (a window that takes a web view is made again for it); the tie is made
// again whenever either of the two is made or shown anew, for as long as
// both live. A null owner unties the window.
void KeepOwnedBy(QWidget* window, QWidget* owner);
// The window `window` is kept owned by (KeepOwnedBy), or null.
QWidget* KeptOwner(const QWidget* window);

}  // namespace wm
