// A configuration file's document without the elements a store writes from its
// lists, kept from the store's last read or write of the file.
//
// A store's save rewrites only its own elements of the file and keeps the rest
// (elements it does not know, comments). With the rest kept here, a save
// prints it and the lists as text, without reading and parsing the file again.
// When the file changed since (another program, an editor), the save reads it
// again first, so nothing written there is lost.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/config_files/config_xml.h"

class TiXmlDocument;
class TiXmlElement;
class XmlTextWriter;

class ConfigSkeleton {
 public:
  // `owned`: the names of the root's children that the store writes.
  explicit ConfigSkeleton(std::vector<std::string> owned);
  ~ConfigSkeleton();
  ConfigSkeleton(const ConfigSkeleton&) = delete;
  ConfigSkeleton& operator=(const ConfigSkeleton&) = delete;

  // Keeps what a load parsed from `path`, as it was at `stamp`; the owned
  // elements are emptied.
  void Keep(const std::string& path, std::unique_ptr<TiXmlDocument> doc, const ConfigFileStamp& stamp);

  // Saves the file: the kept document (or the file's, read again when it
  // changed) after `adjust` had the root, with each owned element holding the
  // elements that `fill` writes for it. False when the file cannot be loaded
  // (logged as "Failed to load file, %s"; nothing is written) or written.
  using Fill = std::function<void(const std::string& element, XmlTextWriter& writer)>;
  bool Save(const std::string& path, const std::function<void(TiXmlElement* root)>& adjust, const Fill& fill);

 private:
  bool IsOwned(const char* name) const;

  std::mutex mutex_;
  std::vector<std::string> owned_;
  std::string path_;
  std::unique_ptr<TiXmlDocument> doc_;
  ConfigFileStamp stamp_;
};
