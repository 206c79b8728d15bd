// CSearchAlarmDlg: the alarm info page of the main window. The user picks a
// device in a device list panel (the main window's, or on an extension monitor
// the page's own, made and handed over by the main window; their selection
// forwarders call SetLocalDevice / SetRemoteDevice), a
// span of time and kinds of alarms; "Query" lists the alarms of the device's
// day files (alarm_search.h). A local device is searched under its DevName
// (and the DevNames it had before a rename, each within its time) and a
// relay device under "MAC_DevName" within the times the name was its own
// (and where earlier versions and its earlier names logged it, each within
// its time): the names the alarm panel logs them under. A
// relay device is shown as the panel shows it, "name (server)".
#pragma once

#include <QRect>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/alarm_list_columns.h"
#include "alarm_map_wall/alarm/search/alarm_search.h"
#include "core/devices/dev_info.h"
#include "pelk/pelk.h"
#include "platform/dialogs/dialog.h"
#include "ui/pages/page_background.h"
#include "ui/pages/page_place.h"

class CBackgroundWorker;
class CDeviceListDlg;
class CReportRowFeed;
class CResMsgDlg;
class CSortListCtrl;
class QCheckBox;
struct RelayDevice;

class CSearchAlarmDlg : public CDialog {
 public:
  enum { IDD = 148 };
  enum {
    IDC_DEVICE_TEXT = 1233,
    IDC_START = 1221,
    IDC_END = 1222,
    IDC_ALL = 1225,
    IDC_QUERY = 1218,
    IDC_PRE_PAGE = 1219,
    IDC_NEXT_PAGE = 1220,
    IDC_RESULT_LIST = 1060,
  };
  static constexpr int kPanelWidth = 220;
  // The kind boxes and their codes (kAlarmSearchKinds), row by row.
  struct KindBox {
    int id;
    int code;
  };
  static const KindBox kKindBoxes[kAlarmSearchKindCount];

  explicit CSearchAlarmDlg(QWidget* parent = nullptr);
  ~CSearchAlarmDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter and Escape are swallowed
  void OnCancel() override {}

  // The page rectangle of the main window, where the page stays while it is
  // in the main window (also after it came back from an extension monitor).
  void SetPlaceRect(const QRect& place) { m_place.Set(place); }

  // 1 while shown on an extension monitor: only there the page shows its own
  // device list panel (on the main monitor the main window's panel is beside
  // it, and the form moves to the page's left edge).
  void SetActive(int bActive);
  int IsActive() const { return m_bActive; }
  // The device chosen in the panel (null: ignored); the results are emptied.
  void SetLocalDevice(DevInfo* pDevInfo);
  void SetRemoteDevice(RelayDevice* pRelayDevice);
  // The panel at the page's left, made by the main window (the page lays it out).
  void SetDeviceListPanel(CDeviceListDlg* panel, QWidget* panelWidget);

  // The search runs on the page's search thread (a device's history may be
  // long: the screen is never held by it), which also makes the texts of the
  // rows; the list takes them a batch at a time (a list of many rows never
  // holds the screen either), and the count is said when all are in.
  // Querying() until then.
  void OnBnClickedQuery();
  bool Querying() const { return m_nQueryShown != m_nQuery; }
  // The span, kinds and device text of the form, with a relay device's names
  // and their times (SetRelayDeviceNames; a local device's are read by the
  // search itself: SetLocalDeviceNames); false (after the notice) when the
  // span is inverted.
  bool ReadQuery(AlarmQuery& query);

  const std::string& DeviceText() const { return m_strDevice; }
  const std::vector<AlarmResult>& Results() const { return m_results; }
  CSortListCtrl* GetList() const { return m_pResultList; }
  CResMsgDlg* MsgDlg() const { return m_pMsgDlg; }

  int m_nScreenNo = 0;                      // monitor the page is on; 0 in the main window
  CDeviceListDlg* m_pDevListDlg = nullptr;  // its device list panel

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void InitTexts();
  void Layout();
  // The device searched under `searched`, shown as `shown`.
  void SetDeviceText(const std::string& searched, const std::string& shown);
  // The device text is the chosen local device's name (not a relay device's).
  bool LocalDeviceChosen() const;
  void ClearResults();
  // The list takes the rows of the query `asked` (the texts of m_results).
  void FillResults(std::vector<std::vector<CString>> rows, uint64_t asked);
  void OnAllClicked();
  void OnKindClicked(QCheckBox* box);
  QCheckBox* Box(int id) const;

  int m_bActive = 0;
  DevInfo m_DevInfo;
  std::string m_strDevice;
  bool m_bRelayDevice = false;     // the chosen device is a relay device:
  RelayDeviceEntry m_relayDevice;  // this one,
  std::string m_strRelayServer;    // of this server (its name)
  std::vector<AlarmResult> m_results;
  std::unique_ptr<CBackgroundWorker> m_pSearchWorker;
  uint64_t m_nQuery = 0;       // the last query asked
  uint64_t m_nQueryShown = 0;  // the last one whose results are shown (or dropped)
  CSortListCtrl* m_pResultList = nullptr;
  std::unique_ptr<CReportRowFeed> m_pFeed;  // puts the rows into the list
  AlarmColumnNeeds m_columnNeeds;           // of the rows in the list
  CResMsgDlg* m_pMsgDlg = nullptr;
  QWidget* m_pPanelWidget = nullptr;
  CPageBackground m_background;
  CPagePlace m_place;
  std::map<int, QRect> m_places;  // the template's rectangles of the form's controls
  bool m_bInited = false;
};
