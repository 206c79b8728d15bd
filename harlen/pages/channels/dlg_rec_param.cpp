/*
 * For the channel chosen in the tree, the page edits in place that channel's row of the record
 * parameter list and of the picture parameter list in g_ChannelCfg, and its picture schedule
 * through a SchedulePanel bound to pictureScheme. OnInitDialog fills the lists and connects each
 * control to OnCheck, OnList or OnEdit, which store into the current channel's rows with
 * StoreRead. Choosing a channel runs ShowChannel, which sets every control from the rows and then
 * blanks again what was not read. BindNotRead decides per field what counts as not read.
 * FieldToMend stops OK while an edited number is one its rule refuses.
 */
#include "harlen/pages/channels/dlg_rec_param.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/controls/sched_grid_model.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/channels/channel_tree.h"
#include "harlen/pages/channels/schedule_panel.h"
#include "harlen/pages/common/page_text.h"

namespace {

// Quality index selected before any channel is shown; ShowChannel replaces it with the row's
// value, or clears it when there is no row.
constexpr int kMediumQuality = 3;

// The schedule controls of this page; the panel edits g_ChannelCfg.pictureScheme for the channel
// the tree has chosen.
const SchedulePanelIds kScheduleIds{CDlgRecParam::IDC_GRID,
                                    CDlgRecParam::IDC_CHECK_SCHEDULE,
                                    CDlgRecParam::IDC_CHECK_ALLDAY,
                                    CDlgRecParam::IDC_COMBO_ALLDAY,
                                    {1136, 1137, 1138, 1140, 1139},
                                    CDlgRecParam::IDC_BTN_COPY,
                                    0};

// The edits, their lengths and the attributes of the fields they store,
// whose rules say what they take.
struct EditField {
  // The edit's control id.
  int id;
  // Most characters the edit takes; for example, 2 for the pre-record edit, so at most 99 can be
  // typed there.
  int chars;
  // Row path and attribute that EditRule looks up in ChannelFieldRules().
  const char* row;
  const char* attribute;
};
constexpr EditField kEdits[] = {{CDlgRecParam::IDC_EDIT_PRERECORD, 2, "RecordConfig/RecordParam/Config", "cachseconds"},
                                {CDlgRecParam::IDC_EDIT_DURATION, 4, "RecordConfig/RecordParam/Config", "lastseconds"},
                                {CDlgRecParam::IDC_EDIT_EXPIRY, 4, "RecordConfig/RecordParam/Config", "expiredays"},
                                {CDlgRecParam::IDC_EDIT_INTERVAL, 4, "RecordConfig/PictureParam/Config", "interval"}};

// An id that is not in kEdits gets the rule of the first edit.
const FieldRule& EditRule(int id) {
  for (const EditField& field : kEdits) {
    if (field.id == id) return *FindRule(ChannelFieldRules(), field.row, field.attribute);
  }
  return *FindRule(ChannelFieldRules(), kEdits[0].row, kEdits[0].attribute);
}

// The number an edit holds when its rule takes it.
std::optional<int> TakenNumber(const CWnd* wnd, int id) {
  const auto* edit = DlgItem<QLineEdit>(wnd, id);
  if (edit == nullptr) return std::nullopt;
  bool number = false;
  // Text that is empty or not a whole number, such as "12a", sets number to false and gives
  // nothing.
  const int value = edit->text().toInt(&number);
  if (!number || !RuleTakes(EditRule(id), value)) return std::nullopt;
  return value;
}

// The number, or nothing when `shown` is false.
void SetNumber(const CWnd* wnd, int id, int value, bool shown) {
  // With shown false the edit is cleared, so a channel without a row shows no number rather than a
  // zero.
  if (auto* edit = DlgItem<QLineEdit>(wnd, id)) edit->setText(shown ? QString::number(value) : QString());
}

}  // namespace

// The lambda reads the tree each time it is called, so the panel always follows the channel chosen
// now.
CDlgRecParam::CDlgRecParam(QWidget* parent)
    : CRgbPage(IDD, parent),
      m_pSchedule(std::make_unique<SchedulePanel>(this, kScheduleIds, g_ChannelCfg.pictureScheme,
                                                  [this] { return CurrentChannel(); })) {}

