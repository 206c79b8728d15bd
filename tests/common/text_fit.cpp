#include "common/text_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>

#include "ui/controls/draw_text.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_file_button.h"
#include "ui/controls/transparent_static.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

bool IsControl(const QWidget* w);
void CheckControl(const QWidget* w, const QWidget* root, Misfits& out);

constexpr int kImageButtonMargin = 8;  // the rounded edges of a skinned button's picture, both sides
constexpr int kListItemMargin = 16;    // the frame and padding of an item in a combo box's list

void CheckLine(const QWidget* w, const QFont& font, const QString& text, int extra, int width, Misfits& out,
               const QWidget* root) {
  CheckTextLine(w, font, text, extra, width, w->height(), out, root);
}

// A plain push button's frame and padding, both sides, as its style draws them.
int PushButtonMargin(const QWidget* w) {
  const QStyle* style = w->style();
  return 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
              style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w));
}

// A combo box's chosen item fits its text field, and every item fits the
// list it opens.
void CheckCombo(const QComboBox* combo, Misfits& out, const QWidget* root) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  const QFontMetrics metrics(combo->font());
  const QString chosen = combo->currentText();
  if (const int needed = metrics.horizontalAdvance(chosen) + 4; !chosen.isEmpty() && needed > field.width())
    out.push_back({MisfitWhere(combo, root), chosen, needed, field.width()});
  const int list = std::max(combo->width(), combo->view()->minimumWidth());
  for (int i = 0; i < combo->count(); ++i) {
    const QString text = combo->itemText(i);
    const int needed = metrics.horizontalAdvance(text) + kListItemMargin;
    if (needed > list) out.push_back({MisfitWhere(combo, root), text + " (in its list)", needed, list});
  }
}

// Every shown column title of a list or tree fits its column.
void CheckHeader(const QHeaderView* header, Misfits& out, const QWidget* root) {
  const QAbstractItemModel* model = header->model();
  if (model == nullptr || !header->isVisibleTo(root)) return;
  const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const QFontMetrics metrics(header->font());
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section) || header->sectionSize(section) <= 0) continue;
    const QString title = model->headerData(section, header->orientation()).toString();
    const int needed = metrics.horizontalAdvance(title) + margin;
    if (!title.isEmpty() && needed > header->sectionSize(section))
      out.push_back({MisfitWhere(header, root), title, needed, header->sectionSize(section)});
  }
}

// Every cell of a table shows its text whole: its column is as wide as the
// cell's item asks (text, margins, check box and picture) and its grid line.
// A table wider than its window scrolls sideways, so cells out of view count too.
void CheckCells(const QTableView* table, Misfits& out, const QWidget* root) {
  const QAbstractItemModel* model = table->model();
  if (model == nullptr) return;
  QStyleOptionViewItem option;
  option.initFrom(table);
  option.font = table->font();
  const int grid = table->showGrid() ? 1 : 0;
  for (int column = 0; column < model->columnCount(); ++column) {
    if (table->isColumnHidden(column)) continue;
    const int width = table->columnWidth(column);
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, column);
      const QString text = index.data().toString();
      if (text.isEmpty()) continue;
      const int needed = table->itemDelegateForIndex(index)->sizeHint(option, index).width() + grid;
      if (needed > width) out.push_back({MisfitWhere(table, root), text + " (a cell)", needed, width});
    }
  }
}

// Whether the control shows `text` whole in its tool tip when the pointer
// rests at `at` (the control's coordinates): a text cut by its column or
// control may be, when the person can read it there.
bool ShowsWholeInToolTip(const QWidget* w, const QPoint& at, const QString& text) {
  auto* target = const_cast<QWidget*>(w);
  QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &help);
  const bool shown = QToolTip::isVisible() && QToolTip::text() == text;
  QToolTip::hideText();
  return shown;
}

// A cut cell or column title of the program's lists, which show it whole in a tool tip.
bool CellShowsWholeInToolTip(const QTableView* table, const QString& cell) {
  const QAbstractItemModel* model = table->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex index = model->index(row, column);
      if (index.data().toString() != cell) continue;
      const QRect place = table->visualRect(index);
      if (!table->viewport()->rect().contains(place.center())) continue;
      return ShowsWholeInToolTip(table->viewport(), place.center(), cell);
    }
  }
  return false;
}

