/*
 * Runs a virtual X display for tests and works it from outside. The constructor starts Xvfb on a
 * free display number, splits its one framebuffer into side-by-side monitors with xrandr, connects
 * over xcb and, when asked, starts openbox and waits until it announces itself on the root window.
 * Queries walk the window tree through xcb: windows by title and place, stacking among the root's
 * children, popup menus and pixel grabs. Input goes through short-lived xdotool processes run with
 * DISPLAY set to this display, except StartTyping, whose process runs on in the background until
 * TypingDone sees it end. A failed setup step records a text in m_problem and returns early.
 */
#include "x_session.h"

#include <xcb/xcb.h>

#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "common/peer_lifetime.h"

namespace {

// xcb replies are allocated with malloc and the caller frees them with free; Reply owns one and is
// null when a request failed, which every query below checks.
template <class T>
struct FreeReply {
  void operator()(T* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// Polls every 50 ms, then asks once more after the deadline, so a condition that turns true right
// at the limit still counts; with limitMs 30000 that is at most about 600 polls.
bool WaitUntil(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

}  // namespace

XSession::XSession(bool windowManager, int monitors) {
  DieWithParent(m_xvfb);
  // -displayfd 1: Xvfb takes the first free display number and writes it on
  // its standard output once it takes connections.
  m_xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                        QStringLiteral("%1x%2x24").arg(monitors * kMonitorWidth).arg(kMonitorHeight),
                                        "-nolisten", "tcp", "-noreset"});
  if (!m_xvfb.waitForStarted(10000)) {
    m_problem = "Xvfb does not start (is the package xvfb installed?)";
    return;
  }
  // waitForReadyRead blocks up to 50 ms in place of an event loop; output is gathered until a
  // whole line has come or Xvfb has exited.
  QByteArray number;
  WaitUntil(
      [&] {
        m_xvfb.waitForReadyRead(50);
        number += m_xvfb.readAllStandardOutput();
        return number.contains('\n') || m_xvfb.state() != QProcess::Running;
      },
      30000);
  if (!number.contains('\n')) {
    m_problem = "Xvfb gave no display number";
    return;
  }
  // Output such as "99\n" becomes the display name ":99".
  m_display = ":" + number.trimmed().toStdString();
  // The monitors side by side, the first on the output "screen".
  const QString monitor = QStringLiteral("%1/338x%2/270+%3+0").arg(kMonitorWidth).arg(kMonitorHeight);
  // The second monitor is given the output "none", so both monitors share the one output; it is
  // only asked for when monitors is above 1.
  if (!RunProgram("xrandr", {"--setmonitor", "M1", monitor.arg(0), "screen"}) ||
      (monitors > 1 && !RunProgram("xrandr", {"--setmonitor", "M2", monitor.arg(kMonitorWidth), "none"}))) {
    m_problem = "xrandr could not split the display";
    return;
  }
  // xcb_connect returns a connection object even when it fails, and that object must still be
  // disconnected, hence the disconnect before leaving.
  xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    m_problem = "no connection to " + m_display;
    return;
  }
  m_connection = connection;
  // The root window of the display's first screen, the start of every tree walk below.
  m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  // Without a window manager construction ends here and m_wm is never started; the destructor
  // skips processes that are not running.
  if (!windowManager) return;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(m_display));
  m_wm.setProcessEnvironment(env);
  m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  DieWithParent(m_wm);
  m_wm.start(QStringLiteral("openbox"), {"--sm-disable"});
  // openbox counts as up only once the root carries _NET_SUPPORTING_WM_CHECK; on failure the
  // connection is dropped, so FindShownWhere and HasWindowManager answer nothing afterwards.
  if (!m_wm.waitForStarted(10000) || !WaitUntil([&] { return HasWindowManager(); }, 30000)) {
    m_problem = "openbox does not start (is the package openbox installed?)";
    xcb_disconnect(m_connection);
    m_connection = nullptr;
  }
}