CDlgRecParam::~CDlgRecParam() = default;

BOOL CDlgRecParam::OnInitDialog() {
  CRgbPage::OnInitDialog();
  m_pTree = DlgItem<QTreeWidget>(this, IDC_TREE);
  SetUpChannelTree(m_pTree, this, [this] { ShowChannel(); });
  m_pSchedule->SetUp(LoadStrings(IDS_GRAB_TIMED, IDS_GRAB_TIMED + 4));
  for (int id : {IDC_COMBO_REC_STREAM, IDC_COMBO_GRAB_STREAM})
    FillDropList(this, id, LoadStrings(IDS_MAIN_STREAM, IDS_SUB_STREAM));
  FillDropList(this, IDC_COMBO_QUALITY, LoadStrings(IDS_QUALITY_LOWEST, IDS_QUALITY_HIGHEST));
  SetCurSel(this, IDC_COMBO_QUALITY, kMediumQuality);
  for (const EditField& field : kEdits) {
    if (auto* edit = DlgItem<QLineEdit>(this, field.id)) {
      edit->setMaxLength(field.chars);
      // The validator limits typing to 0 through the rule's high value; TakenNumber still checks
      // the whole rule before anything is stored.
      edit->setValidator(new QIntValidator(0, static_cast<int>(EditRule(field.id).high), edit));
      const int id = field.id;
      // textEdited fires only on the user's typing, not on setText, so SetNumber in ShowChannel
      // stores nothing.
      QObject::connect(edit, &QLineEdit::textEdited, this, [this, id] { OnEdit(id); });
    }
  }
  for (int id : {IDC_COMBO_REC_STREAM, IDC_COMBO_GRAB_STREAM, IDC_COMBO_QUALITY}) {
    if (auto* list = DlgItem<QComboBox>(this, id)) {
      // currentIndexChanged also fires when SetCurSel sets a list, which is why ShowChannel copies
      // the rows before it sets anything.
      QObject::connect(list, &QComboBox::currentIndexChanged, this, [this, id] { OnList(id); });
    }
  }
  for (int id : {IDC_CHECK_RECORD, IDC_CHECK_AUDIO, IDC_CHECK_GRAB}) OnClicked(id, [this, id] { OnCheck(id); });
  BindNotRead();
  return TRUE;
}

// The three lists of the channel section that this page shows, which may
// each come without the others, field by field of the channel shown.
void CDlgRecParam::BindNotRead() {
  // A control shows as not read when its whole list was not read, or when the current row's field
  // was not.
  const auto record = [this](int id, uint16_t RecordParamEntry::*field) {
    m_notRead.BindWhen(NVR_SECTION_CHANNELCFG, {id}, [this, field] {
      const RecordParamEntry* row = CurrentRecord();
      return IsListUnread(g_ChannelCfg.recordParam) ||
             (row != nullptr && IsUnread(g_ChannelCfg.recordParam, row->*field));
    });
  };
  // A channel without a record row is caught only by the list test: the field test needs a row.
  record(IDC_CHECK_RECORD, &RecordParamEntry::enable);
  record(IDC_COMBO_REC_STREAM, &RecordParamEntry::stream);
  record(IDC_EDIT_PRERECORD, &RecordParamEntry::cachseconds);
  record(IDC_EDIT_DURATION, &RecordParamEntry::lastseconds);
  record(IDC_EDIT_EXPIRY, &RecordParamEntry::expiredays);
  record(IDC_CHECK_AUDIO, &RecordParamEntry::audioenable);
  const auto picture = [this](int id, uint16_t PictureParamEntry::*field) {
    m_notRead.BindWhen(NVR_SECTION_CHANNELCFG, {id}, [this, field] {
      const PictureParamEntry* row = CurrentPicture();
      return IsListUnread(g_ChannelCfg.pictureParam) ||
             (row != nullptr && IsUnread(g_ChannelCfg.pictureParam, row->*field));
    });
  };
  picture(IDC_CHECK_GRAB, &PictureParamEntry::enable);
  picture(IDC_COMBO_GRAB_STREAM, &PictureParamEntry::stream);
  picture(IDC_COMBO_QUALITY, &PictureParamEntry::quality);
  picture(IDC_EDIT_INTERVAL, &PictureParamEntry::interval);
  // The schedule's controls follow the same section's read state.
  m_pSchedule->BindNotRead(m_notRead, NVR_SECTION_CHANNELCFG);
}

