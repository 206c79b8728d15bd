// CDlgManualRecordConfig: the window "手动录像": for each of the sixteen
// channels, whether recording is off, manual, by the record schedule or by
// alarm linkage. It has an NVR link of its own, made every time the window is
// shown: it asks for the record-driven section, shows it, and sends the
// edited list back on OK.
//
// Off is sent as mode 0 (the section's "no recording"), so that the choice
// reaches the NVR; a reply clears every box before showing the list. A
// channel the NVR's list does not hold (or every channel, until the list was
// read) is shown with its boxes disabled: the list is written back as the NVR
// sent it (row_order.h), and a choice there would go nowhere. Replies come on
// the link's thread and are handed to the window's thread, as the main window
// does; a link that was dropped delivers nothing more.
//
// OK sends the list as the NVR sent it while it is as read (no choice made,
// or every choice undone), since the list cannot hold every row an NVR may
// send (a channel outside 1 to 16); a list changed goes as the writer gives it
// (loaded_sections.h).
//
// OK waits for the NVR's answer (window_link.h): the window closes only once
// the NVR took the list, and the main configuration window of the same NVR
// then holds it too, so that its next OK sends it back as the NVR has it; a
// refusal is said, and the window stays with the edit; no answer in time is
// said as such, and since the NVR may have taken the list, it is read again:
// an OK before it came says that nothing was saved, and the window stays.
// A channel whose mode was not read shows none of its boxes, and keeps it.
#pragma once

#include <string>

#include "harlen/link/controls/rgb_dialog.h"
#include "harlen/link/main/window_link.h"
#include "harlen/link/sections/channel_cfg.h"
#include "harlen/link/sections/loaded_sections.h"

struct NvrReply;

class CDlgManualRecordConfig : public CRgbDialog {
 public:
  enum { IDD = 120 };
  // The rows of the grid, in the order of their boxes' ids.
  enum Row { kOff = 0, kManual = 1, kSchedule = 2, kAlarm = 3 };
  static constexpr int kRows = 4;
  static constexpr int kChannels = 16;
  // The "全" box of each row.
  static const int kAllIds[kRows];

  explicit CDlgManualRecordConfig(QWidget* parent = nullptr);
  ~CDlgManualRecordConfig() override;

  // The box of `row` for channel `channel` (0 to 15).
  static int BoxId(int row, int channel);

  // Connects to the NVR of the library's settings and asks for the section,
  // every time the window is shown.
  void ConnectNvr();

  BOOL OnInitDialog() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

  const RecordDrivenList& List() const { return m_list; }
  // The list came from the NVR over the current link.
  bool IsListRead() const;
  CNVRMCInf* GetLink() const { return m_link.Get(); }

 private:
  void HandleReply(const NvrReply& reply);
  void ShowList();
  bool Holds(int channel) const { return IsListRead() && m_list.entries[channel].used != 0; }
  void OnChannel(int row, int channel);
  void OnAll(int row);
  void OnSaved(NvrAnswer answer);
  void Close();

  WindowLink m_link{this};
  RecordDrivenList m_list = {};
  NvrLoadedSections m_read;   // the section as read over the current link, if it was
  bool m_bRereading = false;  // read again after an OK the NVR did not answer
  std::string m_strHost;      // the NVR the list is of
  uint16_t m_nPort = 0;
};