XSession::~XSession() {
  // The typing process is ended first, while its display still exists.
  if (m_typing) {
    m_typing->kill();
    m_typing->waitForFinished(5000);
  }
  if (m_connection != nullptr) xcb_disconnect(m_connection);
  // openbox is stopped before Xvfb because it is a client of that display; each is asked to
  // terminate, then killed when it has not ended within 5 s.
  for (QProcess* process : {&m_wm, &m_xvfb}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
}

// True only when the program ends by itself within timeoutMs with exit code 0; one that runs
// longer is killed and counts as failed.
bool XSession::RunProgram(const QString& program, const QStringList& arguments, int timeoutMs) const {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(m_display));
  process.setProcessEnvironment(env);
  DieWithParent(process);
  process.start(program, arguments);
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool XSession::RunTool(const QStringList& arguments, int timeoutMs) const {
  return RunProgram(QStringLiteral("xdotool"), arguments, timeoutMs);
}

// only_if_exists is 0, so an atom that does not exist yet is created; ATOM_NONE comes back only
// when the request fails.
uint32_t XSession::Atom(const char* name) const {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

bool XSession::HasWindowManager() const {
  if (m_connection == nullptr) return false;
  const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // At least 4 bytes means the property holds one 32-bit window id; the window it names is not
  // checked.
  return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

// _NET_WM_NAME is tried before the older WM_NAME; at most 256 32-bit units, 1024 bytes, are read,
// so a longer title comes back cut and never equals a longer title asked for.
std::string XSession::Name(uint32_t window) const {
  for (const xcb_atom_t property : {Atom("_NET_WM_NAME"), static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (reply && xcb_get_property_value_length(reply.get()) > 0) {
      return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }
  }
  return std::string();
}

uint32_t XSession::FindShown(const std::string& title, QSize size) const {
  // An invalid size matches a window of any size.
  return FindShownWhere(title, [size](const QRect& at) { return !size.isValid() || at.size() == size; });
}

uint32_t XSession::FindShownAt(const std::string& title, const QRect& place) const {
  return FindShownWhere(title, [place](const QRect& at) { return at == place; });
}

// Depth-first from the root; a child is pushed only when it is viewable, so nothing below an
// unmapped window is searched. The first match returns at once, 0 when none.
uint32_t XSession::FindShownWhere(const std::string& title, const std::function<bool(const QRect&)>& where) const {
  if (m_connection == nullptr) return 0;
  std::vector<xcb_window_t> pending{m_root};
  while (!pending.empty()) {
    const xcb_window_t window = pending.back();
    pending.pop_back();
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      // Geometry is asked only for windows whose title already matches.
      if (Name(children[i]) == title && where(Geometry(children[i]))) return children[i];
      pending.push_back(children[i]);
    }
  }
  return 0;
}

// The size comes from the window itself, the position is translated to root coordinates, so a
// window inside a window manager's frame gets its place on the screen; an empty QRect when either
// request fails.
QRect XSession::Geometry(uint32_t window) const {
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
  Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
  if (!geometry || !at) return QRect();
  return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
}

// Climbs parents until the parent is the root: with openbox that is the frame around the window,
// without one the window itself.
uint32_t XSession::TopLevel(uint32_t window) const {
  for (;;) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
}

QRect XSession::FrameGeometry(uint32_t window) const { return Geometry(TopLevel(window)); }

// False when either top-level is not among the root's children, as well as when upper lies below.
bool XSession::Above(uint32_t upper, uint32_t lower) const {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
  if (!tree) return false;
  // The root's children come from the lowest to the highest.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const uint32_t up = TopLevel(upper), down = TopLevel(lower);
  int upAt = -1, downAt = -1;
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (children[i] == up) upAt = i;
    if (children[i] == down) downAt = i;
  }
  return upAt >= 0 && downAt >= 0 && upAt > downAt;
}

// The highest viewable child of the root that contains the point, popups included; 0 when none
// does.
uint32_t XSession::TopLevelAt(QPoint at) const {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  // From the highest down.
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && Geometry(children[i]).contains(at)) {
      return children[i];
    }
  }
  return 0;
}

// Breadth-first from the top-level; when TopLevelAt found none, pending starts with 0 and the loop
// ends at once.
uint32_t XSession::ClientAt(QPoint at) const {
  // The first window from the top-level down that names its program (WM_CLASS).
  std::vector<xcb_window_t> pending{TopLevelAt(at)};
  for (size_t next = 0; next < pending.size() && pending[next] != 0; ++next) {
    Reply<xcb_get_property_reply_t> names(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, pending[next], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
        nullptr));
    if (names && xcb_get_property_value_length(names.get()) > 0) return pending[next];
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, pending[next]), nullptr));
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    pending.insert(pending.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  return 0;
}

bool XSession::OnTop(uint32_t window) const {
  // Only the window's centre is checked: a window covered elsewhere but not at its centre still
  // counts as on top.
  return window != 0 && TopLevelAt(Geometry(window).center()) == TopLevel(window);
}

// Popup menus bypass the window manager (override_redirect) and so sit directly under the root;
// any such viewable window at least minHeight high counts, whatever it shows.
bool XSession::MenuShown(int minHeight) const {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
    if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
        Geometry(children[i]).height() >= minHeight) {
      return true;
    }
  }
  return false;
}

// The area is in the window's coordinates and narrowed to 16 bits; all planes are read. An empty
// vector comes back when the request fails, for example for an area outside the window.
std::vector<uint8_t> XSession::GrabWindow(uint32_t window, const QRect& area) const {
  Reply<xcb_get_image_reply_t> image(
      xcb_get_image_reply(m_connection,
                          xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(area.x()),
                                        static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                                        static_cast<uint16_t>(area.height()), ~0u),
                          nullptr));
  if (!image) return {};
  const uint8_t* data = xcb_get_image_data(image.get());
  return std::vector<uint8_t>(data, data + xcb_get_image_data_length(image.get()));
}

