// VemoRemoteConfig: the configuration of a device other than the maker's NVRs,
// through the device's own web interface.
//
// An instance shows the web interface that the device serves over HTTP at its
// address and port (the port the device is reached on, http://<address>:<port>/)
// in an embedded browser, a child of the host's widget. The device's login
// answers the web interface's HTTP authentication once per page; the language
// tag goes with every request as the preferred language. A device that refuses
// the connection, breaks it or is no web server, and one that does not answer
// within kAnswerSeconds, leave a message in the window instead of a page; the
// host's window is never held up meanwhile.
//
// Called on the GUI thread only.
#pragma once

#include "platform/win_types.h"

class QWidget;

namespace remoteconfig {
constexpr int kAnswerSeconds = 15;
}

// Makes an instance for the device and starts loading its web interface; its
// window is a hidden child of `parent`. The handle, or -1 when an argument is
// missing (null address, login or parent) or the port is not 1 to 65535.
int CFG_VEMO_Init(const char* address, int port, const char* user, const char* password, const char* language,
                  QWidget* parent);
// Shows the instance's window in `rect` (screen co-ordinates); an empty
// rectangle (all four edges 0) hides it. 0 when done, -1 for an unknown handle.
int CFG_VEMO_ShowModelessDlg(int handle, RECT rect);
// Ends the instance: its window and browser go. 0 when done, -1 for an unknown handle.
int CFG_VEMO_UnInit(int handle);

// What tests look at.
namespace remoteconfig {
// The instance's window, null for an unknown handle.
QWidget* InstanceWindow(int handle);
// The number of instances alive.
int InstanceCount();
}  // namespace remoteconfig
