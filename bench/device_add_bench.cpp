// Adding a device on the device page with 1000 devices in the list, timed from
// the click on "Add" to the saved "DevInfo.xml" and the rebuilt device trees:
// the page's handler does it all on the window thread before it returns.
//
//   device_add_bench [rounds=20] [trees=5]
//
// The list holds 1000 cameras in ten groups, saved in the program folder's
// "DevInfo.xml"; the page adds the 1001st camera (registered with a real
// device-messaging control, its two stream objects made); the stand-in main
// window rebuilds `trees` device trees, as the main window rebuilds its five
// device list panels. After each round the camera is taken away again, so
// every round adds the 1001st. Printed: the add (min, median, max) beside what
// it cannot do without: saving the file alone and rebuilding the trees alone
// (their sum is the reference).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "device_page_bench_host.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/device_tree/dev_tree.h"
#include "streva/streva_ctrl.h"

namespace {

constexpr int kDevices = 1000;
constexpr int kGroups = 10;

void FillList() {
  g_lstDevGroupInfo.clear();
  for (int g = 0; g < kGroups; ++g) {
    DevGroupInfo& group = g_lstDevGroupInfo.emplace_back();
    std::snprintf(group.GroupName, sizeof group.GroupName, g == 0 ? "Default" : "Group %d", g);
    group.nType = g == 0 ? 1 : 0;
  }
  g_lstDevInfo.clear();
  for (int i = 0; i < kDevices; ++i) {
    DevInfo& dev = g_lstDevInfo.emplace_back();
    std::snprintf(dev.DevId, sizeof dev.DevId, "Camera %d", i);
    std::snprintf(dev.DevName, sizeof dev.DevName, "Camera %d", i);
    std::snprintf(dev.GroupName, sizeof dev.GroupName, i % kGroups == 0 ? "Default" : "Group %d", i % kGroups);
    std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "10.%d.%d.%d", i / 65536, (i / 256) % 256, i % 256);
    CopyFixedText(dev.LoginName, "admin");
    CopyFixedText(dev.LoginPsw, "secret");
    dev.DevType = 1;
    dev.VideoPort = 554;
    dev.PtzPort = 80;
    dev.RtpOverRtsp = 1;
  }
}

template <class Fn>
double Millis(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Spread {
  double min, median, max;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void Print(const char* what, const Spread& s) {
  std::printf("%-34s min %7.2f ms   median %7.2f ms   max %7.2f ms\n", what, s.min, s.median, s.max);
}

void Type(CSettingDevInfoDlg& page, int id, const std::string& text) {
  qobject_cast<QLineEdit*>(page.GetDlgItem(id))->setText(QString::fromStdString(text));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int trees = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;

  TempFolder folder;
  paths::SetProgramFolder(folder.Path());
  std::filesystem::create_directories(folder.File("Config"));
  stringtable::SetFolder(VEMO_SOURCE_DIR "/resources/lang/");
  dlgtemplate::SetFolder(VEMO_SOURCE_DIR "/resources/dialogs/");
  if (!LoadLanguageLibrary("LangEn.dll")) {
    std::fprintf(stderr, "the string table cannot be loaded\n");
    return 1;
  }
  LoadDevInfo();  // the default file
  FillList();
  SaveDevInfo();

  CGimbroCtrl gimbro;
  CGimbroEvents sink;
  CStrevaCtrl streva;
  BenchHost host(trees, DevControls{&gimbro, &sink, &streva});
  host.RefreshDevList();
  QWidget parent;
  CSettingDevInfoDlg page;
  page.SetHost(&host);
  page.Create(CSettingDevInfoDlg::IDD, &parent);
  page.setGeometry(0, 0, 800, 600);
  auto* add = qobject_cast<QAbstractButton*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_BTN_DEV_ADD));

  std::vector<double> adds, saves, refreshes;
  for (int r = 0; r < rounds; ++r) {
    Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "New camera " + std::to_string(r));
    Type(page, CSettingDevInfoDlg::IDC_ADDRESS, "10.200.0." + std::to_string(r % 250 + 1));
    Type(page, CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin");
    Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "secret");
    const size_t before = g_lstDevInfo.size();
    adds.push_back(Millis([&] { add->click(); }));
    if (g_lstDevInfo.size() != before + 1) {
      std::fprintf(stderr, "round %d: the camera was not added\n", r);
      return 1;
    }
    saves.push_back(Millis(SaveDevInfo));
    refreshes.push_back(Millis([&] { host.RefreshDevList(); }));
    // Back to 1000 devices for the next round.
    DevInfo added = g_lstDevInfo.back();
    g_lstDevInfo.pop_back();
    gimbro.RemoveDevice(added.GimbroId);
    added = DevInfo{};  // its stream objects go with the last copy
    SaveDevInfo();
    QCoreApplication::processEvents();
  }
  std::error_code size;
  std::printf("device_add_bench: %d devices in %d groups (DevInfo.xml %ju bytes), %d trees, %d rounds\n", kDevices,
              kGroups, static_cast<uintmax_t>(std::filesystem::file_size(folder.File("Config/DevInfo.xml"), size)),
              trees, rounds);
  const Spread ours = SpreadOf(adds);
  const Spread save = SpreadOf(saves);
  const Spread refresh = SpreadOf(refreshes);
  Print("add the 1001st (click to saved+tree)", ours);
  Print("  save DevInfo.xml alone", save);
  Print("  rebuild the trees alone", refresh);
  const double reference = save.median + refresh.median;
  std::printf("reference (save + trees, medians)  %7.2f ms; ratio ours/reference %.2f; goal < 100 ms: %s\n", reference,
              ours.median / reference, ours.median < 100.0 ? "met" : "NOT met");
  return 0;
}
