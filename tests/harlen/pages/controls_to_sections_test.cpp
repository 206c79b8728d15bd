// Every control that a page of the main configuration window offers for an
// edit reaches the NVR. The walk takes each page's controls as the user finds
// them (shown, enabled, an edit box not read-only): each is changed as a user
// changes it (typed over, clicked, stepped with the keys), saved with OK, and
// the section texts the NVR receives must differ from the ones before; changed
// back and saved again, they must be as before. The controls a change offers
// (a group a box switches on) are walked while it is on. A control that only
// chooses what the page shows, or acts rather than holds a value, is named in
// the tables below with the reason; a password and its confirmation are
// typed together. A field
// the NVR's sections have no place for is shown but not offered for an edit
// (so that "保存成功" never follows an edit the save dropped): the table of
// fields shown only checks those.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harlen/link/main/dlg_main.h"
#include "harlen/pages/device/dlg_holiday_config.h"
#include "harlen/pages/device/dlg_holiday_set.h"
#include "harlen/pages/users/dlg_user_add.h"
#include "harlen/pages/users/dlg_userinfo_config.h"
#include "pages/page_fixture.h"
#include "platform/windows/control_id.h"

namespace {

// The sections save-all sends, in its order.
constexpr int kSavedSections[] = {6, 12, 13, 14, 15, 16, 2, 17, 1, 8};
const QString kSaved = QStringLiteral("保存成功");

struct Exempt {
  int tab;
  int id;
  const char* why;
};

// Controls that choose what a page shows (the record of a channel, an input,
// a disk ...) or that act through a request of their own: a change of them
// alone sends no other configuration.
const Exempt kExempt[] = {
    {0, 1080, "the device's time zone: sent with its time by \"应用\" (1097), a request of its own"},
    {0, 1094, "the device's time: the same"},
    {3, 1006, "chooses the stream shown"},
    {3, 1060, "chooses the kind the schedule grid paints"},
    {3, 1061, "the same"},
    {3, 1062, "the same"},
    {3, 1063, "the same"},
    {3, 1064, "the same"},
    {4, 1004, "the firmware file that \"升级\" gives the host"},
    {8, 1136, "chooses the kind the schedule grid paints"},
    {8, 1137, "the same"},
    {8, 1138, "the same"},
    {8, 1139, "the same"},
    {8, 1140, "the same"},
    {5, 1005, "chooses the disk shown"},
    {6, 1005, "chooses the alarm input shown"},
    {6, 1008, "chooses the exception shown"},
};

// Controls that act rather than hold a value: their change reaches the NVR,
// undoing them is not a change back ("全天" paints the whole day).
const Exempt kActions[] = {
    {3, 1020, "all day: paints the day with the kind chosen beside it"},
    {8, 1134, "the same"},
};

// An edit that stores only together with its confirmation: walked as a pair.
struct Pair {
  int tab;
  int first;
  int second;
};
const Pair kPairs[] = {{2, 1017, 1018}, {2, 1029, 1030}};

// Fields the NVR's sections have no place for: shown, never offered for an edit.
const Exempt kShownOnly[] = {
    {0, 1090, "cyclic recording: no record holds it"},
    {0, 1091, "panel version: the same"},
    {0, 1092, "RS485 use: the same"},
    {2, 1025, "GMT hours: no section holds them"},
    {2, 1026, "GMT minutes: the same"},
    {2, 1027, "fine tune: the same"},
    {2, 1031, "e-mail send interval: the same"},
    {2, 1032, "SMTP server (beside the mail server): the same"},
    {3, 1004, "self-defined bit rate: no record holds it"},
    {3, 1005, "PTZ address: the same"},
    {3, 1007, "stream type: the same"},
    {3, 1010, "bit-rate limit: shown as read, its items do not map onto the stored value"},
    {3, 1012, "PTZ baud rate: no record holds it"},
    {3, 1013, "PTZ data bits: the same"},
    {3, 1014, "PTZ stop bits: the same"},
    {3, 1016, "PTZ parity: the same"},
    {3, 1017, "PTZ flow control: the same"},
    {3, 1018, "PTZ protocol: the same"},
    {3, 1023, "record delay: the same"},
    {4, 1079, "the maintenance mode: the maintenance element is never sent"},
    {5, 1079, "a disk's mode: it comes with the disk status and nothing sends it back"},
    {5, 1007, "a disk's state: the same"},
    {6, 1007, "an alarm input's name: the alarm section has no place for it"},
};

template <size_t N>
bool Listed(const Exempt (&table)[N], int tab, int id) {
  for (const Exempt& e : table) {
    if (e.tab == tab && e.id == id) return true;
  }
  return false;
}

bool Offered(QWidget* control, QWidget* window) {
  if (ctrlid::Of(control) <= 0 || !control->isVisibleTo(window) || !control->isEnabled()) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return !edit->isReadOnly();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return !spin->isReadOnly();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->isCheckable();
  return qobject_cast<QComboBox*>(control) != nullptr || qobject_cast<QAbstractSlider*>(control) != nullptr;
}

// The controls of `window` offered for an edit, by control id.
std::map<int, QWidget*> OfferedControls(QWidget* window) {
  std::map<int, QWidget*> controls;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (Offered(control, window)) controls.emplace(ctrlid::Of(control), control);
  }
  return controls;
}

