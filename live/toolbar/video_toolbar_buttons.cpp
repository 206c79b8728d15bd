/*
 * Keeps the video toolbar's rules free of widgets: a fixed starting x for each control id, tool
 * tip string ids, what each button asks for (grid layout, playback window count, mouse mode) and
 * the picture and tool tip of each button state. CToolbarButtonSet copies the starting positions
 * into its own place map, and ShowLiveButtons and ShowPlaybackButtons then switch visibility and
 * move a few controls. The dialog reads IsVisible, X and Width to place its widgets. AllControls
 * and VisibleControls both follow std::map key order, which is ascending id.
 */
#include "live/toolbar/video_toolbar_buttons.h"

#include <cstdio>
#include <cstring>

#include "core/stores/rec_scheme.h"

namespace vtb {

namespace {

// Indexed by id minus IDC_LAYOUT_FIRST, so the twelve entries match ids 1023..1034; for example,
// id 1027 gives kLayouts[4], which is 8.
constexpr int kLayouts[] = {1, 4, 6, 9, 8, 16, 25, 36, 10, 13, 49, 64};  // buttons 1023..1034

// Starting x of every control. Stated by the program: the mouse-mode buttons at
// 50, 77, 104, 131, patrol at 431, fill screen at 497, the second separator at
// 663. The rest is ours: the layout buttons fill the gap between the mouse-mode
// buttons and patrol, the pane buttons follow; the playback buttons sit where
// the live ones are hidden, so both sets never overlap.
const std::map<int, int>& StartX() {
  static const std::map<int, int> x = [] {
    std::map<int, int> m = {
        {IDC_POINTER, 50},       {IDC_MOVING, 77},         {IDC_ZOOM_IN, 104},     {IDC_ZOOM_OUT, 131},
        {IDC_SEPARATOR_1, 155},  {IDC_PLAYBACK_1, 164},    {IDC_PLAYBACK_2, 187},  {IDC_PLAYBACK_4, 210},
        {IDC_DRAW_TVWALL, 227},  {IDC_HIDE_SHOW, 266},     {IDC_PATROL, 431},      {IDC_FULL_SCREEN, 458},
        {IDC_FILL_SCREEN, 497},  {IDC_STREAM, 524},        {IDC_STOP, 551},        {IDC_CAPTURE, 578},
        {IDC_TALK, 605},         {IDC_SOUND, 632},         {IDC_SEPARATOR_2, 663}, {IDC_STOP_ALL, 677},
        {IDC_ALARM_ACTION, 704}, {IDC_MANUAL_RECORD, 731}, {IDC_LOCK, 758},        {IDC_RECORD_ALL, 785},
        {IDC_BROADCAST, 812},    {IDC_FLIP, 839},
    };
    // Layout buttons step by 22 px from 163: 1023 sits at 163 and 1034 at 163 + 11 * 22 = 405, so
    // the last one ends at 427, just before patrol at 431.
    for (int id = IDC_LAYOUT_FIRST; id <= IDC_LAYOUT_LAST; ++id) m[id] = 163 + (id - IDC_LAYOUT_FIRST) * 22;
    return m;
  }();
  return x;
}

// Tool tips by button; 0: none.
UINT ToolTipOf(int id) {
  static const std::map<int, UINT> tips = {
      {IDC_FULL_SCREEN, 300}, {IDC_STREAM, 301},     {IDC_STOP, 302},        {IDC_CAPTURE, 303},
      {IDC_TALK, 304},        {IDC_SOUND, 305},      {IDC_STOP_ALL, 306},    {IDC_ALARM_ACTION, 307},
      {IDC_FILL_SCREEN, 308}, {IDC_PATROL, 309},     {IDC_DRAW_TVWALL, 310}, {IDC_MANUAL_RECORD, 311},
      {IDC_LOCK, 313},        {IDC_POINTER, 314},    {IDC_MOVING, 315},      {IDC_ZOOM_IN, 316},
      {IDC_ZOOM_OUT, 317},    {IDC_RECORD_ALL, 318}, {IDC_BROADCAST, 1083},  {IDC_HIDE_SHOW, 1423},
  };
  auto it = tips.find(id);
  // An id without an entry gives 0, and SetFace in the dialog then leaves that button's tool tip
  // unset.
  return it == tips.end() ? 0 : it->second;
}

}  // namespace

const std::vector<int>& AllControls() {
  static const std::vector<int> ids = [] {
    std::vector<int> v;
    // std::map iterates by ascending key, so the list runs from 1017 to 1385, with the generated
    // layout ids included.
    for (const auto& [id, x] : StartX()) v.push_back(id);
    return v;
  }();
  return ids;
}

bool IsSeparator(int id) { return id == IDC_SEPARATOR_1 || id == IDC_SEPARATOR_2; }

int GridLayoutOfButton(int id) {
  // The range check comes first, so the index into kLayouts always stays within 0..11.
  return id >= IDC_LAYOUT_FIRST && id <= IDC_LAYOUT_LAST ? kLayouts[id - IDC_LAYOUT_FIRST] : 0;
}

int PlaybackWindowsOfButton(int id) {
  switch (id) {
    case IDC_PLAYBACK_1: return 1;
    case IDC_PLAYBACK_2: return 2;
    case IDC_PLAYBACK_4: return 4;
    default: return 0;
  }
}

int MouseModeOfButton(int id) {
  // The mode numbers do not follow id order (zoom in is 1, moving is 3). -1 marks a non-mouse
  // button because 0 is a real mode (pointer).
  switch (id) {
    case IDC_POINTER: return 0;
    case IDC_ZOOM_IN: return 1;
    case IDC_ZOOM_OUT: return 2;
    case IDC_MOVING: return 3;
    default: return -1;
  }
}

UINT AlarmActionPicture(bool on) { return on ? kPicAlarmOn : kPicAlarmOff; }
UINT FillScreenPicture(bool on) { return on ? kPicFillOn : kPicFillOff; }
UINT TalkPicture(bool on) { return on ? kPicTalkOn : kPicTalkOff; }
UINT SoundPicture(bool on) { return on ? kPicSoundOn : kPicSoundOff; }
UINT PatrolPicture(bool on) { return on ? kPicPatrolOn : kPicPatrolOff; }
UINT BroadcastPicture(bool running) { return running ? kPicBroadcastOn : kPicBroadcastOff; }

ButtonFace RecordAllFace(bool allRecording) {
  // The picture and the tool tip change together; name stays empty because the picture is never 0
  // here.
  return allRecording ? ButtonFace{kPicRecordAllOn, "", 332} : ButtonFace{kPicRecordAllOff, "", 318};
}

ButtonFace ManualRecordFace(bool recording) {
  return recording ? ButtonFace{kPicRecordOn, "", 333} : ButtonFace{kPicRecordOff, "", 311};
}

// A button outside the switch gets a named picture, e.g. id 1017 gives "video_toolbar_1017".
// Manual record and record all return their whole face, so their tool tip comes from that face and
// not from ToolTipOf.
ButtonFace InitialFace(int id, bool allRecording, bool fillScreen) {
  ButtonFace face;
  face.toolTip = ToolTipOf(id);
  switch (id) {
    case IDC_TALK: face.picture = TalkPicture(false); break;
    case IDC_SOUND: face.picture = SoundPicture(false); break;
    case IDC_PATROL: face.picture = PatrolPicture(false); break;
    case IDC_MANUAL_RECORD: return ManualRecordFace(false);
    case IDC_ALARM_ACTION: face.picture = AlarmActionPicture(false); break;
    case IDC_FILL_SCREEN: face.picture = FillScreenPicture(fillScreen); break;
    case IDC_RECORD_ALL: return RecordAllFace(allRecording);
    case IDC_BROADCAST: face.picture = BroadcastPicture(false); break;
    default: face.name = "video_toolbar_" + std::to_string(id); break;
  }
  return face;
}

CToolbarButtonSet::CToolbarButtonSet() {
  // Every control starts visible at its StartX position before the template-hidden ones are
  // switched off.
  for (const auto& [id, x] : StartX()) m_places[id] = Place{x, true};
  // Hidden by the template until a page asks for them.
  Show({IDC_DRAW_TVWALL, IDC_FLIP, IDC_PLAYBACK_1, IDC_PLAYBACK_2, IDC_PLAYBACK_4, IDC_HIDE_SHOW}, false);
}

void CToolbarButtonSet::Show(std::initializer_list<int> ids, bool show) {
  for (int id : ids) m_places[id].visible = show;
}

void CToolbarButtonSet::ShowRange(int first, int last, bool show) {
  for (int id = first; id <= last; ++id) m_places[id].visible = show;
}

void CToolbarButtonSet::ShowLiveButtons(bool tvWall, bool hide, int curModule) {
  // The TV-wall page hides the layout, pane, mouse-mode and record controls and both separators,
  // then moves patrol to x 200 and shows draw-TV-wall.
  if (tvWall) {
    ShowRange(IDC_LAYOUT_FIRST, IDC_LAYOUT_LAST, false);
    ShowRange(IDC_FULL_SCREEN, IDC_SOUND, false);
    ShowRange(IDC_STOP_ALL, IDC_FILL_SCREEN, false);
    ShowRange(IDC_POINTER, IDC_ZOOM_OUT, false);
    Show({IDC_MANUAL_RECORD, IDC_LOCK, IDC_RECORD_ALL, IDC_BROADCAST, IDC_SEPARATOR_1, IDC_SEPARATOR_2}, false);
    m_places[IDC_PATROL] = Place{200, true};
    Show({IDC_DRAW_TVWALL}, true);
    return;
  }
  Show({IDC_DRAW_TVWALL}, false);
  ShowRange(IDC_POINTER, IDC_ZOOM_OUT, true);
  // Outside the live module, or when hide is set, only the mouse-mode buttons stay.
  // STOP_ALL..PATROL covers 1281..1284, so patrol is included.
  const bool live = curModule == kModuleLive && !hide;
  ShowRange(IDC_LAYOUT_FIRST, IDC_LAYOUT_LAST, live);
  ShowRange(IDC_FULL_SCREEN, IDC_SOUND, live);
  ShowRange(IDC_STOP_ALL, IDC_PATROL, live);
  Show({IDC_MANUAL_RECORD, IDC_LOCK, IDC_RECORD_ALL, IDC_BROADCAST, IDC_SEPARATOR_1, IDC_SEPARATOR_2}, live);
  // Restores patrol's x, which the TV-wall branch moved to 200.
  m_places[IDC_PATROL].x = 431;
}

void CToolbarButtonSet::ShowPlaybackButtons(bool on) {
  if (on) {
    Show({IDC_PLAYBACK_1, IDC_PLAYBACK_2, IDC_PLAYBACK_4, IDC_FULL_SCREEN, IDC_HIDE_SHOW}, true);
    // Fill screen moves to 233 and the second separator to 299, next to the playback buttons. The
    // off branch restores 497 and 663 from StartX but leaves fill screen's visibility as it was.
    m_places[IDC_FILL_SCREEN] = Place{233, true};
    m_places[IDC_SEPARATOR_2].x = 299;
    Show({IDC_SEPARATOR_1, IDC_SEPARATOR_2}, true);
  } else {
    Show({IDC_PLAYBACK_1, IDC_PLAYBACK_2, IDC_PLAYBACK_4, IDC_FULL_SCREEN, IDC_HIDE_SHOW}, false);
    m_places[IDC_FILL_SCREEN].x = 497;
    m_places[IDC_SEPARATOR_2].x = 663;
    Show({IDC_SEPARATOR_1, IDC_SEPARATOR_2}, false);
  }
}

bool CToolbarButtonSet::IsVisible(int id) const {
  auto it = m_places.find(id);
  return it != m_places.end() && it->second.visible;
}

int CToolbarButtonSet::X(int id) const {
  auto it = m_places.find(id);
  // An id that has no place gives x 0, and IsVisible gives false for it.
  return it == m_places.end() ? 0 : it->second.x;
}

std::vector<int> CToolbarButtonSet::VisibleControls() const {
  std::vector<int> ids;
  for (const auto& [id, place] : m_places) {
    if (place.visible) ids.push_back(id);
  }
  return ids;
}

std::string ClockText(const std::tm& local) {
  char text[64];
  // The result is always 19 characters, e.g. "2024-01-02 03:04:05", so 64 bytes leave room for the
  // terminator.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string ClockTextNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's tm instead of a shared static buffer.
  localtime_r(&now, &local);
  return ClockText(local);
}

int AllSchemesOn(const std::list<RecSchemeInfo*>& schemes) {
  // An empty list gives 0. Null entries are skipped, so a list holding only nulls gives 1.
  if (schemes.empty()) return 0;
  for (const RecSchemeInfo* scheme : schemes) {
    if (scheme && scheme->OnOff == 0) return 0;
  }
  return 1;
}

}  // namespace vtb