bool TitleShowsWholeInToolTip(const QHeaderView* header, const QString& title) {
  for (int section = 0; section < header->count(); ++section) {
    if (header->model()->headerData(section, Qt::Horizontal).toString() != title) continue;
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    return ShowsWholeInToolTip(header->viewport(), at, title);
  }
  return false;
}

// A cut text that shows whole in its control's tool tip is read there: not a misfit.
bool ReadInToolTip(const QWidget* w, const TextMisfit& m) {
  if (dynamic_cast<const CSortListCtrl*>(w) != nullptr) {
    static const QString cell = QStringLiteral(" (a cell)");
    return m.text.endsWith(cell) &&
           CellShowsWholeInToolTip(static_cast<const QTableView*>(w), m.text.chopped(cell.size()));
  }
  if (const auto* header = qobject_cast<const QHeaderView*>(w);
      header && dynamic_cast<const CSortListCtrl*>(w->parentWidget()))
    return TitleShowsWholeInToolTip(header, m.text);
  if (dynamic_cast<const CImageButton*>(w) != nullptr || dynamic_cast<const CTransparentStatic*>(w) != nullptr)
    return ShowsWholeInToolTip(w, w->rect().center(), m.text);
  return false;
}

// Where a label draws its text, in its parent's coordinates: a one-line text
// as far as it reaches (or the label's width), centred down the label when its
// style says so; a wrapped text's lines as far as the label shows them.
QRect DrawnTextRect(const QWidget* w, const QString& text, bool wrapped, bool centred) {
  const QFontMetrics metrics(w->font());
  QRect drawn;
  if (wrapped) {
    drawn = metrics.boundingRect(QRect(0, 0, w->width(), 100000), Qt::TextWordWrap, text).intersected(w->rect());
  } else {
    const int height = std::min(w->height(), metrics.height());
    drawn = QRect(0, centred ? (w->height() - height) / 2 : 0, std::min(w->width(), metrics.horizontalAdvance(text)),
                  height);
  }
  return drawn.translated(w->pos());
}

// A label's text, as far as it is drawn, does not run under a control beside
// it (what the neighbour covers cannot be read), and no line of a group box
// frame crosses it.
void CheckTextCovered(const QWidget* w, const QWidget* root, Misfits& out) {
  QString text;
  bool wrapped = false, centred = false;
  if (const auto* label = dynamic_cast<const CTransparentStatic*>(w)) {
    const UINT format = StaticTextFormat(label->GetStyle());
    if (format & (DT_CENTER | DT_RIGHT)) return;
    wrapped = (format & DT_WORDBREAK) != 0;
    centred = (format & DT_VCENTER) != 0;
    text = label->text();
  } else if (const auto* plain = qobject_cast<const QLabel*>(w)) {
    if (plain->textFormat() == Qt::RichText || !plain->pixmap().isNull() || !(plain->alignment() & Qt::AlignLeft))
      return;
    wrapped = plain->wordWrap();
    centred = (plain->alignment() & Qt::AlignVCenter) != 0;
    text = plain->text();
  } else {
    return;
  }
  text.remove(QLatin1Char('&'));
  if (text.isEmpty() || w->parentWidget() == nullptr) return;
  const QRect drawn = DrawnTextRect(w, text, wrapped, centred);
  for (const QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == w || !other->isVisibleTo(root)) continue;
    if (const auto* frame = qobject_cast<const QGroupBox*>(other)) {
      const QRect g = frame->geometry();
      const int top = g.y() + QFontMetrics(frame->font()).height() / 2;
      const bool acrossLine = drawn.left() < g.right() && drawn.right() > g.left();
      const bool downLine = drawn.top() < g.bottom() && drawn.bottom() > top;
      auto inside = [](int line, int from, int to) { return line > from + 1 && line < to - 1; };
      if ((acrossLine &&
           (inside(top, drawn.top(), drawn.bottom()) || inside(g.bottom(), drawn.top(), drawn.bottom()))) ||
          (downLine &&
           (inside(g.left(), drawn.left(), drawn.right()) || inside(g.right(), drawn.left(), drawn.right()))))
        out.push_back(
            {MisfitWhere(w, root) + " crossed by the frame of " + MisfitWhere(other, root), text, drawn.height(), 0});
      continue;
    }
    if (other->x() <= w->x() || !IsControl(other)) continue;
    const QRect shared = drawn.intersected(other->geometry());
    if (shared.width() > 1 && shared.height() > 4)
      out.push_back(
          {MisfitWhere(w, root) + " under " + MisfitWhere(other, root), text, drawn.width(), other->x() - w->x()});
  }
}