// Another value of the same kind: an address's last part, a number one off,
// a text's last character.
QString OtherText(const QString& text) {
  static const QRegularExpression address(QStringLiteral("^(\\d+\\.\\d+\\.\\d+\\.)(\\d+)$"));
  if (const QRegularExpressionMatch m = address.match(text); m.hasMatch()) {
    return m.captured(1) + (m.captured(2) == QStringLiteral("200") ? QStringLiteral("201") : QStringLiteral("200"));
  }
  bool number = false;
  const int value = text.toInt(&number);
  if (number) return QString::number(value > 0 ? value - 1 : value + 1);
  if (text.isEmpty()) return QStringLiteral("a1");
  QString other = text;
  other.back() = other.back() == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
  return other;
}

// One change a user makes on a control, and the way back, each done on the
// control of that id in the window given (a window opened anew finds its own).
using Act = std::function<void(QWidget* window)>;
struct Change {
  Act make;
  Act undo;  // empty when the control offers no way back
};

// The control of that id anywhere in the window (panels of a page hold some).
QWidget* ControlIn(QWidget* window, int id) {
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (ctrlid::Of(control) == id) return control;
  }
  return nullptr;
}

template <class Control>
Control* In(QWidget* window, int id) {
  return qobject_cast<Control*>(ControlIn(window, id));
}

// The whole text replaced by one key press carrying it, as typed.
void TypeText(QLineEdit* edit, const QString& text) {
  if (edit == nullptr) return;
  edit->setFocus();
  edit->selectAll();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(edit, &press);
  edit->clearFocus();
}

template <class Control>
void PressKey(QWidget* window, int id, Qt::Key key) {
  if (Control* control = In<Control>(window, id)) {
    control->setFocus();
    QTest::keyClick(control, key);
    control->clearFocus();
  }
}

