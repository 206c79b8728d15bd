// A virtual X display for the road tests that run the program itself: Xvfb
// on a display number of its own (2560 x 1024, split by xrandr into two
// monitors of 1280 x 1024, as two screens side by side; or one monitor of
// 1280 x 1024 alone), with or without a window manager (openbox). The test sees the program's windows as the X
// server has them (by title: where they are, whether they are shown, which
// stands above which, what the screen shows there) and works them with the
// mouse and the keys through the X server (xdotool), as a user does.
// Everything it started stops with it.
#pragma once

#include <QProcess>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

class XSession {
 public:
  static constexpr int kMonitorWidth = 1280;
  static constexpr int kMonitorHeight = 1024;

  // Starts the display of `monitors` monitors, 1 or 2 (and openbox when
  // `windowManager`); check Ready().
  explicit XSession(bool windowManager, int monitors = 2);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Ready() const { return m_connection != nullptr; }
  std::string Display() const { return m_display; }  // ":N"
  std::string Problem() const { return m_problem; }  // why it is not ready

  // The shown (viewable) window with this title (UTF-8) and, when given, this
  // size, this place on the screen or a place that `where` accepts; 0 when none.
  uint32_t FindShown(const std::string& title, QSize size = QSize()) const;
  uint32_t FindShownAt(const std::string& title, const QRect& place) const;
  uint32_t FindShownWhere(const std::string& title, const std::function<bool(const QRect&)>& where) const;
  // The window's place on the screen (without a frame of the window manager).
  QRect Geometry(uint32_t window) const;
  // The frame the window manager put around it (the window itself without one).
  QRect FrameGeometry(uint32_t window) const;
  // True when the first window's top-level window stands above the second's.
  bool Above(uint32_t upper, uint32_t lower) const;
  // The top-level window (a frame of the window manager, where there is one)
  // that the screen shows at `at`: the highest shown one there; 0 for none.
  uint32_t TopLevelAt(QPoint at) const;
  // The program's window that the screen shows at `at` (inside the manager's
  // frame, where there is one; it stays the same window when the manager
  // frames it anew); 0 for none.
  uint32_t ClientAt(QPoint at) const;
  // The window's own top-level window.
  uint32_t TopLevel(uint32_t window) const;
  // True when nothing stands over the window's middle: the user sees it there.
  bool OnTop(uint32_t window) const;
  // What the screen shows in `area` (32-bit pixels, row by row).
  std::vector<uint8_t> Grab(const QRect& area) const;
  // What the window's own contents are in `area` (window coordinates).
  std::vector<uint8_t> GrabWindow(uint32_t window, const QRect& area) const;
  // The close a window manager (or a task bar) sends: WM_DELETE_WINDOW.
  void AskToClose(uint32_t window) const;
  // A pop-up menu that is open (a shown override-redirect window at least
  // `minHeight` high, which a tool tip is not).
  bool MenuShown(int minHeight = 60) const;
  // Whether openbox (or another manager) runs and announces itself.
  bool HasWindowManager() const;

  // The mouse and the keys (xdotool). Points are screen coordinates.
  void Click(QPoint at, int button = 1) const;
  // The left button pressed at `at` and held; released by MouseUp.
  void MouseDown(QPoint at) const;
  void MouseUp() const;
  // Pressed at `from`, moved to `to` in steps, released there.
  void Drag(QPoint from, QPoint to) const;
  void DoubleClick(QPoint at) const;
  // Alt held, pressed at `from`, moved to `to` and released: a window
  // manager moves the window under the pointer so.
  void AltDrag(QPoint from, QPoint to) const;
  void Wheel(QPoint at, int notches) const;  // > 0: down
  void Key(const std::string& keys) const;   // xdotool key names, e.g. "Escape", "Up Return"
  // Types the text with a pause between the keys; runs on while the caller
  // goes on, until TypingDone.
  void StartTyping(const std::string& text, int delayMs);
  bool TypingDone();

  // Saves a picture of the whole screen (for a person to look at).
  void Shot(const std::string& path) const;

 private:
  bool RunTool(const QStringList& arguments, int timeoutMs = 15000) const;
  // xdotool's words that put the pointer at `at`.
  QStringList MoveTo(QPoint at) const;
  bool RunProgram(const QString& program, const QStringList& arguments, int timeoutMs = 15000) const;
  uint32_t Atom(const char* name) const;
  std::string Name(uint32_t window) const;

  QProcess m_xvfb;
  QProcess m_wm;
  std::unique_ptr<QProcess> m_typing;
  std::string m_display;
  std::string m_problem;
  xcb_connection_t* m_connection = nullptr;
  uint32_t m_root = 0;
};
