#include "core/text/notice_wrap.h"

#include <vector>

namespace {

bool IsWide(QChar c) { return c.unicode() >= 0x1100; }

int Columns(const QString& text) {
  int columns = 0;
  for (QChar c : text) columns += IsWide(c) ? 2 : 1;
  return columns;
}

// Punctuation that closes what stands before it: it stays on that line.
bool ClosesBefore(QChar c) {
  static const QString kClosing = QStringLiteral("，。、；：？！）》」』】〕…’”,.;:!?)]}%");
  return kClosing.contains(c);
}

// Punctuation that opens what follows it: it goes to the next line with that.
bool OpensAfter(QChar c) {
  static const QString kOpening = QStringLiteral("（《「『【〔‘“([{");
  return kOpening.contains(c);
}

bool IsBlank(QChar c) { return c == QLatin1Char(' '); }

// Pieces that are never broken: runs of blanks, and runs of other characters
// between two of which no line may break.
std::vector<QString> Pieces(const QString& paragraph) {
  std::vector<QString> pieces;
  for (QChar c : paragraph) {
    if (pieces.empty()) {
      pieces.emplace_back(c);
      continue;
    }
    QString& last = pieces.back();
    const QChar before = last.back();
    if (IsBlank(c) != IsBlank(before)) {
      pieces.emplace_back(c);
      continue;
    }
    const bool mayBreak = !IsBlank(c) && !ClosesBefore(c) && !OpensAfter(before) && (IsWide(before) || IsWide(c));
    if (mayBreak) {
      pieces.emplace_back(c);
    } else {
      last += c;
    }
  }
  return pieces;
}

}  // namespace

QString WrapNoticeParagraph(const QString& paragraph, int columns) {
  QString out;
  int column = 0;
  QString blanks;  // between the line so far and the next piece
  for (const QString& piece : Pieces(paragraph)) {
    if (IsBlank(piece.front())) {
      if (column > 0) blanks = piece;
      continue;
    }
    const int width = Columns(piece);
    if (column > 0 && column + Columns(blanks) + width > columns) {
      out += QLatin1Char('\n');
      column = 0;
      blanks.clear();
    }
    out += blanks + piece;
    column += Columns(blanks) + width;
    blanks.clear();
  }
  return out;
}
