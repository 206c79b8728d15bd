#include "harlen/link/controls/not_read_controls.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <set>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "platform/windows/wnd.h"

namespace {

constexpr const char* kToolTipBefore = "harlenToolTipBeforeHeld";
constexpr const char* kHoldName = "harlenNotReadHold";  // how a control's hold is found among its children

// Lives as a child of the control it holds (so it goes with it) and keeps the
// control disabled: whenever the control is enabled, it is disabled again.
// Qt's own mark of a control disabled on request (WA_ForceDisabled) is left
// saying what the window last asked for, so that the state can be given back
// when the hold ends.
class HoldFilter : public QObject {
 public:
  explicit HoldFilter(QWidget* control) : QObject(control), control_(control) {
    setObjectName(QLatin1String(kHoldName));
    const bool wanted = !control->testAttribute(Qt::WA_ForceDisabled);
    control->setProperty(kToolTipBefore, control->toolTip());
    control->setToolTip(harlenres::LoadString(IDS_NOT_READ));
    control->installEventFilter(this);
    Disable(wanted);
  }
  // Gives the control the enable state the window last asked for.
  void Release() {
    control_->removeEventFilter(this);
    control_->setToolTip(control_->property(kToolTipBefore).toString());
    control_->setProperty(kToolTipBefore, QVariant());
    control_->setEnabled(!control_->testAttribute(Qt::WA_ForceDisabled));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_ && event->type() == QEvent::EnabledChange && !control_->testAttribute(Qt::WA_Disabled)) {
      Disable(true);  // the window enabled it
    }
    return false;
  }

 private:
  void Disable(bool wanted) {
    control_->setEnabled(false);
    control_->setAttribute(Qt::WA_ForceDisabled, !wanted);
  }

  QWidget* control_;
};

HoldFilter* HoldOf(const QWidget* control) {
  QObject* hold =
      control != nullptr ? control->findChild<QObject*>(QLatin1String(kHoldName), Qt::FindDirectChildrenOnly) : nullptr;
  return static_cast<HoldFilter*>(hold);  // only a HoldFilter carries that name
}

}  // namespace

void NotReadControls::ShowNothing(QWidget* control) {
  const QSignalBlocker quiet(control);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->clear();
  if (auto* list = qobject_cast<QComboBox*>(control)) list->setCurrentIndex(-1);
  if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(false);
  if (auto* number = qobject_cast<QSpinBox*>(control)) {
    number->setSpecialValueText(QStringLiteral(" "));  // the lowest value shows as nothing
    number->setValue(number->minimum());
  }
  if (auto* label = qobject_cast<QLabel*>(control)) label->clear();
  if (auto* slider = qobject_cast<QAbstractSlider*>(control)) slider->setValue(slider->minimum());
}

void ShowSpinNumber(QSpinBox* spin, int value) {
  if (spin == nullptr) return;
  if (!NotReadControls::IsHeld(spin)) spin->setSpecialValueText(QString());  // a number again, the lowest too
  spin->setValue(value);
}

namespace {

void HoldControl(QWidget* control) {
  NotReadControls::ShowNothing(control);
  if (HoldOf(control) == nullptr) new HoldFilter(control);
}

void ReleaseControl(QWidget* control) {
  HoldFilter* hold = HoldOf(control);
  if (hold == nullptr) return;
  if (auto* number = qobject_cast<QSpinBox*>(control)) number->setSpecialValueText(QString());
  hold->Release();
  delete hold;
}

}  // namespace

void NotReadControls::Apply(const CWnd* wnd, const NvrLoadedSections* loaded) const {
  m_loaded = loaded;
  std::set<int> held;
  std::set<int> bound;
  for (const Binding& binding : bindings_) {
    const bool sectionRead = binding.section < 0 || loaded == nullptr || loaded->Has(binding.section);
    const bool notRead = !sectionRead || (binding.unread && binding.unread());
    for (int id : binding.ids) {
      bound.insert(id);
      if (notRead) held.insert(id);
    }
  }
  for (int id : bound) {
    QWidget* control = wnd->GetDlgItem(id);
    if (control == nullptr) continue;
    if (held.count(id) != 0) {
      HoldControl(control);
    } else {
      ReleaseControl(control);
    }
  }
}

std::vector<int> NotReadControls::UnreadSections(const NvrLoadedSections& loaded) const {
  std::vector<int> sections;
  for (int section : Sections()) {
    if (!loaded.Has(section)) sections.push_back(section);
  }
  return sections;
}

std::vector<int> NotReadControls::Sections() const {
  std::vector<int> sections;
  for (const Binding& binding : bindings_) {
    if (binding.section >= 0 && std::find(sections.begin(), sections.end(), binding.section) == sections.end()) {
      sections.push_back(binding.section);
    }
  }
  return sections;
}

bool NotReadControls::IsHeld(const QWidget* control) { return HoldOf(control) != nullptr; }

bool CheckedOrHeld(const CWnd* wnd, int id) {
  const QWidget* box = wnd->GetDlgItem(id);
  return NotReadControls::IsHeld(box) || IsDlgButtonChecked(wnd, id);
}