Change ChangeOf(QWidget* control) {
  const int id = ctrlid::Of(control);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    const QString before = edit->text();
    const QString after = OtherText(before);
    return {[id, after](QWidget* w) { TypeText(In<QLineEdit>(w, id), after); },
            [id, before](QWidget* w) { TypeText(In<QLineEdit>(w, id), before); }};
  }
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    if (list->count() < 2) return {};  // a single choice offers no change
    const Qt::Key there = list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up;
    const Qt::Key back = there == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down;
    return {[id, there](QWidget* w) { PressKey<QComboBox>(w, id, there); },
            [id, back](QWidget* w) { PressKey<QComboBox>(w, id, back); }};
  }
  auto click = [](QWidget* w, int button) {
    if (auto* b = In<QAbstractButton>(w, button)) b->click();
  };
  if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    if (radio->isChecked()) return {};  // it is the value now; its siblings are walked
    int before = 0;
    for (QRadioButton* sibling : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
      if (sibling->isChecked()) before = ctrlid::Of(sibling);
    }
    Change change{[click, id](QWidget* w) { click(w, id); }, {}};
    if (before != 0) change.undo = [click, before](QWidget* w) { click(w, before); };
    return change;
  }
  if (qobject_cast<QAbstractButton*>(control) != nullptr) {
    return {[click, id](QWidget* w) { click(w, id); }, [click, id](QWidget* w) { click(w, id); }};
  }
  if (qobject_cast<QAbstractSpinBox*>(control) != nullptr) {
    auto* number = qobject_cast<QSpinBox*>(control);
    const bool up = number == nullptr || number->value() < number->maximum();
    const Qt::Key there = up ? Qt::Key_Up : Qt::Key_Down;
    const Qt::Key back = up ? Qt::Key_Down : Qt::Key_Up;
    return {[id, there](QWidget* w) { PressKey<QAbstractSpinBox>(w, id, there); },
            [id, back](QWidget* w) { PressKey<QAbstractSpinBox>(w, id, back); }};
  }
  if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    const bool up = slider->value() < slider->maximum();
    const auto there = up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
    const auto back = up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    return {[id, there](QWidget* w) {
              if (auto* s = In<QAbstractSlider>(w, id)) s->triggerAction(there);
            },
            [id, back](QWidget* w) {
              if (auto* s = In<QAbstractSlider>(w, id)) s->triggerAction(back);
            }};
  }
  return {};
}

// A password and its confirmation typed alike.
Change PairChange(QWidget* window, int first, int second) {
  const QString before = In<QLineEdit>(window, first)->text();
  const QString beforeSecond = In<QLineEdit>(window, second)->text();
  const QString after = OtherText(before);
  return {[=](QWidget* w) {
            TypeText(In<QLineEdit>(w, first), after);
            TypeText(In<QLineEdit>(w, second), after);
          },
          [=](QWidget* w) {
            TypeText(In<QLineEdit>(w, first), before);
            TypeText(In<QLineEdit>(w, second), before);
            TypeText(In<QLineEdit>(w, second), beforeSecond);
          }};
}

std::string SectionNames(const std::map<int, std::string>& a, const std::map<int, std::string>& b) {
  std::ostringstream names;
  for (int section : kSavedSections) {
    if (a.count(section) == 0 || b.count(section) == 0 || a.at(section) != b.at(section)) names << section << ' ';
  }
  return names.str();
}

class SaveAllWalk : public NvrPagesTest {
 protected:
  // OK, once the NVR took every section and "保存成功" was said: the texts
  // the NVR received, by section.
  std::map<int, std::string> Save() {
    std::map<int, std::string> texts;
    nvr.Command("clear");
    const int said = static_cast<int>(answerer.Messages().size());
    Click(g_pDlgMain, IDOK);
    EXPECT_FALSE(nvr.Take("SET 8").empty()) << "save-all sent its last section";
    EXPECT_TRUE(WaitFor([&] { return answerer.Messages().size() > said; }));
    EXPECT_EQ(answerer.Messages().value(said), kSaved);
    Settle();
    for (int section : kSavedSections) texts[section] = nvr.Command("lastset " + std::to_string(section));
    return texts;
  }
};