std::vector<uint8_t> XSession::Grab(const QRect& area) const { return GrabWindow(m_root, area); }

// WM_DELETE_WINDOW wrapped in WM_PROTOCOLS, sent straight to the window with no event mask so only
// the client that made it receives it; the flush sends it at once rather than with the next
// request.
void XSession::AskToClose(uint32_t window) const {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom("WM_PROTOCOLS");
  event.data.data32[0] = Atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(m_connection);
}

// Returns the arguments without running them, so each caller appends its action and the move and
// the action go in one xdotool run.
QStringList XSession::MoveTo(QPoint at) const {
  // xdotool's --sync waits for the pointer to move, and waits long when it
  // stands there already.
  Reply<xcb_query_pointer_reply_t> pointer(
      xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
  const bool there = pointer && pointer->root_x == at.x() && pointer->root_y == at.y();
  QStringList arguments{"mousemove"};
  if (!there) arguments << "--sync";
  return arguments << QString::number(at.x()) << QString::number(at.y());
}

void XSession::Click(QPoint at, int button) const { RunTool(MoveTo(at) << "click" << QString::number(button)); }

void XSession::MouseDown(QPoint at) const {
  RunTool(MoveTo(at) << "mousedown"
                     << "1");
}

void XSession::MouseUp() const { RunTool({"mouseup", "1"}); }

namespace {

// The pointer's way from `from` to `to` in eight steps a tenth of a second
// apart, the button let go 0.2 s after the last; the first step `nudge` off
// the line, so that a press becomes a drag at once.
QStringList DragSteps(QPoint from, QPoint to, QPoint nudge) {
  QStringList steps;
  for (int step = 1; step <= 8; ++step) {
    // From (0,0) to (80,0) with nudge (12,12), step 1 lands on (22,12), step 2 on (20,0) and step
    // 8 on (80,0).
    const QPoint at = from + (to - from) * step / 8 + (step == 1 ? nudge : QPoint());
    steps += QStringList{"sleep", "0.1", "mousemove", QString::number(at.x()), QString::number(at.y())};
  }
  return steps + QStringList{"sleep", "0.2", "mouseup", "1"};
}

}  // namespace

void XSession::Drag(QPoint from, QPoint to) const {
  RunTool(MoveTo(from) + QStringList{"mousedown", "1"} + DragSteps(from, to, QPoint(12, 12)));
}

// No nudge here: Alt stays held from the press until after the button is let go, then is released.
void XSession::AltDrag(QPoint from, QPoint to) const {
  RunTool(MoveTo(from) + QStringList{"keydown", "alt", "mousedown", "1"} + DragSteps(from, to, QPoint()) +
          QStringList{"keyup", "alt"});
}

// Two clicks of button 1 80 ms apart in one run, so they arrive as one double click.
void XSession::DoubleClick(QPoint at) const {
  RunTool(MoveTo(at) << "click"
                     << "--repeat"
                     << "2"
                     << "--delay"
                     << "80"
                     << "1");
}

// X buttons 4 and 5 are the wheel's up and down; a negative count scrolls up, a positive one down,
// its size being the number of clicks 50 ms apart.
void XSession::Wheel(QPoint at, int notches) const {
  RunTool(MoveTo(at) << "click"
                     << "--repeat" << QString::number(notches < 0 ? -notches : notches) << "--delay"
                     << "50" << (notches < 0 ? "4" : "5"));
}

// Keys are separated by spaces: "Tab Tab space" becomes three key names pressed 80 ms apart in one
// run.
void XSession::Key(const std::string& keys) const {
  QStringList arguments{"key", "--delay", "80"};
  arguments += QString::fromStdString(keys).split(' ', Qt::SkipEmptyParts);
  RunTool(arguments);
}

void XSession::StartTyping(const std::string& text, int delayMs) {
  // Replacing the pointer destroys an earlier typing process, and QProcess's destructor kills it
  // if it still runs; this returns without waiting, so the caller can act while the text is typed.
  m_typing = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(m_display));
  m_typing->setProcessEnvironment(env);
  DieWithParent(*m_typing);
  m_typing->start(QStringLiteral("xdotool"),
                  {"type", "--delay", QString::number(delayMs), QString::fromStdString(text)});
  m_typing->waitForStarted(10000);
}

bool XSession::TypingDone() {
  if (!m_typing) return true;
  // waitForFinished(0) lets QProcess collect a child that has already exited, with no event loop
  // to tell it.
  if (m_typing->state() != QProcess::NotRunning) m_typing->waitForFinished(0);  // notices its end without an event loop
  return m_typing->state() == QProcess::NotRunning;
}

void XSession::Shot(const std::string& path) const {
  // ImageMagick's import grabs the root window into path; its failure is ignored.
  RunProgram(QStringLiteral("import"), {"-window", "root", QString::fromStdString(path)}, 30000);
}