// A number typed that its field's rule does not take is not stored: OK
// shows it to be mended.
QWidget* CDlgRecParam::FieldToMend(UINT& message) const {
  // Edits that are disabled, untouched or holding a number their rule takes are skipped. For
  // example, an emptied duration edit fails toInt and is returned with IDS_MSG_NUMBER_INVALID.
  for (const EditField& field : kEdits) {
    auto* edit = DlgItem<QLineEdit>(this, field.id);
    if (edit == nullptr || !edit->isEnabled() || !edit->isModified() || TakenNumber(this, field.id).has_value())
      continue;
    message = IDS_MSG_NUMBER_INVALID;
    return edit;
  }
  return nullptr;
}

LRESULT CDlgRecParam::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SCHEDULE_CHANGED) {
    // The grid changed, so its cells are read back into the schedule of the current channel.
    m_pSchedule->ReadBack();
    return 0;
  }
  return CRgbPage::OnMessage(msg, wParam, lParam);
}

void CDlgRecParam::FillFromConfig() {
  // Every channel below g_nNvrChannels is listed, whether or not the lists hold a row for it.
  FillChannelTree(m_pTree, [](int channel) { return channel < g_nNvrChannels; });
}

RecordParamEntry* CDlgRecParam::CurrentRecord() const {
  const int channel = CurrentChannel();
  return channel >= 0 && g_ChannelCfg.recordParam.Holds(channel) ? &g_ChannelCfg.recordParam.entries[channel] : nullptr;
}

PictureParamEntry* CDlgRecParam::CurrentPicture() const {
  const int channel = CurrentChannel();
  // The count is capped at kNvrChannels; with a count of 4, channels 0 to 3 have picture rows and
  // channel 5 gets null.
  return channel >= 0 && channel < static_cast<int>(std::min<uint32_t>(g_ChannelCfg.pictureParam.count, kNvrChannels))
             ? &g_ChannelCfg.pictureParam.entries[channel]
             : nullptr;
}

int CDlgRecParam::CurrentChannel() const { return SelectedChannel(m_pTree); }

// A group whose list holds no row of the channel is shown empty and
// disabled, its enable box too: there is nothing to write it into.
void CDlgRecParam::ShowChannel() {
  const int channel = CurrentChannel();
  if (channel < 0) return;
  RecordParamEntry* recordRow = CurrentRecord();
  PictureParamEntry* pictureRow = CurrentPicture();
  // Copied first: the lists' change handlers store as they are shown.
  const RecordParamEntry record = recordRow != nullptr ? *recordRow : RecordParamEntry{};
  const PictureParamEntry picture = pictureRow != nullptr ? *pictureRow : PictureParamEntry{};
  // Without a row, the zeroed copy leaves the box unchecked.
  CheckDlgButton(this, IDC_CHECK_RECORD, record.enable != 0);
  EnableDlgItems(this, {IDC_CHECK_RECORD}, recordRow != nullptr);
  // The click makes OnCheck set the group's enable states from the box just set.
  PostClick(IDC_CHECK_RECORD);
  // Index -1 clears the list for a channel without a row; OnList ignores -1.
  SetCurSel(this, IDC_COMBO_REC_STREAM, recordRow != nullptr ? record.stream : -1);
  SetNumber(this, IDC_EDIT_PRERECORD, record.cachseconds, recordRow != nullptr);
  SetNumber(this, IDC_EDIT_DURATION, record.lastseconds, recordRow != nullptr);
  SetNumber(this, IDC_EDIT_EXPIRY, record.expiredays, recordRow != nullptr);
  CheckDlgButton(this, IDC_CHECK_AUDIO, record.audioenable != 0);
  CheckDlgButton(this, IDC_CHECK_GRAB, picture.enable != 0);
  EnableDlgItems(this, {IDC_CHECK_GRAB}, pictureRow != nullptr);
  PostClick(IDC_CHECK_GRAB);
  SetCurSel(this, IDC_COMBO_GRAB_STREAM, pictureRow != nullptr ? picture.stream : -1);
  SetCurSel(this, IDC_COMBO_QUALITY, pictureRow != nullptr ? picture.quality : -1);
  SetNumber(this, IDC_EDIT_INTERVAL, picture.interval, pictureRow != nullptr);
  // The copies are written back so that anything the change handlers stored while the controls
  // were being set is undone.
  if (recordRow != nullptr) *recordRow = record;
  if (pictureRow != nullptr) *pictureRow = picture;
  m_pSchedule->Show();
  // Setting the controls overwrote their blanks, so fields that were not read are blanked again.
  m_notRead.BlankUnreadAgain(this);
}

