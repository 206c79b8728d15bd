/*
 * Sends the loaded sections for save-all, turns an import file into the text of one
 * whole-configuration request, and names and writes export files. Files are read and written
 * through the platform file API, and XML is handled with TinyXML.
 */
#include "harlen/link/main/config_transfer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/protocol/nvr_request.h"
#include "harlen/link/xml/section_xml.h"
#include "harlen/link/xml/whole_config.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/text/bounded_xml.h"

SaveAllSend SendLoadedSections(CNVRMCInf* link, const NvrConfigRecords& records, const NvrLoadedSections& loaded) {
  SaveAllSend send;
  for (const auto& [section, written] : SaveAllSections(records)) {
    const std::string& text = loaded.TextToSend(section, written);
    // The checks run in order. A section not loaded counts as unread even when its text is empty;
    // a loaded one counts as unsent when its text is empty, there is no link, or SetConfig returns
    // nonzero.
    if (!loaded.Has(section)) {
      send.notSent.unread.push_back(section);
    } else if (text.empty() || link == nullptr ||
               link->SetConfig(section, text.data(), static_cast<int>(text.size())) != 0) {
      send.notSent.unsent.push_back(section);
    } else {
      send.sent.push_back(section);
    }
  }
  return send;
}

ImportResult ReadImportFile(const std::string& nativePath, std::string& text) {
  TiXmlDocument doc;
  fileapi::DataFileError error = fileapi::DataFileError::kNone;
  if (!LoadBoundedXmlFile(doc, paths::FromNativePath(nativePath), "a configuration file to import",
                          TIXML_ENCODING_UNKNOWN, {}, &error)) {
    // Only the loader's size limit maps to kTooLarge; every other load failure counts as
    // unreadable.
    return error == fileapi::DataFileError::kTooLarge ? ImportResult::kTooLarge : ImportResult::kUnreadable;
  }
  const TiXmlElement* root = doc.RootElement();
  if (root == nullptr || root->ValueStr() != kWholeConfigRoot) return ImportResult::kUnreadable;
  TiXmlPrinter printer;
  // The text is reprinted instead of sending the file's bytes, so what goes out is TinyXML's
  // tab-indented form of the document.
  printer.SetIndent("\t");
  doc.Accept(&printer);
  std::string printed = printer.Str();
  // The size of the framed request, not of the bare text, must fit the send buffer.
  if (SetConfigFrameSize(printed.size()) > NVRMC_SEND_BUFFER_SIZE) return ImportResult::kTooLarge;
  text = std::move(printed);
  return ImportResult::kOk;
}

int ConfigChannelCount(const std::string& text) {
  TiXmlDocument doc;
  if (!ParseXmlText(text, doc) || doc.RootElement() == nullptr) return 0;
  const TiXmlElement* system = doc.RootElement()->FirstChildElement("systemparam");
  const TiXmlElement* device = system != nullptr ? system->FirstChildElement("devicecfg") : nullptr;
  // A negative channelnum is clamped to 0, and a missing systemparam or devicecfg element also
  // gives 0.
  return device != nullptr ? std::max(AttrInt(device, "channelnum"), 0) : 0;
}

std::string ExportFilePath(const std::string& chosen) {
  static const std::string kExtension = ".xml";
  // "conf.XML" is kept as it is, because its tail lowercases to ".xml". "a" is shorter than the
  // extension and becomes "a.xml".
  if (chosen.size() >= kExtension.size()) {
    std::string tail = chosen.substr(chosen.size() - kExtension.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == kExtension) return chosen;
  }
  return chosen + kExtension;
}

bool WriteExportFile(const std::string& nativePath, std::string_view data) {
  return fileapi::WriteWhole(paths::FromNativePath(nativePath), data.data(), data.size());
}
