/*
 * Binds the switch stream settings page to program-wide settings. OnInitDialog sets the texts,
 * sets each control from its global, fills the display mode list and connects every control to a
 * handler. Each handler writes the control's state straight back to its global. The last-frame and
 * monitor-mode handlers also ask the host, when there is one, to apply the new value.
 */
#include "settings/local/set_switch_stream_dlg.h"

#include <QAbstractButton>
#include <QComboBox>

#include "core/stores/user_settings.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "settings/local/display_modes.h"
#include "settings/local/local_settings_host.h"

namespace {

// A control that is not a button is skipped, so a wrong id changes nothing.
void SetChecked(QWidget* button, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(button)) b->setChecked(checked);
}

}  // namespace

BOOL CSetSwitchStreamDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::pair<int, UINT> texts[] = {{IDC_AUTO_SWITCH, 1051},         {IDC_SHOW_LAST_FRAME, 54020},
                                        {IDC_FORMAT_LABEL, 54021},       {IDC_FMT_RAW, 54022},
                                        {IDC_DISPLAY_MODE_LABEL, 54023}, {IDC_MONITOR_MODE, 1422}};
  for (const auto& [id, text] : texts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));
  SetChecked(GetDlgItem(IDC_AUTO_SWITCH), g_bAutoSwitchStream != 0);
  SetChecked(GetDlgItem(IDC_SHOW_LAST_FRAME), g_bShowLastFrame != 0);
  SetChecked(GetDlgItem(IDC_MONITOR_MODE), g_nMonitorMode != 0);
  // Raw data and JPG by their values; BMP for 2 and for any other value.
  const int format = g_nCapturePicFmt == 0 ? IDC_FMT_RAW : g_nCapturePicFmt == 1 ? IDC_FMT_JPG : IDC_FMT_BMP;
  SetChecked(GetDlgItem(format), true);
  // Items are added in kDisplayModes order, so a list index maps straight into that table; a
  // stored count that is not in the table selects the 4-pane item.
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_DISPLAY_MODE))) {
    for (const DisplayModeItem& item : kDisplayModes) list->addItem(LoadStringW(item.text));
    list->setCurrentIndex(DisplayModeIndex(g_nDefDisplayMode));
    // activated fires only on a user's choice, not on the setCurrentIndex call above, so filling
    // the list never writes the global back.
    QObject::connect(list, qOverload<int>(&QComboBox::activated), this, [this] { OnCbnSelchangeDefDisplayMode(); });
  }
  const std::pair<int, void (CSetSwitchStreamDlg::*)()> handlers[] = {
      {IDC_AUTO_SWITCH, &CSetSwitchStreamDlg::OnBnClickedAutoSwitchStream},
      {IDC_SHOW_LAST_FRAME, &CSetSwitchStreamDlg::OnBnClickedShowLastFrame},
      {IDC_MONITOR_MODE, &CSetSwitchStreamDlg::OnBnClickedMonitorMode},
      {IDC_FMT_BMP, &CSetSwitchStreamDlg::OnBnClickedFmtBmp},
      {IDC_FMT_JPG, &CSetSwitchStreamDlg::OnBnClickedFmtJpg},
      {IDC_FMT_RAW, &CSetSwitchStreamDlg::OnBnClickedFmtYuv},
  };
  // The member pointer is copied into each lambda because a structured binding cannot be captured
  // directly before C++20.
  for (const auto& [id, handler] : handlers) OnClicked(id, [this, h = handler] { (this->*h)(); });
  return TRUE;
}

int CSetSwitchStreamDlg::Checked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
  // A missing or non-button control reads as unchecked, so its global is stored as 0.
  return button != nullptr && button->isChecked() ? 1 : 0;
}

void CSetSwitchStreamDlg::OnBnClickedAutoSwitchStream() { g_bAutoSwitchStream = Checked(IDC_AUTO_SWITCH); }

void CSetSwitchStreamDlg::OnBnClickedShowLastFrame() {
  g_bShowLastFrame = Checked(IDC_SHOW_LAST_FRAME);
  // Without a host only the global changes.
  if (m_pHost != nullptr) m_pHost->ApplyKeepLastFrame();
}

void CSetSwitchStreamDlg::OnBnClickedMonitorMode() {
  g_nMonitorMode = Checked(IDC_MONITOR_MODE);
  if (m_pHost != nullptr) m_pHost->ApplyMonitorMode(g_nMonitorMode != 0);
}

void CSetSwitchStreamDlg::OnBnClickedFmtBmp() { g_nCapturePicFmt = 2; }
void CSetSwitchStreamDlg::OnBnClickedFmtJpg() { g_nCapturePicFmt = 1; }
void CSetSwitchStreamDlg::OnBnClickedFmtYuv() { g_nCapturePicFmt = 0; }

void CSetSwitchStreamDlg::OnCbnSelchangeDefDisplayMode() {
  auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_DISPLAY_MODE));
  // With no selection the index is -1, which DisplayModePanes maps to 4 panes.
  g_nDefDisplayMode = DisplayModePanes(list != nullptr ? list->currentIndex() : -1);
}