// A box not read leaves its group usable; what it would store is not stored.
void CDlgRecParam::OnCheck(int id) {
  RecordParamEntry* record = CurrentRecord();
  PictureParamEntry* picture = CurrentPicture();
  const bool checked = IsDlgButtonChecked(this, id);
  // The record group is usable only when the channel has a row and its box is checked or blanked
  // as not read.
  if (id == IDC_CHECK_RECORD) {
    EnableDlgItems(this,
                   {IDC_EDIT_EXPIRY, IDC_EDIT_PRERECORD, IDC_COMBO_REC_STREAM, IDC_CHECK_AUDIO, IDC_EDIT_DURATION},
                   record != nullptr && CheckedOrBlanked(this, id));
  } else if (id == IDC_CHECK_GRAB) {
    EnableDlgItems(this, {IDC_COMBO_GRAB_STREAM, IDC_COMBO_QUALITY, IDC_EDIT_INTERVAL},
                   picture != nullptr && CheckedOrBlanked(this, id));
  }
  // Before the first fill, or for a row the NVR did not send, only the enable states change.
  const uint16_t value = checked ? 1 : 0;
  if (id == IDC_CHECK_RECORD && record != nullptr) StoreRead(g_ChannelCfg.recordParam, record->enable, value);
  // The audio box changes no enable states; it only stores its value.
  if (id == IDC_CHECK_AUDIO && record != nullptr) StoreRead(g_ChannelCfg.recordParam, record->audioenable, value);
  if (id == IDC_CHECK_GRAB && picture != nullptr) StoreRead(g_ChannelCfg.pictureParam, picture->enable, value);
}

void CDlgRecParam::OnList(int id) {
  RecordParamEntry* record = CurrentRecord();
  PictureParamEntry* picture = CurrentPicture();
  const int index = GetCurSel(this, id);
  // A cleared list stores nothing.
  if (index < 0) return;
  if (id == IDC_COMBO_REC_STREAM && record != nullptr) StoreRead(g_ChannelCfg.recordParam, record->stream, index);
  if (id == IDC_COMBO_GRAB_STREAM && picture != nullptr) StoreRead(g_ChannelCfg.pictureParam, picture->stream, index);
  if (id == IDC_COMBO_QUALITY && picture != nullptr) StoreRead(g_ChannelCfg.pictureParam, picture->quality, index);
}

// A number its rule takes is stored; any other text keeps the stored one.
void CDlgRecParam::OnEdit(int id) {
  RecordParamEntry* record = CurrentRecord();
  PictureParamEntry* picture = CurrentPicture();
  const std::optional<int> value = TakenNumber(this, id);
  // Text the rule refuses leaves the stored value as it was; FieldToMend reports it when OK is
  // pressed.
  if (!value.has_value()) return;
  // The id picks the field: three edits store into the record row and the interval edit into the
  // picture row.
  if (record != nullptr && id == IDC_EDIT_PRERECORD) StoreRead(g_ChannelCfg.recordParam, record->cachseconds, *value);
  if (record != nullptr && id == IDC_EDIT_DURATION) StoreRead(g_ChannelCfg.recordParam, record->lastseconds, *value);
  if (record != nullptr && id == IDC_EDIT_EXPIRY) StoreRead(g_ChannelCfg.recordParam, record->expiredays, *value);
  if (picture != nullptr && id == IDC_EDIT_INTERVAL) StoreRead(g_ChannelCfg.pictureParam, picture->interval, *value);
}
