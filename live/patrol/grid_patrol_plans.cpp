/*
 * Turns the stored plans into run points for one pane: each plan named "<prefix>-<n>" adds its
 * points in plan order, with DevName1 as the key and StayTime read as seconds.
 */
#include "live/patrol/grid_patrol_plans.h"

#include <cstdlib>

#include "core/text/fixed_text.h"

CPatrolPlanSource::CPatrolPlanSource(PlansFn plans) : m_plans(std::move(plans)) {}

std::vector<PatrolRunPoint> CPatrolPlanSource::PlanPoints(const std::string& prefix, int paneNumber) {
  std::vector<PatrolRunPoint> points;
  // Without a plans function the pane has no points to patrol.
  if (!m_plans) return points;
  for (const PatrolPlan& plan : m_plans()) {
    if (!PatrolPlanIsForPane(plan.DecodeName, prefix, paneNumber)) continue;
    for (const PatrolPoint& point : plan.points) {
      PatrolRunPoint run;
      CopyFixedText(run.szDevKey, point.DevName1);
      run.nStayTime = std::atoi(point.StayTime);
      points.push_back(run);
    }
  }
  return points;
}
