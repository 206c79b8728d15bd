#include "harlen/pages/windows/dlg_manual_record_config.h"

#include <tinyxml.h>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/nvr_reply_relay.h"
#include "harlen/link/main/save_report.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/xml/section_xml.h"

namespace {

// The mode a row stands for; off is the section's "no recording".
constexpr uint32_t kRowModes[CDlgManualRecordConfig::kRows] = {0, 2, 1, 3};
// The box of channel 1 and the first of channels 2 to 16, per row.
constexpr int kFirstIds[CDlgManualRecordConfig::kRows][2] = {{1121, 1003}, {1018, 1019}, {1034, 1035}, {1053, 1054}};

}  // namespace

const int CDlgManualRecordConfig::kAllIds[kRows] = {1050, 1051, 1052, 1069};

CDlgManualRecordConfig::CDlgManualRecordConfig(QWidget* parent) : CRgbDialog(IDD, parent) {}

CDlgManualRecordConfig::~CDlgManualRecordConfig() = default;

int CDlgManualRecordConfig::BoxId(int row, int channel) {
  return channel == 0 ? kFirstIds[row][0] : kFirstIds[row][1] + channel - 1;
}

BOOL CDlgManualRecordConfig::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  for (int row = 0; row < kRows; ++row) {
    OnClicked(kAllIds[row], [this, row] { OnAll(row); });
    for (int channel = 0; channel < kChannels; ++channel) {
      OnClicked(BoxId(row, channel), [this, row, channel] { OnChannel(row, channel); });
    }
  }
  return TRUE;
}

bool CDlgManualRecordConfig::IsListRead() const { return m_read.Has(NVR_SECTION_RECORDDRIVEN); }

void CDlgManualRecordConfig::ConnectNvr() {
  m_read.Clear();
  m_bRereading = false;
  m_strHost = g_szNvrHost;
  m_nPort = g_nNvrPort;
  ShowList();  // nothing read yet: every box disabled
  m_link.Connect(g_szNvrHost, g_nNvrPort, NVR_SECTION_RECORDDRIVEN);
}

LRESULT CDlgManualRecordConfig::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NVR_REPLY) {
    if (const NvrReply* reply = m_link.Reply(wParam, lParam); reply != nullptr && !m_link.TakeAnswer(*reply)) {
      HandleReply(*reply);
    }
    return 0;
  }
  return CRgbDialog::OnMessage(msg, wParam, lParam);
}

void CDlgManualRecordConfig::HandleReply(const NvrReply& reply) {
  if (reply.command != NVRMC_CMD_GET_CONFIG_REPLY || reply.argument != NVR_SECTION_RECORDDRIVEN) return;
  TiXmlDocument doc;
  RecordDrivenList list = {};
  // A list read in part is read: a mode not read is shown so, and kept.
  if (reply.status != 0 || reply.data.empty() || !ParseXmlText(reply.data, doc) || doc.RootElement() == nullptr ||
      (CHarlenLoader().LoadRecordDriven(doc.RootElement(), list) != 0 && !list.unread.Any())) {
    HarlenMessage(this, IDS_MSG_CONFIG_UNREAD);  // the boxes stay as they were
    return;
  }
  m_list = list;
  m_bRereading = false;
  std::string written;
  CHarlenSaveString().SaveConfRecordDriven(m_list, written);
  m_read.Read(NVR_SECTION_RECORDDRIVEN, std::string(SectionTextAsRead(reply.data)), std::move(written),
              m_list.unread.Any());
  ShowList();
}

void CDlgManualRecordConfig::ShowList() {
  // Every box cleared first: nothing of an earlier showing stays checked.
  for (int row = 0; row < kRows; ++row) {
    CheckDlgButton(this, kAllIds[row], false);
    EnableDlgItems(this, {kAllIds[row]}, IsListRead());
    for (int channel = 0; channel < kChannels; ++channel) {
      CheckDlgButton(this, BoxId(row, channel), false);
      EnableDlgItems(this, {BoxId(row, channel)}, Holds(channel));
    }
  }
  // The entries sit in the slots of their channels: each channel the list
  // holds gets the box of its mode (mode 0: off); a mode not read, none of
  // its boxes, which say so.
  NotReadControls notRead;
  for (int channel = 0; channel < kChannels; ++channel) {
    const bool unread = Holds(channel) && IsUnread(m_list, m_list.entries[channel].mode);
    notRead.BindWhen(-1,
                     {BoxId(kOff, channel), BoxId(kManual, channel), BoxId(kSchedule, channel), BoxId(kAlarm, channel)},
                     [unread] { return unread; });
    if (!Holds(channel) || unread) continue;
    const uint32_t mode = m_list.entries[channel].mode;
    int shown = kOff;
    for (int row = kManual; row < kRows; ++row) {
      if (mode == kRowModes[row]) shown = row;
    }
    CheckDlgButton(this, BoxId(shown, channel), true);
  }
  notRead.BlankUnread(this, nullptr);
}

// A channel whose mode was not read keeps the NVR's.
void CDlgManualRecordConfig::OnChannel(int row, int channel) {
  if (!Holds(channel) || IsUnread(m_list, m_list.entries[channel].mode)) return;
  for (int other = 0; other < kRows; ++other) CheckDlgButton(this, BoxId(other, channel), other == row);
  m_list.entries[channel].mode = kRowModes[row];
}

void CDlgManualRecordConfig::OnAll(int row) {
  for (int other = 0; other < kRows; ++other) CheckDlgButton(this, kAllIds[other], other == row);
  for (int channel = 0; channel < kChannels; ++channel) OnChannel(row, channel);  // those the list holds
}

void CDlgManualRecordConfig::OnOK() {
  if (m_link.Waiting()) return;
  if (m_bRereading) {
    // The NVR did not answer the last OK and is read again: nothing is sent
    // until it came, and the window stays with the edit, as it says.
    HarlenMessage(this, IDS_MSG_SAVE_UNREAD);
    return;
  }
  if (!IsListRead()) {  // nothing was read, so nothing could be chosen
    Close();
    return;
  }
  std::string written;
  CHarlenSaveString().SaveConfRecordDriven(m_list, written);
  m_link.SendConfig(NVR_SECTION_RECORDDRIVEN, m_read.TextToSend(NVR_SECTION_RECORDDRIVEN, written),
                    [this](NvrAnswer answer) { OnSaved(answer); });
  EnableDlgItems(this, {IDOK}, !m_link.Waiting());
}

void CDlgManualRecordConfig::OnSaved(NvrAnswer answer) {
  EnableDlgItems(this, {IDOK}, true);
  if (answer == NvrAnswer::kUnanswered) {
    // The NVR may have taken the list: it is read again (the boxes disabled
    // until it came), and nothing is sent before.
    m_read.Clear();
    m_bRereading = m_link.Get() != nullptr;
    ShowList();
    if (m_link.Get() != nullptr) m_link.Get()->GetConfig(NVR_SECTION_RECORDDRIVEN);
  }
  if (answer != NvrAnswer::kTaken) {
    HarlenMessage(this, SaveAnswerText(NVR_SECTION_RECORDDRIVEN, answer));  // the window stays with the edit
    return;
  }
  // The NVR holds the list now: so do the records of its main window.
  if (g_pDlgMain != nullptr) g_pDlgMain->RecordDrivenSaved(m_strHost, m_nPort, m_list);
  Close();
}

void CDlgManualRecordConfig::OnCancel() { Close(); }

void CDlgManualRecordConfig::Close() {
  m_link.Drop();
  m_bRereading = false;
  EnableDlgItems(this, {IDOK}, true);
  hide();
}
