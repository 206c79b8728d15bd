// CDlgRemoteConfig: the remote configuration page of the configuration
// manager. It has no controls of its own: for the device chosen in the device
// tree it embeds another's configuration window. The maker's NVRs (type 4 with
// the NVR flag) get Harlen's main configuration window, connected to the NVR
// at port 40001; video servers (type 0) and NVRs without the flag are
// configured from their own web pages, which the page only says; every other
// device gets a VemoRemoteConfig instance (its own web interface). At most one
// of the two is open at a time.
#pragma once

#include "core/devices/dev_info.h"
#include "settings/config_panel.h"

class CResMsgDlg;

class CDlgRemoteConfig : public CConfigPanel {
 public:
  enum { IDD = 340 };
  static constexpr COLORREF kBackground = 0xE3E5E6;
  static constexpr unsigned short kNvrConfigPort = 40001;

  explicit CDlgRemoteConfig(QWidget* parent = nullptr);
  ~CDlgRemoteConfig() override;  // closes what is embedded first

  // Asks Harlen for its English texts when the interface language is not Chinese.
  BOOL OnInitDialog() override;

  // Shows the configuration of a clicked device (null: nothing). An offline
  // device gets a message and leaves the page empty.
  void ShowRemoteConfig(const DevInfo* dev);
  // Hides what was shown: Harlen's window is closed; a VemoRemoteConfig
  // instance is ended with `bRelease`, else only hidden (kept for later).
  void HideRemoteConfig(BOOL bRelease);

  // The language tag handed to VemoRemoteConfig for an interface language.
  static const char* LanguageTag(int language);

  int RemoteConfigHandle() const { return m_hRemoteConfig; }  // -1: none
  int IsNvrConfigShown() const { return m_bNvrShown; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CloseEmbedded();
  void ShowMsg(UINT stringId);
  RECT ScreenRect() const;

  int m_hRemoteConfig = -1;       // VemoRemoteConfig instance
  int m_bNvrShown = 0;            // Harlen's window is shown here
  bool m_bInstanceShown = false;  // the instance is shown (not only kept)
  CResMsgDlg* m_pMsgDlg = nullptr;
};
