// "Config\\PatrolInfo.xml": the patrol plans of the live-view panes and of the
// TV wall's decoders.
//
// A plan is named by its DecodeName: "Player-%d" for pane n of the main
// screen's grid, "PlayerEx1-%d" .. "PlayerEx3-%d" for the grids of the extended
// screens, or a decoder's device name. A pane point names its camera in
// DevName1 only (DispMode empty); a decoder point shows one camera (DispMode
// "0", DevName1) or four (DispMode "1", DevName1 .. DevName4).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One point of a plan, as the settings page and the file keep it: texts.
struct PatrolPoint {
  char DispMode[128] = {};
  char StayTime[128] = {};  // seconds, decimal
  char DevName1[256] = {};
  char DevName2[256] = {};
  char DevName3[256] = {};
  char DevName4[256] = {};
};

struct PatrolPlan {
  char DecodeName[256] = {};
  std::vector<PatrolPoint> points;
  // Changed in the list but not yet in the file (its save failed): the next
  // save writes it too, in place of the file's plan of `formerName` when it
  // was renamed since the file last held it.
  bool unsaved = false;
  std::string formerName;
};

// Clears `plans` and reads the file into it, in file order. -1 when the file
// could not be loaded (the default file is then written in its place, or an
// unreadable file is left alone; the user is told: store_problems.h), 0
// otherwise. A device renamed after the file was written is followed
// (FollowRenamedDevices), one that is no longer there is forgotten
// (ForgetGoneDevices); not while the device list is unread
// (device_store_hold.h).
int LoadPatrolInfo(std::vector<PatrolPlan>& plans);

// Puts `plan` in place of the plan of the same name: in `plans` (the old one
// removed, the new one appended) and in the file (every Patrol element of that
// name removed, the new one appended). The file is written only when it loads
// ("Failed to load file, %s" is logged otherwise). Every plan of `plans` whose
// earlier save failed is written with it. 0 when the file was saved; -1 when
// not (the file as it was; the plan stays in `plans`, marked unsaved).
int SavePatrolPlan(std::vector<PatrolPlan>& plans, const PatrolPlan& plan);

// Writes the plans marked unsaved (a page that goes tries once more). 0 when
// there were none or they were written.
int SaveUnsavedPatrolPlans(std::vector<PatrolPlan>& plans);

// A device record changed its name (or its address, which an NVR channel's
// key holds): the plans follow it. A pane's point (DispMode empty) names its
// camera by its key (patrol_keys.h), a decoder's point by its DevName; a
// decoder's plan is named by the decoder's DevName.
struct PatrolRename {
  std::string oldKey, newKey;    // the key a pane's point names it by
  std::string oldName, newName;  // its DevName
  bool decoder = false;          // it is a decoder: its plan takes the new name
};
// Renames it in `plans` and in the file, where nothing else changes. 0 when
// the file was written or had nothing to change; -1 when it could not be
// written (the plans hold the new names all the same, the changed ones marked
// unsaved).
int RenamePatrolDevice(std::vector<PatrolPlan>& plans, const PatrolRename& rename);

// The plans name each device by its name as it is now: a name a device had
// before it was renamed (former_names.h) is renamed in the plans and the file
// (RenamePatrolDevice).
void FollowRenamedDevices(std::vector<PatrolPlan>& plans);

// The plans forget the local devices that are no longer there (deleted, or a
// stream or channel gone in a change of its device), so that no later device
// of such a name takes their places: a pane's point of one goes, a decoder's
// point loses its name (the point goes when it names no camera any more), and
// a decoder's plan goes with the decoder. Relay devices (PatrolKeyNamesGoneDevice)
// are kept. In `plans` and in the file; 0 when the file was written or had
// nothing to change, -1 when it could not be written (the changed plans are
// marked unsaved).
int ForgetGoneDevices(std::vector<PatrolPlan>& plans);

// Whether a plan name is a pane's ("Player-3", "PlayerEx2-12"), not a decoder's.
bool IsPanePlanName(std::string_view name);

// The plan prefix of a grid: "Player" for the main screen's grid (extIndex 0),
// "PlayerEx1" .. "PlayerEx3" for the grids of extended screens 1 to 3.
std::string PatrolPlanPrefix(int extIndex);

// The plan name of pane `paneNumber` (1-64) of a grid: "<prefix>-<n>".
std::string PatrolPlanName(const std::string& prefix, int paneNumber);

// True when `decodeName` splits at its first '-' into `prefix` and the decimal
// number `paneNumber`.
bool PatrolPlanIsForPane(const char* decodeName, const std::string& prefix, int paneNumber);
