// The viewing side of a relay pair whose server has four cameras at its own
// address 127.0.0.1, as cameras behind one router have: this test's main
// window logs in to a second Vemo program (the server "Vemo A") and shows its
// cameras in panes. Each camera can have a stream of its own RTSP test server,
// of a colour a pane's picture is told by.
#pragma once

#include <QColor>
#include <QImage>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "fake_device_process.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/streams/relay_video_player.h"
#include "platform/files/file_api.h"
#include "relay/login/vss_info.h"
#include "relay/pair/vemo_peer.h"
#include "relay_viewer_window_fixture.h"
#include "rtsp_test_server.h"
#include "shell/device_tree/dev_tree.h"
#include "shell/device_tree/device_list_dlg.h"

// The server's cameras: "Gate" is the peer's first one, the others follow it.
inline const char* const kCameras[] = {"Gate", "Yard", "Door", "Hall"};

class RelayCamerasPairTest : public RelayViewerWindowTest {
 protected:
  // The server with its four cameras (fake devices), each with the stream of
  // its own RTSP test server when `patterns` names them; the three after
  // "Gate" are named `others` (kCameras' when not given). Members end in
  // reverse: the server first, then its cameras.
  struct Server {
    std::vector<std::unique_ptr<RtspTestServer>> rtsp;
    std::vector<std::unique_ptr<FakeDeviceProcess>> cameras;
    VemoPeer peer;
  };
  void StartServer(Server& server, const std::vector<const char*>& patterns,
                   const std::vector<const char*>& others = {kCameras[1], kCameras[2], kCameras[3]}) {
    const std::string script = std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py";
    std::vector<int> rtspPorts(4, 1);
    for (size_t i = 0; i < patterns.size(); ++i) {
      server.rtsp.push_back(std::make_unique<RtspTestServer>());
      ASSERT_TRUE(server.rtsp.back()->Start(script, 0, true, {"--pattern", patterns[i]}));
      rtspPorts[i] = server.rtsp.back()->Port();
    }
    for (int i = 0; i < 4; ++i) {
      server.cameras.push_back(
          std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"}));
      ASSERT_TRUE(server.cameras.back()->Ready());
    }
    VemoPeerOptions options;
    options.rtspPort = rtspPorts[0];
    for (int i = 1; i < 4; ++i) options.cameras.push_back({others[i - 1], server.cameras[i]->Port(), rtspPorts[i]});
    ASSERT_TRUE(server.peer.Start(server.cameras[0]->Port(), options)) << server.peer.Output();
    const std::string vss =
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n<Vemo2Node DevName=\"Vemo A\" "
        "IPAddr=\"127.0.0.1\" LoginName=\"admin\" Password=\"" +
        std::string(VemoPeer::kDigest) + "\" nPort=\"" + std::to_string(server.peer.Port()) + "\" />\n</VssList>\n";
    fileapi::WriteWhole(folder_.File("Config/VssInfo.xml"), vss.data(), vss.size());
  }

  static RelayDevice* Device(const std::string& name) {
    for (Vemo2Node& server : g_lstVssInfo) {
      for (RelayDevice& device : server.lstRelayDevice) {
        if (device.DevName == name) return &device;
      }
    }
    return nullptr;
  }
  static bool AllOnline() {
    for (const char* name : kCameras) {
      if (Device(name) == nullptr || Device(name)->nState != 1) return false;
    }
    return true;
  }
  QTreeWidgetItem* Item(const std::string& name) {
    for (QTreeWidgetItemIterator it(dlg_->m_pDeviceListDlg->GetTree()); *it; ++it) {
      if ((*it)->text(0).toStdString() == name && CDevTree::ItemKind(*it) == DevTreeData::kRelayDevice) return *it;
    }
    return nullptr;
  }
  int Image(const std::string& name) {
    QTreeWidgetItem* item = Item(name);
    return item != nullptr ? CDevTree::ItemImage(item) : -1;
  }
  // The name of the relay device that pane of the grid (the main grid when
  // none is given) shows ("" none).
  std::string Shown(int pane, CVideoManagerDlg* grid = nullptr) {
    CVideoWnd* wnd = (grid != nullptr ? grid : dlg_->m_pVideoManagerDlg)->Pane(pane);
    return wnd != nullptr && wnd->IsRelaying() ? std::string(wnd->RelayDev().DevName) : std::string();
  }
  bool Plays(int pane, CVideoManagerDlg* grid = nullptr) {
    CVideoWnd* wnd = (grid != nullptr ? grid : dlg_->m_pVideoManagerDlg)->Pane(pane);
    return wnd != nullptr && wnd->IsRelaying() && wnd->RelayPlayer() != nullptr && wnd->RelayPlayer()->FramesFed() > 10;
  }
  // The colour of the middle of the pane's picture, by a snapshot of its player.
  QColor Colour(int pane, CVideoManagerDlg* grid = nullptr) {
    CVideoWnd* wnd = (grid != nullptr ? grid : dlg_->m_pVideoManagerDlg)->Pane(pane);
    const std::string file = folder_.File("pane" + std::to_string(pane) + ".jpg");
    std::filesystem::remove(file);
    if (wnd == nullptr || wnd->RelayPlayer() == nullptr || wnd->RelayPlayer()->SnapShot(file) != 0) return QColor();
    const QImage picture(QString::fromStdString(file));
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
  }
  // The word across a pane ("" none).
  std::string Notice(int pane, CVideoManagerDlg* grid = nullptr) {
    CVideoWnd* wnd = (grid != nullptr ? grid : dlg_->m_pVideoManagerDlg)->Pane(pane);
    return wnd != nullptr ? wnd->Notice().toStdString() : std::string();
  }
  // The camera's item double-clicked while `pane` is the selected one.
  void PlayIn(const std::string& name, int pane) {
    CDeviceListDlg* panel = dlg_->m_pDeviceListDlg;
    dlg_->m_pVideoManagerDlg->SetSelectWnd(pane);
    ASSERT_NE(Item(name), nullptr) << name;
    panel->GetTree()->scrollToItem(Item(name));
    panel->OnDblclkDevTree(panel->GetTree()->visualItemRect(Item(name)).center());
    ASSERT_TRUE(WaitFor([&] { return Plays(pane); }, 30000)) << name << " plays in pane " << pane;
  }
};

// The test patterns' colours: a picture is the camera's when its middle has it.
inline bool Looks(const QColor& c, const char* pattern) {
  if (!c.isValid()) return false;
  const std::string p = pattern;
  if (p == "red") return c.red() > 150 && c.green() < 100 && c.blue() < 100;
  if (p == "green") return c.green() > 150 && c.red() < 100 && c.blue() < 100;
  if (p == "blue") return c.blue() > 150 && c.red() < 100 && c.green() < 100;
  return c.red() > 180 && c.green() > 180 && c.blue() > 180;  // white
}
