#include "harlen/pages/channels/dlg_param_config.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/controls/sched_grid_model.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/channels/channel_tree.h"
#include "harlen/pages/channels/schedule_panel.h"
#include "harlen/pages/common/dlg_copy_to.h"

namespace {

constexpr int kMinFps = 1;
constexpr int kMaxFps = 25;

QStringList Items(std::initializer_list<const char*> texts) {
  QStringList items;
  for (const char* text : texts) items << QString::fromUtf8(text);
  return items;
}

const SchedulePanelIds kScheduleIds{CDlgParamConfig::IDC_GRID,
                                    CDlgParamConfig::IDC_CHECK_RECORD,
                                    CDlgParamConfig::IDC_CHECK_ALLDAY,
                                    CDlgParamConfig::IDC_COMBO_ALLDAY,
                                    {1060, 1061, 1062, 1064, 1063},
                                    CDlgParamConfig::IDC_BTN_COPY_SCHEDULE,
                                    0};  // the record delay beside it is bound to no record

}  // namespace

CDlgParamConfig::CDlgParamConfig(QWidget* parent)
    : CRgbPage(IDD, parent),
      m_pSchedule(std::make_unique<SchedulePanel>(this, kScheduleIds, g_ChannelCfg.recordScheme,
                                                  [this] { return CurrentChannel(); })) {}

CDlgParamConfig::~CDlgParamConfig() = default;

BOOL CDlgParamConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  m_pTree = DlgItem<QTreeWidget>(this, IDC_TREE);
  SetUpChannelTree(m_pTree, this, [this] { ShowChannel(); });
  FillDropList(this, IDC_COMBO_STREAM, LoadStrings(IDS_MAIN_STREAM, IDS_EVENT_STREAM));
  FillDropList(this, IDC_COMBO_STREAM_TYPE, LoadStrings(IDS_VIDEO_STREAM, IDS_VIDEO_STREAM + 1));
  FillDropList(this, IDC_COMBO_RESOLUTION,
               Items({"QCIF", "256*192", "288*192", "320*192", "352*192", "QVGA", "CIF", "480*270", "640*360", "VGA",
                      "D1", "960H", "720P", "960P", "1080P", "1200P", "3MP", "5MP"}));
  FillDropList(this, IDC_COMBO_RATE_TYPE, LoadStrings(IDS_RATE_CONSTANT, IDS_RATE_CONSTANT + 1));
  FillDropList(this, IDC_COMBO_RATE_LIMIT,
               Items({"16Kbps",   "32Kbps",   "48Kbps",   "64Kbps",   "80Kbps",   "96Kbps",
                      "128Kbps",  "160Kbps",  "192Kbps",  "224Kbps",  "256Kbps",  "320Kbps",
                      "384Kbps",  "448Kbps",  "512Kbps",  "640Kbps",  "768Kbps",  "896Kbps",
                      "1024Kbps", "1280Kbps", "1536Kbps", "1792Kbps", "2048Kbps", "Self-Define(16-8000Kbps)"}));
  ReplaceDlgItem(IDC_EDIT_RATE, new QSpinBox());
  FillDropList(this, IDC_COMBO_BAUD,
               Items({"50", "70", "110", "150", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600",
                      "76800", "115.2k"}));
  FillDropList(this, IDC_COMBO_DATABITS, Items({"5", "6", "7", "8"}));
  FillDropList(this, IDC_COMBO_STOPBITS, Items({"1", "2"}));
  FillDropList(this, IDC_COMBO_PARITY, LoadStrings(IDS_PARITY_NONE, IDS_PARITY_NONE + 2));
  FillDropList(this, IDC_COMBO_FLOW, LoadStrings(IDS_FLOW_NONE, IDS_FLOW_NONE + 2));
  FillDropList(this, IDC_COMBO_PROTOCOL, Items({"PELCO_P", "PELCO_D", "MOLYN_P", "SANTA_P"}));
  auto* address = ReplaceDlgItem(IDC_EDIT_ADDRESS, new QSpinBox());
  address->setRange(0, 255);
  address->setValue(1);
  FillDropList(this, IDC_COMBO_DELAY, LoadStrings(IDS_DELAY_5S, IDS_DELAY_10M));

  // The serial PTZ block, the stream type, the self-defined rate and the
  // record delay: no record holds them. The bit-rate limit is shown as read:
  // how its items map onto the stored value is not known.
  ShowUnbound(this, {IDC_COMBO_BAUD, IDC_COMBO_DATABITS, IDC_COMBO_STOPBITS, IDC_COMBO_PARITY, IDC_COMBO_FLOW,
                     IDC_COMBO_PROTOCOL, IDC_EDIT_ADDRESS, IDC_COMBO_STREAM_TYPE, IDC_EDIT_RATE, IDC_COMBO_DELAY});
  EnableDlgItems(this, {IDC_COMBO_RATE_LIMIT}, false);
  // The PTZ block's copy-to follows its block: there is nothing in it to copy.
  EnableDlgItems(this, {IDC_BTN_COPY_STREAM}, false);
  m_pSlider = DlgItem<QSlider>(this, IDC_SLIDER_FPS);
  if (m_pSlider != nullptr) {
    m_pSlider->setRange(kMinFps, kMaxFps);
    m_pSlider->setValue(kMaxFps);
    QObject::connect(m_pSlider, &QSlider::valueChanged, this, [this] { OnFrameRate(); });
  }
  ShowFps(kMaxFps);
  if (auto* stream = DlgItem<QComboBox>(this, IDC_COMBO_STREAM)) {
    QObject::connect(stream, &QComboBox::currentIndexChanged, this, [this] { ShowStream(); });
  }
  if (auto* resolution = DlgItem<QComboBox>(this, IDC_COMBO_RESOLUTION)) {
    QObject::connect(resolution, &QComboBox::currentIndexChanged, this, [this] { OnResolution(); });
  }
  if (auto* rateType = DlgItem<QComboBox>(this, IDC_COMBO_RATE_TYPE)) {
    QObject::connect(rateType, &QComboBox::currentIndexChanged, this, [this] { OnRateType(); });
  }
  OnClicked(IDC_CHECK_VIDEO, [this] { OnVideoClicked(); });
  m_pSchedule->SetUp(LoadStrings(IDS_RECORD_TIMED, IDS_RECORD_TIMED + 4));
  OnClicked(IDC_BTN_COPY_STREAM, [this] {
    int32_t flags[CDlgCopyTo::kBoxes] = {};
    CDlgCopyTo dlg(this);
    dlg.SetResult(flags);
    dlg.DoModal();  // nothing of the streams is copied
  });
  EnableStream();
  BindNotRead();
  return TRUE;
}

