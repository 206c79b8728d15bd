#include "harlen/link/controls/harlen_prompt.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "platform/input_lock/lock_gate.h"

namespace {

// A short text under a long caption ("System Configuration"): the box is made
// as wide as its title bar needs to show the caption whole (the caption in the
// bar's bold font, and room for the bar's icon and buttons).
void WidenForCaption(QMessageBox& box, const QString& caption) {
  constexpr int kTitleBarRoom = 130;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont bold = box.font();
  bold.setBold(true);
  const int width = QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarRoom;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// Runs a message box whose buttons read as Harlen's string table says, and
// returns the button pressed. The box lives on the heap: when its parent is
// destroyed while it is open (the host hides Harlen), it goes with it, and
// NoButton is the answer. A box that comes while the host's console is locked
// (a reply, a timer) shows at the unlock, and its answer comes then.
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  QPointer<QMessageBox> box = new QMessageBox(icon, caption, text, buttons, parent);
  WidenForCaption(*box, caption);
  const std::pair<QMessageBox::StandardButton, UINT> labels[] = {
      {QMessageBox::Ok, IDS_BUTTON_OK}, {QMessageBox::Yes, IDS_BUTTON_YES}, {QMessageBox::No, IDS_BUTTON_NO}};
  for (const auto& [which, id] : labels) {
    if (QAbstractButton* button = box->button(which)) button->setText(harlenres::LoadString(id));
  }
  if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
  const int result = lockgate::RunModal(box, QMessageBox::NoButton);
  delete box.data();
  return static_cast<QMessageBox::StandardButton>(result);
}

}  // namespace

void HarlenMessage(QWidget* parent, UINT textId) { HarlenMessage(parent, harlenres::LoadString(textId)); }

void HarlenMessage(QWidget* parent, const QString& text) {
  Ask(parent, QMessageBox::Information, harlenres::LoadString(IDS_CAPTION_CONFIG), text, QMessageBox::Ok,
      QMessageBox::NoButton);
}

bool HarlenAskYesNo(QWidget* parent, UINT textId, UINT captionId) {
  return Ask(parent, QMessageBox::Warning, harlenres::LoadString(captionId), harlenres::LoadString(textId),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString HarlenOpenFile(QWidget* parent, const QString& filter) {
  if (!lockgate::WaitForUnlock(parent)) return QString();
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter, nullptr, QFileDialog::DontUseNativeDialog);
}

QString HarlenSaveFile(QWidget* parent, const QString& filter) {
  if (!lockgate::WaitForUnlock(parent)) return QString();
  return QFileDialog::getSaveFileName(parent, QString(), QString(), filter, nullptr, QFileDialog::DontUseNativeDialog);
}
