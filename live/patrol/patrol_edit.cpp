/*
 * Helpers for editing patrol plans: list the pane plan names and the decoders, turn plan points
 * into table rows and back, label plan names through the string table, and check a new or changed
 * point before it is accepted. A pane tab's rows have two columns (camera key, stay time); a
 * decoder tab's rows have six (mode, stay time, four names).
 */
#include "live/patrol/patrol_edit.h"

#include <cstdio>
#include <cstdlib>

#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/language/string_table.h"

namespace {

enum : int {
  IDS_PATROL_DUPLICATE = 893,
  IDS_PATROL_STAY_EMPTY = 907,
  IDS_PATROL_NAME_EMPTY = 908,
  IDS_PATROL_TEN_POINTS = 911,
  IDS_PATROL_STAY_SHORT = 912,
};

constexpr int kDevTypeDecoder = 2;
constexpr UINT kPaneLabel = 42002;     // "Player-%d"
constexpr UINT kExtPaneLabel = 42003;  // "PlayerEx%d-%d"

// Only pane points (empty DispMode) in any plan count; a camera named in a decoder point never
// matches.
bool PlansHavePaneCamera(const std::vector<PatrolPlan>& plans, const std::string& key) {
  for (const PatrolPlan& plan : plans) {
    for (const PatrolPoint& point : plan.points) {
      if (point.DispMode[0] == '\0' && FixedTextView(point.DevName1) == key) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> PatrolPaneNames(const std::string& prefix) {
  std::vector<std::string> names;
  // Always 64 names, "<prefix>-1" to "<prefix>-64".
  for (int n = 1; n <= 64; ++n) names.push_back(PatrolPlanName(prefix, n));
  return names;
}

std::vector<std::string> PatrolDecoderNames() {
  std::vector<std::string> names;
  CsLock lock(&g_csAppData);
  for (const DevInfo& dev : g_lstDevInfo) {
    if (dev.DevType == kDevTypeDecoder) names.push_back(FixedText(dev.DevName));
  }
  return names;
}

std::string PatrolNameLabel(const std::string& name) {
  int screen = 0, pane = 0;
  char after = 0;
  // The trailing %c makes extra text fail the match: "PlayerEx1-3" converts 2 fields, while
  // "PlayerEx1-3a" converts 3 and falls through to the raw name.
  if (std::sscanf(name.c_str(), "PlayerEx%d-%d%c", &screen, &pane, &after) == 2)
    return FormatStringA(kExtPaneLabel, "PlayerEx%d-%d", {screen, pane});
  if (std::sscanf(name.c_str(), "Player-%d%c", &pane, &after) == 1)
    return FormatStringA(kPaneLabel, "Player-%d", {pane});
  return name;
}

PatrolRow PatrolRowOf(const PatrolPoint& point, int tab) {
  // The column order here is the one PatrolPointOf reads back.
  if (tab == kPatrolTabPlayer) return {FixedText(point.DevName1), FixedText(point.StayTime)};
  return {FixedText(point.DispMode), FixedText(point.StayTime), FixedText(point.DevName1),
          FixedText(point.DevName2), FixedText(point.DevName3), FixedText(point.DevName4)};
}

PatrolPoint PatrolPointOf(const PatrolRow& row) {
  PatrolPoint point;
  auto column = [&row](size_t i) { return i < row.size() ? row[i].c_str() : ""; };
  // Any row shorter than six columns is read as a pane row; missing columns become empty text.
  if (row.size() < 6) {
    CopyFixedText(point.DevName1, column(0));
    CopyFixedText(point.StayTime, column(1));
    return point;
  }
  CopyFixedText(point.DispMode, column(0));
  CopyFixedText(point.StayTime, column(1));
  CopyFixedText(point.DevName1, column(2));
  CopyFixedText(point.DevName2, column(3));
  CopyFixedText(point.DevName3, column(4));
  CopyFixedText(point.DevName4, column(5));
  return point;
}

int CheckPatrolPoint(const PatrolPointInput& input, const std::vector<PatrolPlan>& plans) {
  // Checks run in this order, and the string id of the first failure is returned; 0 means the
  // point is accepted. A stay time below kPatrolMinStayTime fails before the name is looked at,
  // and atoi counts non-numeric text as 0.
  if (input.stayTime.empty()) return IDS_PATROL_STAY_EMPTY;
  if (std::atoi(input.stayTime.c_str()) < kPatrolMinStayTime) return IDS_PATROL_STAY_SHORT;
  const std::string& name = input.devNames[0];
  if (name.empty()) return IDS_PATROL_NAME_EMPTY;
  // On the pane tab, a camera may appear in only one pane point across all plans. Editing a point
  // without changing its camera skips the test, so the point does not collide with itself.
  if (input.tab == kPatrolTabPlayer && (!input.modify || name != input.oldName) && PlansHavePaneCamera(plans, name)) {
    return IDS_PATROL_DUPLICATE;
  }
  // Only additions are held to kPatrolMaxPoints; a modification keeps the row count.
  if (!input.modify && input.rowCount >= kPatrolMaxPoints) return IDS_PATROL_TEN_POINTS;
  return 0;
}

PatrolRow PatrolRowOfInput(const PatrolPointInput& input) {
  if (input.tab == kPatrolTabPlayer) return {input.devNames[0], input.stayTime};
  // DispMode "0" shows DevName1 alone and "1" shows all four, with the unused names left empty.
  if (!input.fourVideo) return {"0", input.stayTime, input.devNames[0], "", "", ""};
  return {"1", input.stayTime, input.devNames[0], input.devNames[1], input.devNames[2], input.devNames[3]};
}