class ControlsToSections : public SaveAllWalk, public ::testing::WithParamInterface<int> {
 protected:
  // Walks the controls `ids` of the page from the texts `before` (left as the
  // NVR has them at the end). A control whose change offers others (a box
  // that switches its group on) has those walked while it is on.
  // True when a change was left in place (an action, or no way back).
  bool Walk(int tab, QWidget* page, const std::vector<int>& ids, std::map<int, std::string>& before,
            std::set<int>& walked, bool nested) {
    bool left = false;
    for (int id : ids) {
      // What a change did before may have shown or hidden others: found anew each time.
      const std::map<int, QWidget*> offered = OfferedControls(page);
      if (offered.count(id) == 0 || walked.count(id) != 0 || Listed(kExempt, tab, id)) continue;
      Change change = ChangeOf(offered.at(id));
      bool second = false;
      for (const Pair& pair : kPairs) {
        if (pair.tab != tab) continue;
        second = second || pair.second == id;
        if (pair.first == id) change = PairChange(page, pair.first, pair.second);
      }
      if (second || !change.make) continue;
      walked.insert(id);
      change.make(page);
      Settle();
      std::map<int, std::string> after = Save();
      EXPECT_TRUE(after != before) << "tab " << tab << ", control " << id << ": its change never reached the NVR";
      if (!nested) {
        std::vector<int> opened;
        for (const auto& [other, control] : OfferedControls(page)) {
          if (offered.count(other) == 0 && walked.count(other) == 0) opened.push_back(other);
        }
        if (Walk(tab, page, opened, after, walked, true)) {
          // What the group's actions painted stays: the box is switched back unchecked.
          if (change.undo) change.undo(page);
          Settle();
          before = Save();
          continue;
        }
      }
      if (!change.undo || Listed(kActions, tab, id)) {
        before = after;
        left = true;
        continue;
      }
      change.undo(page);
      Settle();
      const std::map<int, std::string> back = Save();
      EXPECT_TRUE(back == before) << "tab " << tab << ", control " << id
                                  << ": changed back, these sections differ: " << SectionNames(back, before);
      before = back;
    }
    return left;
  }
};

}  // namespace

TEST_P(ControlsToSections, EveryControlOfferedForAnEditReachesTheNvr) {
  const int tab = GetParam();
  g_pDlgMain->GetTab()->setCurrentIndex(tab);
  QWidget* page = g_pDlgMain->GetPage(tab);
  ASSERT_NE(page, nullptr);
  Settle();

  for (const Exempt& shown : kShownOnly) {
    if (shown.tab != tab) continue;
    QWidget* control = ControlIn(page, shown.id);
    ASSERT_NE(control, nullptr) << shown.id;
    EXPECT_TRUE(control->isVisibleTo(page)) << shown.id << " is shown: " << shown.why;
    EXPECT_FALSE(Offered(control, page)) << shown.id << " is not offered for an edit: " << shown.why;
  }

  std::map<int, std::string> before = Save();
  std::set<int> walked;
  std::vector<int> ids;
  for (const auto& [id, control] : OfferedControls(page)) ids.push_back(id);
  Walk(tab, page, ids, before, walked, false);
  RecordProperty("controls", static_cast<int>(walked.size()));
}

namespace {

// A window a page's button opens, whose OK writes into the records that
// save-all sends.
struct Opener {
  const char* name;
  int tab;
  int button;
  int list = 0;                     // the page's list whose row the window edits (0: none)
  int row = 0;                      // that row
  std::vector<int> shownOnly = {};  // fields the sections have no place for
  // Choices that set other fields as they change (a user's type sets its
  // rights, a holiday's kind its dates): their change reaches the NVR,
  // choosing the first again does not bring back what they set.
  std::vector<int> actions = {};
};

void PrintTo(const Opener& opener, std::ostream* os) { *os << opener.name; }

// Controls of these windows that act on others rather than hold a value:
// "全" (all) ticks the sixteen channel boxes, each of which is walked itself.
constexpr int kWindowHelpers[] = {1032};

class WindowControlsToSections : public SaveAllWalk, public ::testing::WithParamInterface<Opener> {
 protected:
  // Opens the window with the page's button; `act` gets it and ends it.
  void Open(QWidget* page, const std::function<void(QDialog*)>& act) {
    const Opener& opener = GetParam();
    if (opener.list != 0) {
      // The row the window edits, chosen anew: an OK may have filled the list again.
      auto* list = In<QTreeWidget>(page, opener.list);
      ASSERT_NE(list, nullptr);
      ASSERT_GT(list->topLevelItemCount(), opener.row);
      list->setCurrentItem(list->topLevelItem(opener.row));
    }
    auto* button = In<QAbstractButton>(page, opener.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // Looks for the window from inside its own event loop; gone with this call.
    bool acted = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* window = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
      if (window == nullptr || !window->isVisible()) return;
      look.stop();
      acted = true;
      act(window);
    });
    look.start();
    button->click();
    ASSERT_TRUE(acted) << "the window opened";
  }
  static void Ok(QDialog* window) {
    if (auto* ok = In<QAbstractButton>(window, IDOK)) ok->click();
  }
};

}  // namespace