void CheckWidget(const QWidget* w, const QWidget* root, Misfits& out) {
  Misfits found;
  CheckControl(w, root, found);
  for (const TextMisfit& m : found)
    if (!ReadInToolTip(w, m)) out.push_back(m);
  CheckTextCovered(w, root, out);
}

void CheckControl(const QWidget* w, const QWidget* root, Misfits& out) {
  if (const auto* button = dynamic_cast<const CImageButton*>(w)) {
    CheckLine(w, w->font(), QString::fromStdWString(button->GetCaptionW()), kImageButtonMargin, w->width(), out, root);
  } else if (const auto* tab = dynamic_cast<const CImageFileButton*>(w)) {
    if (tab->GetCaptionW().empty()) return;
    const int needed = tab->ContentWidth();
    if (needed > w->width())
      out.push_back({MisfitWhere(w, root), QString::fromStdWString(tab->GetCaptionW()), needed, w->width()});
  } else if (const auto* label = dynamic_cast<const CTransparentStatic*>(w)) {
    if (StaticTextFormat(label->GetStyle()) & DT_WORDBREAK) CheckWrappedText(w, w->font(), label->text(), out, root);
    else CheckLine(w, w->font(), label->text(), 0, w->width(), out, root);
  } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
    CheckLine(w, w->font(), push->text(), PushButtonMargin(w), w->width(), out, root);
  } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
    CheckCombo(combo, out, root);
  } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
    if (header->orientation() == Qt::Horizontal) CheckHeader(header, out, root);
  } else if (const auto* table = qobject_cast<const QTableView*>(w)) {
    CheckCells(table, out, root);
  } else {
    CheckPlainControl(w, out, root);
  }
}

}  // namespace

std::vector<TextMisfit> TextsThatDoNotFit(const QWidget* root) {
  return MisfitsBelow(root, [root](const QWidget* w, Misfits& out) { CheckWidget(w, root, out); });
}

namespace {

// The controls a person reads or uses; frames, group boxes and containers
// hold other controls and are left out.
bool IsControl(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w))
    return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QSlider*>(w) ||
         dynamic_cast<const CTransparentStatic*>(w) != nullptr;
}

}  // namespace

std::vector<TextMisfit> ControlsThatOverlap(const QWidget* root) {
  constexpr int kSliver = 5;  // pixels two neighbours may share (frames on one line, a label's empty edge)
  Misfits out;
  std::vector<const QWidget*> controls;
  MisfitsBelow(root, [&controls](const QWidget* w, Misfits&) {
    if (IsControl(w) && w->parentWidget() != nullptr) controls.push_back(w);
  });
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const QWidget* a = controls[i];
      const QWidget* b = controls[j];
      if (a->parentWidget() != b->parentWidget()) continue;
      const QRect shared = a->geometry().intersected(b->geometry());
      if (shared.width() <= kSliver || shared.height() <= kSliver) continue;
      out.push_back(
          {MisfitWhere(a, root) + " and " + MisfitWhere(b, root), QString(), shared.width(), shared.height()});
    }
  }
  return out;
}

std::vector<TextMisfit> TextsCutInPicture(const QImage& picture, const std::vector<InkArea>& areas, const QColor& ink) {
  Misfits out;
  const QRgb wanted = ink.rgb() & 0xFFFFFF;
  for (const InkArea& a : areas) {
    const QRect area = a.area.intersected(picture.rect());
    QRect inked;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if ((picture.pixel(x, y) & 0xFFFFFF) == wanted) inked |= QRect(x, y, 1, 1);
    if (area != a.area) {
      out.push_back({a.what + ": outside the picture", QString(), a.area.height(), area.height()});
    } else if (inked.isEmpty()) {
      if (a.hasText) out.push_back({a.what + ": no text drawn", QString(), 0, area.width()});
    } else if (inked.left() <= area.left() || inked.right() >= area.right() || inked.top() <= area.top() ||
               inked.bottom() >= area.bottom()) {
      out.push_back({a.what + ": text reaches the edge", QString(), inked.width(), area.width()});
    }
  }
  return out;
}
