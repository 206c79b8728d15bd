/*
 * Measures what every text check rests on: MisfitsBelow passes root and each descendant that has
 * some area, is visible within root and is drawn in its window to the caller's check, and
 * CheckPlainControl sends the plain Qt controls to the one-line, multi-line or wrapped measure.
 * Each measure only appends a TextMisfit to the list it is given, so several checks can share one
 * list, which Describe turns into a failure message.
 */
#include "tests/common/text_fit_measure.h"

#include <cxxabi.h>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <cstdlib>
#include <sstream>
#include <typeinfo>

#include "platform/windows/control_id.h"

namespace {

// CheckTextLine adds this to the text's advance, so a push button 80 px wide holds a text of up to
// 74 px.
constexpr int kPushButtonMargin = 6;   // the frame and padding of a plain push button
constexpr int kGroupTitleMargin = 20;  // the frame's inset and the blanks around a group title

std::string ClassName(const QWidget* w) {
  int status = 0;
  // typeid of the dereferenced pointer names the control's dynamic class; if demangling fails, the
  // mangled name is kept.
  char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : typeid(*w).name();
  std::free(name);
  return result;
}

}  // namespace

std::string MisfitWhere(const QWidget* widget, const QWidget* root) {
  std::string where;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    std::string part = ClassName(w);
    if (const int id = ctrlid::Of(w); id != 0) part += "#" + std::to_string(id);
    where = where.empty() ? part : part + " > " + where;
    // Breaking after root puts root first in the chain and leaves its parents out.
    if (w == root) break;
  }
  return where;
}

void CheckTextLine(const QWidget* w, const QFont& font, const QString& text, int extra, int width, int height,
                   Misfits& out, const QWidget* root) {
  if (text.isEmpty()) return;
  const QFontMetrics metrics(font);
  QString shown = text;
  shown.remove(QLatin1Char('&'));
  const int needed = metrics.horizontalAdvance(shown) + extra;
  // The height is measured only when the text fits across, and it has one pixel of slack: a font
  // 15 px high passes in a 14 px control and fails in a 13 px one.
  if (needed > width) out.push_back({MisfitWhere(w, root), text, needed, width});
  else if (height > 0 && metrics.height() > height + 1)
    out.push_back({MisfitWhere(w, root), text, metrics.height(), height});
}

void CheckTextLines(const QWidget* w, const QFont& font, const QString& text, Misfits& out, const QWidget* root) {
  const QFontMetrics metrics(font);
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    const int needed = metrics.horizontalAdvance(line);
    if (needed > w->width()) out.push_back({MisfitWhere(w, root), line, needed, w->width()});
  }
  const int down = metrics.lineSpacing() * static_cast<int>(lines.size());
  // With one pixel of slack, three lines at 16 px spacing need 48 px and still pass in a control
  // 47 px high.
  if (down > w->height() + 1) out.push_back({MisfitWhere(w, root), text, down, w->height()});
}

void CheckWrappedText(const QWidget* w, const QFont& font, const QString& text, Misfits& out, const QWidget* root) {
  if (text.isEmpty()) return;
  const QFontMetrics metrics(font);
  // A height of 100000 leaves the wrapping to the width alone; a word longer than the width makes
  // the bounds wider than the control, and that is reported across instead of down.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, w->width(), 100000), Qt::TextWordWrap, text);
  if (bounds.width() > w->width()) out.push_back({MisfitWhere(w, root), text, bounds.width(), w->width()});
  else if (bounds.height() > w->height() + 1) out.push_back({MisfitWhere(w, root), text, bounds.height(), w->height()});
}

bool CheckPlainControl(const QWidget* w, Misfits& out, const QWidget* root) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    // Rich text would be measured with its markup, and a pixmap label draws no text, so both count
    // as handled with nothing checked.
    if (label->textFormat() == Qt::RichText || !label->pixmap().isNull()) return true;
    if (label->wordWrap()) CheckWrappedText(w, w->font(), label->text(), out, root);
    else if (label->text().contains(QLatin1Char('\n'))) CheckTextLines(w, w->font(), label->text(), out, root);
    else CheckTextLine(w, w->font(), label->text(), 0, w->width(), w->height(), out, root);
  } else if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr) {
    const auto* box = static_cast<const QAbstractButton*>(w);
    if (box->text().isEmpty()) return true;
    // The style's size hint already counts the indicator and its spacing, so no margin is added,
    // and no height is checked.
    const int needed = box->sizeHint().width();
    if (needed > w->width()) out.push_back({MisfitWhere(w, root), box->text(), needed, w->width()});
  } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
    CheckTextLine(w, w->font(), push->text(), kPushButtonMargin, w->width(), w->height(), out, root);
  } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
    CheckTextLine(w, w->font(), group->title(), kGroupTitleMargin, w->width(), w->height(), out, root);
  } else {
    // False lets the caller try its own controls; true only says the control was handled, whether
    // or not it misfit.
    return false;
  }
  return true;
}

Misfits MisfitsBelow(const QWidget* root, const std::function<void(const QWidget*, Misfits&)>& check) {
  Misfits out;
  std::vector<const QWidget*> widgets = {root};
  for (const QWidget* child : root->findChildren<QWidget*>()) widgets.push_back(child);
  for (const QWidget* w : widgets) {
    if (w->width() <= 0 || w->height() <= 0) continue;
    if (w != root && !w->isVisibleTo(root)) continue;
    if (w->window() != root->window()) continue;
    check(w, out);
  }
  return out;
}

std::string Describe(const Misfits& misfits) {
  std::ostringstream os;
  for (const TextMisfit& m : misfits)
    os << m.where << ": \"" << m.text.toStdString() << "\" needs " << m.needed << " px, has " << m.available << "\n";
  return os.str();
}
