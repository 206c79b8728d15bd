#include "live/patrol/patrol_info.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "core/config_files/config_xml.h"
#include "core/config_files/xml_fields.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/text/fixed_text.h"
#include "core/text/text_convert.h"
#include "live/patrol/patrol_keys.h"

namespace {

constexpr size_t kDefaultBlockSize = 2048;
constexpr const char* kDefaultDocument = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList>\n</PatrolList>";

// The children of a Point element, in the order they are written.
const XmlField kPointFields[] = {
    VEMO_XML_TEXT(PatrolPoint, StayTime), VEMO_XML_TEXT(PatrolPoint, DevName1), VEMO_XML_TEXT(PatrolPoint, DispMode),
    VEMO_XML_TEXT(PatrolPoint, DevName2), VEMO_XML_TEXT(PatrolPoint, DevName3), VEMO_XML_TEXT(PatrolPoint, DevName4),
};

std::string PatrolFilePath() { return ConfigFilePath("PatrolInfo.xml"); }

PatrolPlan ReadPlan(const TiXmlElement* patrol) {
  PatrolPlan plan;
  for (const TiXmlElement* e = patrol->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsElement(e, "DecodeName")) {
      CopyFixedText(plan.DecodeName, GetNodeText(e));
    } else if (IsElement(e, "Point")) {
      PatrolPoint point;
      ReadXmlFields(e, &point, kPointFields);
      plan.points.push_back(point);
    }
  }
  return plan;
}

bool HasDecodeName(const TiXmlElement* patrol, std::string_view name) {
  for (const TiXmlElement* e = patrol->FirstChildElement("DecodeName"); e; e = e->NextSiblingElement("DecodeName")) {
    if (name == GetNodeText(e)) return true;
  }
  return false;
}

}  // namespace

int LoadPatrolInfo(std::vector<PatrolPlan>& plans) {
  plans.clear();
  TiXmlDocument doc;
  // The reader takes the root whatever its name; another of the program's
  // files in its place holds no plan, and is told and kept aside.
  if (!LoadStoreOrWriteDefault(PatrolFilePath(), doc, kDefaultDocument, kDefaultBlockSize, nullptr)) return -1;
  const TiXmlElement* root = doc.RootElement();
  if (!root) return 0;
  for (const TiXmlElement* e = root->FirstChildElement("Patrol"); e; e = e->NextSiblingElement("Patrol")) {
    plans.push_back(ReadPlan(e));
  }
  // An unread device list names no device: the plans stay as they are.
  if (DeviceStoresHeld()) return 0;
  FollowRenamedDevices(plans);
  if (ForgetGoneDevices(plans) != 0) {
    WriteLog(3, "PatrolInfo.xml: names devices that are no longer there; the file forgets them at its next save");
  }
  return 0;
}

void FollowRenamedDevices(std::vector<PatrolPlan>& plans) {
  // The names of local devices the plans hold (a key with ':' names an NVR
  // channel, whose key a rename of its NVR keeps, or a relay device).
  std::set<std::string> names;
  std::set<std::string> decoders;
  for (const PatrolPlan& plan : plans) {
    decoders.insert(FixedText(plan.DecodeName));
    for (const PatrolPoint& point : plan.points) {
      for (const char* name : {point.DevName1, point.DevName2, point.DevName3, point.DevName4}) {
        if (name[0] != '\0' && std::strchr(name, ':') == nullptr) names.insert(name);
      }
    }
  }
  names.insert(decoders.begin(), decoders.end());
  for (const std::string& name : names) {
    const std::optional<std::string> now = CurrentNameOf(name);
    if (!now) continue;
    PatrolRename rename{name, *now, name, *now, decoders.count(name) > 0};
    if (RenamePatrolDevice(plans, rename) != 0) {
      WriteLog(3, "PatrolInfo.xml: %s was renamed %s; the file names it so at its next save", name.c_str(),
               now->c_str());
    }
  }
}

namespace {

// Puts every plan marked unsaved in place of the file's plans of its name
// (appended, in the order of `plans`); on success the marks go.
int WriteUnsavedPlans(std::vector<PatrolPlan>& plans) {
  const std::string path = PatrolFilePath();
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return -1;
  TiXmlElement* root = doc.RootElement();
  if (!root) return -1;
  for (const PatrolPlan& plan : plans) {
    if (!plan.unsaved) continue;
    const std::string_view name = FixedTextView(plan.DecodeName);
    for (TiXmlElement* e = root->FirstChildElement("Patrol"); e;) {
      TiXmlElement* next = e->NextSiblingElement("Patrol");
      if (HasDecodeName(e, name) || (!plan.formerName.empty() && HasDecodeName(e, plan.formerName))) {
        root->RemoveChild(e);
      }
      e = next;
    }
    auto* patrol = new TiXmlElement("Patrol");
    AppendTextElement(patrol, "DecodeName", std::string(name).c_str());
    for (const PatrolPoint& point : plan.points) {
      auto* element = new TiXmlElement("Point");
      WriteXmlFields(element, &point, kPointFields);
      patrol->LinkEndChild(element);
    }
    root->LinkEndChild(patrol);
  }
  if (!SaveConfigXml(doc, path)) return -1;
  for (PatrolPlan& plan : plans) {
    plan.unsaved = false;
    plan.formerName.clear();
  }
  return 0;
}

}  // namespace

