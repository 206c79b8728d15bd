// "Help" opens the user manual of the interface language in the desktop's
// viewer and then minimises the main window; without a viewer the window stays
// as it was and nothing else is shown. The build makes the manuals: PDF files
// with pages, pictures and text in each language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <filesystem>
#include <set>

#include "core/program/startup_settings.h"
#include "platform/files/paths.h"
#include "shell/main_window/settings_menu.h"
#include "tests/shell/main_window_fixture.h"

namespace {

// The desktop's viewer, as far as the program sees it: it is handed the files to open.
class StubViewer : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

std::set<QWidget*> ShownWindows() {
  std::set<QWidget*> shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) shown.insert(window);
  return shown;
}

class HelpTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* manual : {"CH.pdf", "EN.pdf"})
      std::filesystem::copy_file(programFolder_ + manual, folder_.File(manual));
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler("file");
    g_nLanguage = 0;
    MainWindowTest::TearDown();
  }
};

TEST_F(HelpTest, OpensTheManualOfTheInterfaceLanguageThenMinimises) {
  const struct {
    int language;
    const char* manual;
  } cases[] = {{0, "CH.pdf"}, {1, "EN.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manual);
    g_nLanguage = c.language;
    StubViewer viewer;
    QDesktopServices::setUrlHandler("file", &viewer, "open");
    dlg_.reset();
    CVistarelDlg& dlg = Open();
    dlg.OnMenuCommand(mainmenu::kHelp);
    ASSERT_EQ(viewer.opened.size(), 1u);
    EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(QString::fromStdString(folder_.File(c.manual))));
    EXPECT_TRUE(dlg.isMinimized());
    QDesktopServices::unsetUrlHandler("file");
  }
}

TEST_F(HelpTest, WithoutAViewerNothingChangesOnTheScreen) {
  CVistarelDlg& dlg = Open();
  const std::set<QWidget*> before = ShownWindows();
  dlg.OnMenuCommand(mainmenu::kHelp);  // this platform has no viewer
  QCoreApplication::processEvents();
  EXPECT_FALSE(dlg.isMinimized());
  EXPECT_EQ(ShownWindows(), before);
}

// What a program reading PDF files finds in the manuals the build made.
TEST(UserManual, TheBuildMakesBothManualsWithPagesPicturesAndText) {
  const struct {
    const char* file;
    const char* title;
    std::vector<const char*> words;  // from its chapters
  } manuals[] = {
      {"CH.pdf",
       "Vemo 用户手册",
       {"登录", "选择语言", "视频浏览", "云台控制", "录像策略", "时间回放", "转发", "报警", "电子地图", "电视墙",
        "配置管理", "系统设置", "故障排除"}},
      {"EN.pdf",
       "Vemo User Manual",
       {"Logging in", "choosing the language", "Video View", "PTZ control", "Record Query", "Alarm queries", "Alarms",
        "Map", "TV Wall", "Config Management", "System settings", "Troubleshooting"}},
  };
  for (const auto& m : manuals) {
    SCOPED_TRACE(m.file);
    const QString path = QString::fromStdString(paths::ProgramFolder() + m.file);
    auto run = [&](const char* program, QStringList arguments) {
      QProcess process;
      arguments << path;
      if (QString(program) == "pdftotext") arguments << "-";  // the text to standard output
      process.start(program, arguments);
      EXPECT_TRUE(process.waitForFinished(60000)) << program;
      EXPECT_EQ(process.exitCode(), 0) << program << process.readAllStandardError().toStdString();
      return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString info = run("pdfinfo", {});
    EXPECT_TRUE(info.contains(QString::fromUtf8(m.title))) << info.toStdString();
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    EXPECT_GE(pages.match(info).captured(1).toInt(), 3) << info.toStdString();
    const QString text = run("pdftotext", {"-enc", "UTF-8"});
    for (const char* word : m.words) EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    const QStringList pictures = run("pdfimages", {"-list"}).split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(pictures.size() - 2, 8) << "pictures";  // two lines of heading
  }
}

// In both manuals every picture lies inside the page's text (not wider than
// A4 less the page's and the text's margins), and no chapter heading ends a
// page without its text.
TEST(UserManual, PicturesStayInsideThePageAndHeadingsWithTheirText) {
  constexpr double kTextInches = (210.0 - 2 * 18 - 2 * 20) / 25.4;  // A4 less the page's margins and the text's 2 cm
  for (const char* file : {"CH.pdf", "EN.pdf"}) {
    SCOPED_TRACE(file);
    const QString path = QString::fromStdString(paths::ProgramFolder() + file);
    auto run = [&](const char* program, QStringList arguments) {
      QProcess process;
      process.start(program, arguments);
      EXPECT_TRUE(process.waitForFinished(60000)) << program;
      return QString::fromUtf8(process.readAllStandardOutput());
    };
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList pictures = run("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(pictures.size(), 8);
    for (const QString& line : pictures) {
      const QStringList f = line.split(' ', Qt::SkipEmptyParts);
      ASSERT_GE(f.size(), 14) << line.toStdString();
      EXPECT_LE(f[3].toDouble() / f[12].toDouble(), kTextInches)
          << "picture wider than the page's text: " << line.toStdString();
    }
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const int count = pages.match(run("pdfinfo", {path})).captured(1).toInt();
    ASSERT_GE(count, 3);
    static const QRegularExpression heading(QStringLiteral("^\\d{1,2}\\. \\S"));
    for (int page = 1; page < count; ++page) {
      QStringList lines =
          run("pdftotext", {"-enc", "UTF-8", "-f", QString::number(page), "-l", QString::number(page), path, "-"})
              .split('\n', Qt::SkipEmptyParts);
      while (!lines.isEmpty() && (lines.last().trimmed().isEmpty() || lines.last().trimmed() == QString::number(page) ||
                                  lines.last().trimmed() == QStringLiteral("\f")))
        lines.removeLast();
      ASSERT_FALSE(lines.isEmpty()) << "page " << page;
      EXPECT_FALSE(heading.match(lines.last().trimmed()).hasMatch())
          << "page " << page << " ends with the heading \"" << lines.last().toStdString() << "\"";
    }
  }
}

}  // namespace

#include "help_test.moc"
