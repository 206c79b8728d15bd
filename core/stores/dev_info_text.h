// Reads "DevInfo.xml" without building a document, when it has the plain form
// that this program writes (plain_xml_scanner.h): the device and group lists
// straight into records, exactly as the reader of the parsed document would
// fill them. A file in any other form is left to that reader.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "core/devices/dev_info.h"

struct DevInfoText {
  std::list<DevInfo> devices;
  std::list<DevGroupInfo> groups;
  bool haveDevices = false;  // the root had a "DevList" (the last one counts)
  bool haveGroups = false;   // and a "GroupList"
  // The text without the contents of the lists: what is left for the parser.
  std::string rest;
};

// False when the text is not plain XML throughout (*out is then of no use).
bool ReadDevInfoText(std::string_view text, DevInfoText* out);
