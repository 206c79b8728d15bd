// Whole NVR configurations (section 0, root nvr) made from one by changing
// one of its lists: every list of every section, each with one row removed
// (any one), only its first N rows kept (N from 0), or one row repeated (any
// one), as an NVR may send them. A list that counts its rows in an attribute
// ("row") is given the new count, as the NVR that sends it does.
#pragma once

#include <tinyxml.h>

#include <string>
#include <vector>

struct NvrList {
  const char* name;               // for messages
  std::vector<std::string> path;  // from the root's child to the rows' parent; "name#k" is the k-th of them
  const char* row;                // the rows' element
  // Rows by place, this many at most (what the NVR's list holds); 0: rows that
  // carry their own channel number, any number of them.
  int capacity;
  bool counted;  // the parent says its number of rows in "row"
};

// Every list of the whole configuration that save-all sends back.
inline const std::vector<NvrList>& NvrLists() {
  static const std::vector<NvrList> lists = {
      {"display", {"channelcfg", "displaycfg"}, "channeldetail", 0, false},
      {"video", {"channelcfg", "videocfg"}, "channeldetail", 0, false},
      {"RecordDriven", {"channelcfg", "RecordConfig", "RecordDriven"}, "Channel", 0, false},
      {"RecordParam", {"channelcfg", "RecordConfig", "RecordParam"}, "Config", 0, true},
      {"RecordScheme", {"channelcfg", "RecordConfig", "RecordScheme"}, "Config", 16, true},
      {"PictureParam", {"channelcfg", "RecordConfig", "PictureParam"}, "Config", 16, true},
      {"PictureScheme", {"channelcfg", "RecordConfig", "PictureScheme"}, "Config", 16, true},
      {"recipients", {"networkparam", "email"}, "recipient", 10, false},
      {"users", {"usercfg"}, "user", 32, false},
      {"holidays", {"common", "Holiday"}, "period", 10, true},
      {"camera alarms", {"AlarmLinkage", "IpcAlarm"}, "AlarmEntry", 3, false},
      {"motion channels", {"AlarmLinkage", "IpcAlarm", "AlarmEntry#0"}, "ChannelEntry", 16, false},
      {"video loss channels", {"AlarmLinkage", "IpcAlarm", "AlarmEntry#1"}, "ChannelEntry", 16, false},
      {"occlusion channels", {"AlarmLinkage", "IpcAlarm", "AlarmEntry#2"}, "ChannelEntry", 16, false},
      {"alarm inputs", {"AlarmLinkage", "InputAlarm"}, "PortEntry", 4, false},
      {"system alarms", {"AlarmLinkage", "SysAlarm"}, "AlarmEntry", 6, false},
  };
  return lists;
}

struct NvrListMutation {
  std::string name;
  std::string text;  // the whole configuration, printed
};

namespace list_mutations {

inline TiXmlElement* Parent(TiXmlDocument& doc, const NvrList& list) {
  TiXmlElement* e = doc.RootElement();
  for (const std::string& step : list.path) {
    if (e == nullptr) return nullptr;
    const size_t hash = step.find('#');
    const std::string name = step.substr(0, hash);
    int index = hash == std::string::npos ? 0 : std::stoi(step.substr(hash + 1));
    e = e->FirstChildElement(name.c_str());
    while (e != nullptr && index-- > 0) e = e->NextSiblingElement(name.c_str());
  }
  return e;
}

inline std::vector<TiXmlElement*> Rows(TiXmlElement* parent, const char* row) {
  std::vector<TiXmlElement*> rows;
  for (TiXmlElement* e = parent->FirstChildElement(row); e != nullptr; e = e->NextSiblingElement(row))
    rows.push_back(e);
  return rows;
}

inline std::string Printed(const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  doc.Accept(&printer);
  return printer.Str();
}

}  // namespace list_mutations

// The whole configurations made from `whole` by changing `list`; empty when
// the text does not parse or has no such list.
inline std::vector<NvrListMutation> MutationsOf(const std::string& whole, const NvrList& list) {
  using namespace list_mutations;
  TiXmlDocument original;
  original.Parse(whole.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (original.Error() || original.RootElement() == nullptr) return {};
  TiXmlElement* parent = Parent(original, list);
  if (parent == nullptr) return {};
  const int rows = static_cast<int>(Rows(parent, list.row).size());

  std::vector<NvrListMutation> made;
  // `change` edits the rows' parent of a copy of the configuration.
  auto make = [&](const std::string& name, auto change) {
    TiXmlDocument doc(original);
    TiXmlElement* copy = Parent(doc, list);
    change(copy, Rows(copy, list.row));
    if (list.counted) copy->SetAttribute("row", static_cast<int>(Rows(copy, list.row).size()));
    made.push_back({std::string(list.name) + ": " + name, Printed(doc)});
  };
  for (int i = 0; i < rows; ++i) {
    make("row " + std::to_string(i + 1) + " removed",
         [i](TiXmlElement* p, const std::vector<TiXmlElement*>& r) { p->RemoveChild(r[static_cast<size_t>(i)]); });
  }
  for (int kept = 0; kept < rows; ++kept) {
    make("the first " + std::to_string(kept) + " rows kept",
         [kept](TiXmlElement* p, const std::vector<TiXmlElement*>& r) {
           for (size_t k = static_cast<size_t>(kept); k < r.size(); ++k) p->RemoveChild(r[k]);
         });
  }
  // A list of rows by place that is full has no room for one more: its last
  // row goes first, so that the repeat stands among the rows it can hold.
  const bool full = list.capacity > 0 && rows >= list.capacity;
  for (int i = 0; i < (full ? rows - 1 : rows); ++i) {
    make("row " + std::to_string(i + 1) + " repeated", [i, full](TiXmlElement* p, const std::vector<TiXmlElement*>& r) {
      if (full) p->RemoveChild(r.back());
      p->InsertAfterChild(r[static_cast<size_t>(i)], *r[static_cast<size_t>(i)]);
    });
  }
  return made;
}