int SavePatrolPlan(std::vector<PatrolPlan>& plans, const PatrolPlan& plan) {
  const std::string_view name = FixedTextView(plan.DecodeName);
  std::string formerName = plan.formerName;
  for (const PatrolPlan& p : plans) {
    if (FixedTextView(p.DecodeName) == name && !p.formerName.empty()) formerName = p.formerName;
  }
  std::erase_if(plans, [&](const PatrolPlan& p) { return FixedTextView(p.DecodeName) == name; });
  plans.push_back(plan);
  plans.back().unsaved = true;
  plans.back().formerName = std::move(formerName);
  return WriteUnsavedPlans(plans);
}

int SaveUnsavedPatrolPlans(std::vector<PatrolPlan>& plans) {
  if (std::none_of(plans.begin(), plans.end(), [](const PatrolPlan& p) { return p.unsaved; })) return 0;
  return WriteUnsavedPlans(plans);
}

namespace {

// Edits the file's root in place (`edit`: true when it changed anything) and
// saves it: 0 when written or unchanged, else what `notWritten` gives.
template <class Edit, class NotWritten>
int EditPatrolFile(Edit edit, NotWritten notWritten) {
  const std::string path = PatrolFilePath();
  TiXmlDocument doc;
  if (!LoadConfigForSave(path, doc)) return notWritten();
  TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return notWritten();
  if (!edit(root)) return 0;
  return SaveConfigXml(doc, path) ? 0 : notWritten();
}

// The new text of a point's name field, or null when it keeps its own.
const std::string* RenamedField(std::string_view text, bool panePoint, const PatrolRename& rename) {
  const std::string& from = panePoint ? rename.oldKey : rename.oldName;
  if (from.empty() || text != from) return nullptr;
  return panePoint ? &rename.newKey : &rename.newName;
}

void SetElementText(TiXmlElement* element, const std::string& text) {
  element->Clear();
  element->LinkEndChild(new TiXmlText(text.c_str()));
}

// The plans in memory; the indices of the plans that changed.
std::vector<size_t> RenameInPlans(std::vector<PatrolPlan>& plans, const PatrolRename& rename) {
  std::vector<size_t> changedPlans;
  for (size_t index = 0; index < plans.size(); ++index) {
    PatrolPlan& plan = plans[index];
    bool changed = false;
    if (rename.decoder && !rename.oldName.empty() && FixedTextView(plan.DecodeName) == rename.oldName) {
      CopyFixedText(plan.DecodeName, rename.newName.c_str());
      changed = true;
    }
    for (PatrolPoint& point : plan.points) {
      const bool pane = point.DispMode[0] == '\0';
      char* const fields[] = {point.DevName1, point.DevName2, point.DevName3, point.DevName4};
      for (int i = 0; i < (pane ? 1 : 4); ++i) {
        const std::string* renamed = RenamedField(fields[i], pane, rename);
        if (renamed == nullptr) continue;
        std::snprintf(fields[i], sizeof(point.DevName1), "%s", renamed->c_str());
        changed = true;
      }
    }
    if (changed) changedPlans.push_back(index);
  }
  return changedPlans;
}

// The file's Patrol elements; true when one changed.
bool RenameInFile(TiXmlElement* root, const PatrolRename& rename) {
  bool changed = false;
  for (TiXmlElement* patrol = root->FirstChildElement("Patrol"); patrol;
       patrol = patrol->NextSiblingElement("Patrol")) {
    for (TiXmlElement* e = patrol->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsElement(e, "DecodeName")) {
        if (rename.decoder && !rename.oldName.empty() && rename.oldName == GetNodeText(e)) {
          SetElementText(e, rename.newName);
          changed = true;
        }
        continue;
      }
      if (!IsElement(e, "Point")) continue;
      const TiXmlElement* mode = e->FirstChildElement("DispMode");
      const bool pane = mode == nullptr || GetNodeText(mode)[0] == '\0';
      const char* const fields[] = {"DevName1", "DevName2", "DevName3", "DevName4"};
      for (int i = 0; i < (pane ? 1 : 4); ++i) {  // a pane's point names its camera in DevName1 only
        TiXmlElement* name = e->FirstChildElement(fields[i]);
        const std::string* renamed = name != nullptr ? RenamedField(GetNodeText(name), pane, rename) : nullptr;
        if (renamed == nullptr) continue;
        SetElementText(name, *renamed);
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace

int RenamePatrolDevice(std::vector<PatrolPlan>& plans, const PatrolRename& rename) {
  if (rename.oldKey == rename.newKey && rename.oldName == rename.newName) return 0;
  // The plans are the file's as loaded or saved last (or newer, unsaved): a
  // name they do not hold is in no plan of the file either.
  const std::vector<size_t> changed = RenameInPlans(plans, rename);
  if (changed.empty()) return 0;
  // Not written: the renamed plans are written whole with the next save.
  auto notWritten = [&] {
    for (size_t index : changed) {
      PatrolPlan& plan = plans[index];
      plan.unsaved = true;
      const bool renamed = rename.decoder && FixedTextView(plan.DecodeName) == rename.newName;
      if (renamed && plan.formerName.empty()) plan.formerName = rename.oldName;  // the file's name for it
    }
    return -1;
  };
  return EditPatrolFile([&](TiXmlElement* root) { return RenameInFile(root, rename); }, notWritten);
}

namespace {

// What a plan keeps of the devices that are there: `gone` tells a field that
// names a device no longer there. True when the plan goes as a whole (its
// decoder went); *changed when anything of it changed.
template <class Gone>
bool ForgetInPlan(PatrolPlan& plan, Gone gone, bool* changed) {
  if (!IsPanePlanName(FixedTextView(plan.DecodeName)) && gone(FixedText(plan.DecodeName))) {
    *changed = true;
    return true;
  }
  const size_t before = plan.points.size();
  std::erase_if(plan.points, [&](PatrolPoint& point) {
    if (point.DispMode[0] == '\0') return gone(FixedText(point.DevName1));  // a pane's point names one camera
    bool any = false;
    for (char* field : {point.DevName1, point.DevName2, point.DevName3, point.DevName4}) {
      if (field[0] != '\0' && gone(std::string(field))) {
        field[0] = '\0';
        *changed = true;
      }
      any = any || field[0] != '\0';
    }
    return !any;
  });
  *changed = *changed || plan.points.size() != before;
  return false;
}

// The same in the file's Patrol element.
template <class Gone>
bool ForgetInElement(TiXmlElement* patrol, Gone gone, bool* changed) {
  const TiXmlElement* name = patrol->FirstChildElement("DecodeName");
  const std::string planName = name != nullptr ? GetNodeText(name) : "";
  if (!IsPanePlanName(planName) && gone(planName)) {
    *changed = true;
    return true;
  }
  for (TiXmlElement* e = patrol->FirstChildElement("Point"); e;) {
    TiXmlElement* next = e->NextSiblingElement("Point");
    const TiXmlElement* mode = e->FirstChildElement("DispMode");
    const bool pane = mode == nullptr || GetNodeText(mode)[0] == '\0';
    bool any = false;
    for (const char* fieldName : {"DevName1", "DevName2", "DevName3", "DevName4"}) {
      TiXmlElement* field = e->FirstChildElement(fieldName);
      const std::string text = field != nullptr ? GetNodeText(field) : "";
      if (pane) {  // a pane's point names its camera in DevName1 only
        any = !gone(text);
        break;
      }
      if (!text.empty() && gone(text)) {
        SetElementText(field, std::string());
        *changed = true;
        continue;
      }
      any = any || !text.empty();
    }
    if (!any) {
      patrol->RemoveChild(e);
      *changed = true;
    }
    e = next;
  }
  return false;
}

}  // namespace

int ForgetGoneDevices(std::vector<PatrolPlan>& plans) {
  const auto gone = [](const std::string& key) {
    CsLock lock(&g_csAppData);
    return PatrolKeyNamesGoneDevice(key);
  };
  std::vector<std::string> changedNames;
  for (auto it = plans.begin(); it != plans.end();) {
    bool changed = false;
    const std::string name = FixedText(it->DecodeName);
    const bool goes = ForgetInPlan(*it, gone, &changed);
    if (changed) changedNames.push_back(name);
    it = goes ? plans.erase(it) : it + 1;
  }
  if (changedNames.empty()) return 0;
  // Not written: the changed plans are written whole with the next save.
  auto notWritten = [&] {
    for (PatrolPlan& plan : plans) {
      if (std::find(changedNames.begin(), changedNames.end(), FixedText(plan.DecodeName)) != changedNames.end())
        plan.unsaved = true;
    }
    return -1;
  };
  return EditPatrolFile(
      [&](TiXmlElement* root) {
        bool changed = false;
        for (TiXmlElement* patrol = root->FirstChildElement("Patrol"); patrol;) {
          TiXmlElement* next = patrol->NextSiblingElement("Patrol");
          if (ForgetInElement(patrol, gone, &changed)) root->RemoveChild(patrol);
          patrol = next;
        }
        return changed;
      },
      notWritten);
}

bool IsPanePlanName(std::string_view name) {
  for (int screen = 0; screen <= 3; ++screen) {
    const std::string prefix = PatrolPlanPrefix(screen) + "-";
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) continue;
    const std::string_view number = name.substr(prefix.size());
    if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  }
  return false;
}

std::string PatrolPlanPrefix(int extIndex) {
  if (extIndex <= 0) return "Player";
  return "PlayerEx" + std::to_string(extIndex);
}

std::string PatrolPlanName(const std::string& prefix, int paneNumber) {
  return prefix + "-" + std::to_string(paneNumber);
}

bool PatrolPlanIsForPane(const char* decodeName, const std::string& prefix, int paneNumber) {
  const std::string_view name(decodeName);
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.substr(0, dash) != prefix) return false;
  const std::string number(name.substr(dash + 1));
  return !number.empty() && std::atoi(number.c_str()) == paneNumber;
}
