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

constexpr const char* kToolTipBefore = "harlenToolTipBeforeBlanked";
constexpr const char* kBlankName = "harlenNotReadBlank";  // how a control's blank is found among its children

// Lives as a child of the control it blanks (so it goes with it) and keeps the
// control disabled: whenever the control is enabled, it is disabled again.
// Qt's own mark of a control disabled on request (WA_ForceDisabled) is left
// saying what the window last asked for, so that the state can be given back
// when the control is shown again.
class BlankFilter : public QObject {
 public:
  explicit BlankFilter(QWidget* control) : QObject(control), control_(control) {
    setObjectName(QLatin1String(kBlankName));
    const bool wanted = !control->testAttribute(Qt::WA_ForceDisabled);
    control->setProperty(kToolTipBefore, control->toolTip());
    control->setToolTip(harlenres::LoadString(IDS_NOT_READ));
    control->installEventFilter(this);
    Disable(wanted);
  }
  // Gives the control the enable state the window last asked for.
  void Unblank() {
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

BlankFilter* BlankFilterOf(const QWidget* control) {
  QObject* blank = control != nullptr
                       ? control->findChild<QObject*>(QLatin1String(kBlankName), Qt::FindDirectChildrenOnly)
                       : nullptr;
  return static_cast<BlankFilter*>(blank);  // only a BlankFilter carries that name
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
  if (!NotReadControls::IsBlanked(spin)) spin->setSpecialValueText(QString());  // a number again, the lowest too
  spin->setValue(value);
}

namespace {

void BlankControl(QWidget* control) {
  NotReadControls::ShowNothing(control);
  if (BlankFilterOf(control) == nullptr) new BlankFilter(control);
}

void UnblankControl(QWidget* control) {
  BlankFilter* blank = BlankFilterOf(control);
  if (blank == nullptr) return;
  if (auto* number = qobject_cast<QSpinBox*>(control)) number->setSpecialValueText(QString());
  blank->Unblank();
  delete blank;
}

}  // namespace

void NotReadControls::BlankUnread(const CWnd* wnd, const NvrLoadedSections* loaded) const {
  m_loaded = loaded;
  std::set<int> blanked;
  std::set<int> bound;
  for (const Binding& binding : bindings_) {
    const bool sectionRead = binding.section < 0 || loaded == nullptr || loaded->Has(binding.section);
    const bool notRead = !sectionRead || (binding.unread && binding.unread());
    for (int id : binding.ids) {
      bound.insert(id);
      if (notRead) blanked.insert(id);
    }
  }
  for (int id : bound) {
    QWidget* control = wnd->GetDlgItem(id);
    if (control == nullptr) continue;
    if (blanked.count(id) != 0) {
      BlankControl(control);
    } else {
      UnblankControl(control);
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

bool NotReadControls::IsBlanked(const QWidget* control) { return BlankFilterOf(control) != nullptr; }

bool CheckedOrBlanked(const CWnd* wnd, int id) {
  const QWidget* box = wnd->GetDlgItem(id);
  return NotReadControls::IsBlanked(box) || IsDlgButtonChecked(wnd, id);
}
