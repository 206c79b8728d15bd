/*
 * Holds the navigation bar's tab table and works out the strip's geometry without touching any
 * window. NavTabs is the one ordered table: FindNavTab searches it by control id, HasTabRight
 * checks a tab against a rights array, and TabStripLayout walks it to place separators and tabs
 * alternately from left to right. The layout depends only on the chosen tab's number, so it can be
 * rebuilt on every choice or resize.
 */
#include "shell/navigation/nav_tabs.h"

#include "core/stores/user_info.h"
#include "shell/main_window/module_rights.h"
#include "ui/skin/skin_colors.h"

namespace {

constexpr int kTabWidth = 136;
constexpr int kSeparatorWidth = 29;
constexpr int kLowHeight = 31;
constexpr int kHighHeight = 34;
constexpr COLORREF kChosenCaption = skin::kMarkedCaption;

// Separators from left to right; separator i lies left of tab i.
constexpr int kSeparatorIds[7] = {1281, 1280, 1282, 1283, 1284, 1285, 1286};

}  // namespace

const std::vector<NavTab>& NavTabs() {
  static const std::vector<NavTab> tabs = {
      {1012, 1, kModuleLive, kRightSurPTZ, 280, 284, nullptr},
      {1013, 2, kModuleRecord, kRightRecord, 281, 285, "CPageDlg: init record button menu, nMonitor=%d"},
      {1014, 3, kModuleAlarm, kRightAlarm, 282, 286, "CPageDlg: init alarm button menu, nMonitor=%d"},
      {1015, 4, kModuleCfg, kRightUserManager, 283, 287, "CPageDlg: init config button menu, nMonitor=%d"},
      {1016, 5, kModuleWall, kRightWallMap, 289, 290, "CPageDlg: init tvwall button menu, nMonitor=%d"},
      {1017, 6, kModuleMap, kRightWallMap, 292, 293, "CPageDlg: init map button menu, nMonitor=%d"},
  };
  return tabs;
}

const NavTab* FindNavTab(int id) {
  for (const NavTab& tab : NavTabs())
    if (tab.id == id) return &tab;
  return nullptr;
}

bool HasTabRight(const NavTab& tab, const int* rights) {
  // An index outside 0 to kRightCount-1 counts as no right, so the array is never read past its
  // end.
  return tab.right >= 0 && tab.right < kRightCount && rights[tab.right] != 0;
}

std::vector<StripPiece> TabStripLayout(int chosenTab) {
  const int tabCount = static_cast<int>(NavTabs().size());
  std::vector<StripPiece> pieces;
  int x = 15;
  // Runs tabCount+1 times; the last pass only places the closing separator and then breaks, so
  // seven separator ids cover six tabs. With chosenTab 1 the x values run 15, 44, 180, 209.
  for (int i = 0; i <= tabCount; ++i) {
    // Separator i: left of tab i+1 and right of tab i.
    const bool rightOfChosen = i == chosenTab;
    const bool leftOfChosen = i + 1 == chosenTab;
    std::string picture = "tab5.png";
    if (leftOfChosen) picture = "tab7.png";
    else if (rightOfChosen) picture = "tab3.png";
    else if (i == 0) picture = "tab8.png";
    else if (i == tabCount) picture = "tab6.png";
    // The end separators beside a chosen end tab override the tab7 or tab3 picked above: chosenTab
    // 1 gives tab1.png at the left end, and chosenTab 6 gives tab9.png at the right end.
    if (i == 0 && chosenTab == 1) picture = "tab1.png";
    if (i == tabCount && chosenTab == tabCount) picture = "tab9.png";
    const NavTab* right = i < tabCount ? &NavTabs()[static_cast<size_t>(i)] : nullptr;
    // A separator carries the icon of the tab to its right, using the _on variant while that tab
    // is chosen; the closing separator has no icon.
    const std::string icon = right ? "nav_" + std::to_string(right->id) + (leftOfChosen ? "_on" : "") : "";
    pieces.push_back({kSeparatorIds[i], x, kSeparatorWidth, leftOfChosen || rightOfChosen ? kHighHeight : kLowHeight,
                      picture, false, 0, icon, right ? right->id : 0});
    x += kSeparatorWidth;
    if (right == nullptr) break;
    const bool chosen = right->number == chosenTab;
    pieces.push_back({right->id, x, kTabWidth, chosen ? kHighHeight : kLowHeight, chosen ? "tab2.png" : "tab4.png",
                      true, chosen ? kChosenCaption : skin::kLabelOnDark, "", 0});
    x += kTabWidth;
  }
  return pieces;
}
