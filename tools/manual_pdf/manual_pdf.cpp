// Turns the user manual's source (Markdown, with its pictures beside it) into
// the PDF file that the console's "Help" opens:
//   manual_pdf <manual.md> <out.pdf> [title]
// Pictures named in the source are read relative to the source's folder and
// shown at most as wide and as high as the page's text. A heading never ends
// a page: it starts the next one with the text it heads. The file is written
// through a temporary one, so that a broken run leaves no half file behind.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Every picture of the document read from `folder`, put into the document
// and shown at most `room` (in the pixels a picture's size is given in), its
// side ratio kept. False when a picture is missing.
bool FitPictures(QTextDocument& document, const QString& folder, const QSizeF& room) {
  bool found = true;
  struct Place {
    int position, length;
    QTextImageFormat picture;
  };
  std::vector<Place> places;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat())
        places.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  }
  for (Place& place : places) {
    const QImage image(folder + "/" + place.picture.name());
    if (image.isNull()) {
      std::fprintf(stderr, "manual_pdf: picture %s not found\n", qPrintable(place.picture.name()));
      found = false;
      continue;
    }
    document.addResource(QTextDocument::ImageResource, QUrl(place.picture.name()), image);
    const qreal scale = std::min({1.0, room.width() / image.width(), room.height() / image.height()});
    place.picture.setWidth(image.width() * scale);
    place.picture.setHeight(image.height() * scale);
    QTextCursor cursor(&document);
    cursor.setPosition(place.position);
    cursor.setPosition(place.position + place.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(place.picture);
  }
  return found;
}

// The resolution a picture's size in pixels is read at, as the text document
// reads it: the main screen's logical dots per inch.
qreal ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 100;
}

// Where a laid-out block's first line stands: a block whose line does not fit
// the rest of a page starts there, but its line goes to the next page.
qreal FirstLineTop(const QTextBlock& block) {
  const QTextLayout* text = block.layout();
  if (text == nullptr) return 0;
  return text->position().y() + (text->lineCount() > 0 ? text->lineAt(0).y() : 0);
}

// A heading whose following block starts on a later page (it would stand
// alone at a page's foot) starts that page itself. `pages` is the document's
// copy laid out in pages; each heading is looked at once, in order, as moving
// one moves those after it, and the break is set in both.
void KeepHeadingsWithTheirText(QTextDocument& pages, QTextDocument& document) {
  const qreal page = pages.pageSize().height();
  if (page <= 0) return;
  QAbstractTextDocumentLayout* layout = pages.documentLayout();
  QTextBlock original = document.begin();
  for (QTextBlock block = pages.begin(); block.isValid() && original.isValid();
       block = block.next(), original = original.next()) {
    if (block.blockFormat().headingLevel() == 0 || !block.next().isValid()) continue;
    layout->documentSize();  // the whole copy laid out (a layout runs in steps)
    const int headingPage = static_cast<int>(FirstLineTop(block) / page);
    const int nextPage = static_cast<int>(FirstLineTop(block.next()) / page);
    if (nextPage == headingPage) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);  // the copy lays out again from here on
    QTextCursor(original).setBlockFormat(format);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: manual_pdf <manual.md> <out.pdf> [title]\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString target = QString::fromLocal8Bit(argv[2]);
  QFile input(source);
  if (!input.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "manual_pdf: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  QFont font = document.defaultFont();
  font.setPointSize(10);
  // No ligatures: a reader searching the file finds "fi" as two letters.
  font.setStyleStrategy(QFont::PreferNoShaping);
  document.setDefaultFont(font);
  document.setMarkdown(QString::fromUtf8(input.readAll()), QTextDocument::MarkdownDialectGitHub);

  const QString temporary = target + ".tmp";
  bool found = true;
  {
    QPdfWriter writer(temporary);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    writer.setTitle(argc > 3 ? QString::fromUtf8(argv[3]) : QFileInfo(source).baseName());
    writer.setCreator(QStringLiteral("Vemo"));
    // The pictures fit the room a page gives them, and headings stay with
    // their text, as the document prints: laid out by a copy of it in pages
    // of the writer's size, with margins of 2 cm inside its printable area.
    // Margins and picture sizes are given in the screen's pixels, which the
    // layout draws at the writer's resolution.
    const qreal perPixel = writer.logicalDpiY() / ScreenDpi();
    const int margin = static_cast<int>(2 / 2.54 * ScreenDpi());
    const QSizeF room(writer.width() / perPixel - 2 * margin - 4, (writer.height() / perPixel - 2 * margin) * 0.8);
    found = FitPictures(document, QFileInfo(source).absolutePath(), room);
    if (found) {
      std::unique_ptr<QTextDocument> pages(document.clone());
      pages->documentLayout()->setPaintDevice(&writer);
      QTextFrameFormat frame = pages->rootFrame()->frameFormat();
      frame.setMargin(margin);
      pages->rootFrame()->setFrameFormat(frame);
      pages->setPageSize(QSizeF(writer.width(), writer.height()));
      KeepHeadingsWithTheirText(*pages, document);
      document.print(&writer);
    }
  }
  if (!found) {
    QFile::remove(temporary);
    return 1;
  }
  QFile::remove(target);
  if (!QFile::rename(temporary, target)) {
    std::fprintf(stderr, "manual_pdf: cannot write %s\n", argv[2]);
    QFile::remove(temporary);
    return 1;
  }
  return 0;
}
