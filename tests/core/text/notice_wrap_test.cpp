// Long notices in lines a reader of either language expects: broken at blanks
// in English, between characters in Chinese, never inside a word or a path,
// never so that a line begins with closing punctuation or ends with opening
// punctuation, never wider than the columns asked for unless one word is.
#include "core/text/notice_wrap.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(NoticeWrap, LinesBreakWhereAReaderOfEitherLanguageExpects) {
  const struct {
    const char* what;
    const char* paragraph;
    int columns;
    const char* lines;
  } cases[] = {
      {"English at blanks", "The file Config/DevInfo.xml could not be read.", 20,
       "The file\nConfig/DevInfo.xml\ncould not be read."},
      {"a path longer than a line stands whole on its own", "kept as Config/DevInfo.xml.bad.2 now", 10,
       "kept as\nConfig/DevInfo.xml.bad.2\nnow"},
      {"no line begins or ends with a blank", "one  two   three", 5, "one\ntwo\nthree"},
      {"Chinese between characters", "无法读取文件设备列表", 8, "无法读取\n文件设备\n列表"},
      {"a comma stays with the character before it", "无法读取文，件设备", 10, "无法读取\n文，件设备"},
      {"a full stop and a closing bracket too", "文件（设备列表）。其余", 16, "文件（设备列\n表）。其余"},
      {"an opening bracket goes with what follows", "无法读取（设备列表）", 10, "无法读取\n（设备列\n表）"},
      {"a path inside Chinese text is never broken", "另存为Config/DevInfo.xml.bad，并由", 20,
       "另存为\nConfig/DevInfo.xml.bad，\n并由"},
      {"Latin beside Chinese breaks between them", "请退出Vemo并修复", 8, "请退出\nVemo并修\n复"},
      {"a line ends at the columns asked for", "abc def", 7, "abc def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapNoticeParagraph(QString::fromUtf8(c.paragraph), c.columns).toStdString(), c.lines);
  }
}

// A long Chinese notice with paths and punctuation: every line within the
// columns (a Chinese character taking two) unless a path alone is wider, no
// line begins with closing punctuation, and nothing is lost or added but line feeds.
TEST(NoticeWrap, ANoticeKeepsEveryCharacterAndEveryRule) {
  const QString paragraph = QString::fromUtf8(
      "无法读取文件Config/DevInfo.xml（设备列表）：它已损坏（第一处错误在第105行第23列）。它原样的副本保存为"
      "Config/DevInfo.xml.bad.2。不显示任何设备，记录设备名称的文件（录像计划、画面、轮巡计划、广播列表、电视墙、"
      "电子地图）保持原样：在设备页面保存设备列表之前，不会写入它们。");
  for (int columns : {20, 31, 48, 96}) {
    SCOPED_TRACE(columns);
    const QString wrapped = WrapNoticeParagraph(paragraph, columns);
    EXPECT_EQ(QString(wrapped).remove(QLatin1Char('\n')), paragraph);
    for (const QString& line : wrapped.split(QLatin1Char('\n'))) {
      int width = 0;
      for (QChar c : line) width += c.unicode() >= 0x1100 ? 2 : 1;
      if (!line.contains(QLatin1String("Config/"))) EXPECT_LE(width, columns) << line.toStdString();
      EXPECT_FALSE(QString::fromUtf8("，。、；：）").contains(line.front())) << line.toStdString();
      EXPECT_NE(line.back(), QChar(0xFF08)) << line.toStdString();  // "（"
    }
    EXPECT_TRUE(wrapped.contains(QLatin1String("Config/DevInfo.xml.bad.2")));
  }
}