// A channel's streams are switched on here even where the NVR sent no row:
// not while the channel section is not read. Each field of the stream shown,
// and of the channel's record schedule, is shown as not read when it was not.
void CDlgParamConfig::BindNotRead() {
  m_notRead.BindSection(NVR_SECTION_CHANNELCFG, {IDC_CHECK_VIDEO});
  const auto stream = [this](std::initializer_list<int> ids, uint8_t ChannelStream::*field) {
    m_notRead.BindWhen(NVR_SECTION_CHANNELCFG, ids, [this, field] {
      const ChannelStream* shown = CurrentStream();
      return shown != nullptr && IsUnread(g_ChannelCfg, shown->*field);
    });
  };
  stream({IDC_COMBO_RESOLUTION}, &ChannelStream::resolution);
  stream({IDC_COMBO_RATE_TYPE}, &ChannelStream::coderatetype);
  stream({IDC_SLIDER_FPS, IDC_STATIC_FPS}, &ChannelStream::framerate);
  m_notRead.BindWhen(NVR_SECTION_CHANNELCFG, {IDC_COMBO_RATE_LIMIT}, [this] {
    const ChannelStream* shown = CurrentStream();
    return shown != nullptr && IsUnread(g_ChannelCfg, shown->coderatemax);
  });
  m_pSchedule->BindNotRead(m_notRead, NVR_SECTION_CHANNELCFG);
}

LRESULT CDlgParamConfig::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SCHEDULE_CHANGED) {
    m_pSchedule->ReadBack();
    return 0;
  }
  return CRgbPage::OnMessage(msg, wParam, lParam);
}

void CDlgParamConfig::FillFromConfig() {
  // Every channel of the NVR, whether its video row is there or not.
  FillChannelTree(m_pTree, [](int channel) { return channel < g_nNvrChannels; });
}

int CDlgParamConfig::CurrentChannel() const { return SelectedChannel(m_pTree); }

ChannelStream* CDlgParamConfig::ShownStream() const {
  const int channel = CurrentChannel();
  const int stream = GetCurSel(this, IDC_COMBO_STREAM);
  if (channel < 0) return nullptr;
  if (stream == kMainStream) return &g_ChannelCfg.video[channel].mainstream;
  if (stream == kSubStream) return &g_ChannelCfg.video[channel].auxstream;
  return nullptr;
}

