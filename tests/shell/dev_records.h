// Small device, group and record-scheme records for the device tree tests.
#pragma once

#include "core/devices/dev_info.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"

inline DevInfo Dev(const char* id, const char* name, int type, const char* group, int online = 0, int channel = 0) {
  DevInfo dev;
  CopyFixedText(dev.DevId, id);
  CopyFixedText(dev.DevName, name);
  CopyFixedText(dev.GroupName, group);
  CopyFixedText(dev.IPAddr, "10.0.0.9");
  dev.DevType = type;
  dev.nOnline = online;
  dev.CurNVRChannel = channel;
  return dev;
}

inline DevGroupInfo Group(const char* name) {
  DevGroupInfo group;
  CopyFixedText(group.GroupName, name);
  return group;
}

// A new record scheme (the caller puts it into a list that owns it) on "D:\",
// with one span (slot 1) on every day from `start` to `end`.
inline RecSchemeInfo* NewScheme(const char* name, int onOff, TimeOfDay start, TimeOfDay end) {
  auto* scheme = new RecSchemeInfo;
  CopyFixedText(scheme->SchemeName, name);
  CopyFixedText(scheme->StoragePath1, "D:\\");
  scheme->OnOff = onOff;
  scheme->RecFileTime = 1800;
  scheme->PreRecTime = 5;
  scheme->DetRecTime = 60;
  RecTime span;
  span.TimeDuration = 1;
  span.DayOfWeek = 8;
  span.StartTime = start;
  span.EndTime = end;
  scheme->lstRecTime.push_back(span);
  return scheme;
}