TEST_P(WindowControlsToSections, EveryControlOfferedForAnEditReachesTheNvr) {
  const Opener opener = GetParam();
  g_pDlgMain->GetTab()->setCurrentIndex(opener.tab);
  QWidget* page = g_pDlgMain->GetPage(opener.tab);
  ASSERT_NE(page, nullptr);
  Settle();

  // Opened and closed with OK without a change first: what an OK writes by
  // itself (the record channels as sixteen boxes) is in the texts before the walk.
  std::vector<int> ids;
  ASSERT_NO_FATAL_FAILURE(Open(page, [&](QDialog* window) {
    for (int id : opener.shownOnly) {
      QWidget* control = ControlIn(window, id);
      ASSERT_NE(control, nullptr) << id;
      EXPECT_TRUE(control->isVisibleTo(window)) << id;
      EXPECT_FALSE(Offered(control, window)) << opener.name << ", control " << id << " is not offered for an edit";
    }
    for (const auto& [id, control] : OfferedControls(window)) ids.push_back(id);
    Ok(window);
  }));
  ASSERT_FALSE(ids.empty());
  std::map<int, std::string> before = Save();
  for (int id : ids) {
    if (std::find(std::begin(kWindowHelpers), std::end(kWindowHelpers), id) != std::end(kWindowHelpers)) continue;
    Change change;
    ASSERT_NO_FATAL_FAILURE(Open(page, [&](QDialog* window) {
      const std::map<int, QWidget*> offered = OfferedControls(window);
      if (offered.count(id) != 0) change = ChangeOf(offered.at(id));
      if (change.make) change.make(window);
      Ok(window);
    }));
    if (!change.make) continue;
    Settle();
    const std::map<int, std::string> after = Save();
    EXPECT_TRUE(after != before) << opener.name << ", control " << id << ": its change never reached the NVR";
    if (!change.undo || std::count(opener.actions.begin(), opener.actions.end(), id) != 0) {
      before = after;
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(Open(page, [&](QDialog* window) {
      change.undo(window);
      Ok(window);
    }));
    Settle();
    const std::map<int, std::string> back = Save();
    EXPECT_TRUE(back == before) << opener.name << ", control " << id
                                << ": changed back, these sections differ: " << SectionNames(back, before);
    before = back;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowControlsToSections,
    ::testing::Values(
        Opener{"AlarmInputLinkage", 6, 1102, 0, 0, {1110, 1111, 1112}}, Opener{"MotionLinkage", 1, 1027},
        Opener{"VideoLossLinkage", 1, 1030},
        Opener{"NetworkAdvanced",
               2,
               1014,
               0,
               0,
               {1002, 1003, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016}},
        Opener{"ManagementPlatform", 2, 1157}, Opener{"UserRights", 7, 1109, CDlgUserinfoConfig::IDC_LIST_USERS, 1},
        Opener{"UserModify", 7, 1112, CDlgUserinfoConfig::IDC_LIST_USERS, 1, {}, {CDlgUserAdd::IDC_COMBO_TYPE}},
        Opener{"HolidayEdit", 9, 1155, CDlgHolidayConfig::IDC_LIST, 0, {}, {CDlgHolidaySet::IDC_COMBO_KIND}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Pages, ControlsToSections, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return "Tab" + std::to_string(info.param); });
