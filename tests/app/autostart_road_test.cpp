// The road of "Boot Automatically" through the real program
// (window_road_fixture.h), run in a program folder of its own (not the
// folder of its file): the settings menu's item writes the desktop's autostart
// entry; the program ends; the entry's Exec, run as a desktop runs it (its
// words as the entry writes them, in the plain environment of a desktop
// session), starts the same program in the same program folder, which logs
// in by itself there.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <fstream>
#include <iterator>

#include "common/peer_lifetime.h"
#include "common/wait_for.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace {

// The words of a desktop entry's Exec value: the string escapes first
// (\s \n \t \r \\), then words apart at blanks, a word in double quotes
// taking '"', '`', '$' and '\' after a backslash; "%%" is a '%'.
QStringList ExecWords(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char next = value[++i];
    text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  QStringList words;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      inWord = true;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        word += text[i];
      }
    } else if (c == ' ') {
      if (inWord) words << QString::fromStdString(word);
      word.clear();
      inWord = false;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      word += c;
      ++i;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words << QString::fromStdString(word);
  return words;
}

std::string ExecValue(const std::string& entryFile) {
  std::ifstream in(entryFile, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return {};
}

class AutostartRoadTest : public WindowRoadTest {};

}  // namespace

TEST_P(AutostartRoadTest, TheEntryStartsTheSameProgramInTheSameProgramFolder) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);

  // The settings menu's second item, "Boot Automatically".
  const std::string entry = folder_.File("xdg/autostart/Vemo.desktop");
  x.Click(Centre(layout.SettingsButton()));
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "the settings menu opens";
  x.Key("Down Down Return");
  ASSERT_TRUE(WaitFor([&] { return !ExecValue(entry).empty(); })) << "the autostart entry is written";

  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  ASSERT_EQ(LogCount("End Vemo2"), 1);

  // The entry run as the desktop runs it: nothing of the first start's
  // environment but what a desktop session has, and the sanitizers' options
  // of a sanitizer build (a desktop that runs such a build has them too).
  const QStringList words = ExecWords(ExecValue(entry));
  ASSERT_FALSE(words.isEmpty()) << ExecValue(entry);
  const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment desktop;
  for (const char* name : {"PATH", "HOME", "LANG", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (own.contains(name)) desktop.insert(name, own.value(name));
  }
  desktop.insert("DISPLAY", QString::fromStdString(x.Display()));
  desktop.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_.File("xdg")));
  desktop.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.File("run")));
  desktop.insert("QT_QPA_PLATFORM", "xcb");
  program_.setProcessEnvironment(desktop);
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  DieWithParent(program_);
  program_.start(words.front(), words.mid(1));
  ASSERT_TRUE(program_.waitForStarted(10000)) << words.join(' ').toStdString();

  // The same program folder: its log goes on there, it logs in by itself
  // (the autostart entry turned automatic login on) and its main window shows.
  EXPECT_TRUE(WaitFor([&] { return LogCount("CVistarelDlg::CreateActiveDlg():End") == 2; }, 60000))
      << "the second start logged in, in this program folder";
  ASSERT_TRUE(WaitFor([&] { return x.FindShownAt("Vemo", FirstMonitor()) != 0; }, 30000));
  ASSERT_EQ(program_.state(), QProcess::Running);
  // And it ends as the first did.
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
}

// One display mode: the entry and the start do not depend on a window manager.
INSTANTIATE_TEST_SUITE_P(Display, AutostartRoadTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return std::string("WithoutWindowManager"); });