ChannelStream* CDlgParamConfig::CurrentStream() const {
  const int channel = CurrentChannel();
  return channel >= 0 && g_ChannelCfg.video[channel].loaded ? ShownStream() : nullptr;
}

void CDlgParamConfig::ShowChannel() {
  const int channel = CurrentChannel();
  if (channel < 0) return;
  m_pSchedule->Show();
  CheckDlgButton(this, IDC_CHECK_VIDEO, g_ChannelCfg.video[channel].loaded != 0);
  EnableStream();
  ShowStream();
}

// Streams switched off have no row to write their settings into.
void CDlgParamConfig::EnableStream() {
  const int channel = CurrentChannel();
  EnableDlgItems(this, {IDC_CHECK_VIDEO}, channel >= 0);
  EnableDlgItems(this, {IDC_COMBO_STREAM, IDC_COMBO_RESOLUTION, IDC_COMBO_RATE_TYPE, IDC_SLIDER_FPS},
                 channel >= 0 && g_ChannelCfg.video[channel].loaded);
}

void CDlgParamConfig::OnVideoClicked() {
  const int channel = CurrentChannel();
  if (channel < 0) return;
  ChannelVideo& video = g_ChannelCfg.video[channel];
  const bool on = IsDlgButtonChecked(this, IDC_CHECK_VIDEO);
  // A channel that never had a video row starts from the defaults.
  if (on && !video.loaded && video.id == 0) DefaultVideoRow(video, static_cast<unsigned>(channel + 1));
  video.loaded = on ? 1 : 0;
  EnableStream();
  ShowStream();
}

// The stream chosen, as the NVR sent it: a channel without a video row (or
// one switched off) shows nothing; a field not read is shown so.
void CDlgParamConfig::ShowStream() {
  const int choice = GetCurSel(this, IDC_COMBO_STREAM);
  if (choice != kMainStream && choice != kSubStream) return;  // event recording: nothing more is shown
  const ChannelStream* stream = CurrentStream();
  m_bShowing = true;  // showing stores nothing
  if (stream == nullptr) {
    for (int id : {IDC_COMBO_RATE_TYPE, IDC_COMBO_RATE_LIMIT, IDC_COMBO_RESOLUTION, IDC_SLIDER_FPS, IDC_STATIC_FPS}) {
      NotReadControls::ShowNothing(GetDlgItem(id));
    }
  } else {
    const ChannelStream shown = *stream;
    SetCurSel(this, IDC_COMBO_RATE_TYPE, shown.coderatetype);
    SetCurSel(this, IDC_COMBO_RATE_LIMIT, shown.coderatemax);
    if (m_pSlider != nullptr) {
      // A rate above the slider's usual highest widens it: never shown as less.
      m_pSlider->setMaximum(std::max<int>(kMaxFps, shown.framerate));
      m_pSlider->setValue(shown.framerate);
    }
    ShowFps(shown.framerate);
    // The list's items are the resolutions 1 to 18; 0 (none) shows none.
    SetCurSel(this, IDC_COMBO_RESOLUTION, shown.resolution - 1);
  }
  m_bShowing = false;
  m_notRead.BlankUnreadAgain(this);
}

void CDlgParamConfig::ShowFps(int fps) {
  if (auto* text = DlgItem<QLabel>(this, IDC_STATIC_FPS)) text->setText(QStringLiteral("%1 FPS").arg(fps));
}

void CDlgParamConfig::OnResolution() {
  ChannelStream* stream = CurrentStream();
  const int index = GetCurSel(this, IDC_COMBO_RESOLUTION);
  if (m_bShowing || stream == nullptr || index < 0) return;
  StoreRead(g_ChannelCfg, stream->resolution, index + 1);
}

void CDlgParamConfig::OnRateType() {
  ChannelStream* stream = CurrentStream();
  const int index = GetCurSel(this, IDC_COMBO_RATE_TYPE);
  if (m_bShowing || stream == nullptr || index < 0) return;
  StoreRead(g_ChannelCfg, stream->coderatetype, index);
}

void CDlgParamConfig::OnFrameRate() {
  if (m_pSlider == nullptr) return;
  // Only the user's moves are stored (a rate not read is kept as the NVR has it).
  ChannelStream* stream = CurrentStream();
  if (m_bShowing || stream == nullptr) return;
  ShowFps(m_pSlider->value());
  StoreRead(g_ChannelCfg, stream->framerate, m_pSlider->value());
}
