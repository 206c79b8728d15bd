#include "core/config_files/config_skeleton.h"

#include <tinyxml.h>

#include <random>

#include "core/config_files/xml_text_writer.h"

namespace {

// The owned elements are children of the root: their children stand two
// levels deep.
const std::string kChildIndent = "        ";

// Stands in the printed text where an owned element's children go; the token
// makes it unique to this process.
std::string PlaceholderText(const std::string& element) {
  static const std::string token = [] {
    std::random_device random;
    return std::to_string(random()) + "-" + std::to_string(random());
  }();
  return "vemo-skeleton-" + token + "-" + element;
}

}  // namespace

ConfigSkeleton::ConfigSkeleton(std::vector<std::string> owned) : owned_(std::move(owned)) {}

ConfigSkeleton::~ConfigSkeleton() = default;

bool ConfigSkeleton::IsOwned(const char* name) const {
  for (const std::string& owned : owned_) {
    if (owned == name) return true;
  }
  return false;
}

void ConfigSkeleton::Keep(const std::string& path, std::unique_ptr<TiXmlDocument> doc, const ConfigFileStamp& stamp) {
  if (TiXmlElement* root = doc->RootElement()) {
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsOwned(e->Value())) e->Clear();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
  doc_ = std::move(doc);
  stamp_ = stamp;
}

bool ConfigSkeleton::Save(const std::string& path, const std::function<void(TiXmlElement* root)>& adjust,
                          const Fill& fill) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!doc_ || path_ != path || !(stamp_ == StampOfConfigFile(path))) {
    lock.unlock();
    auto doc = std::make_unique<TiXmlDocument>();
    ConfigFileStamp stamp;
    if (!LoadConfigForSave(path, *doc, &stamp)) return false;
    Keep(path, std::move(doc), stamp);
    lock.lock();
  }

  // The owned elements' children, printed at their level; an element without
  // any prints empty, as TinyXML prints it.
  std::vector<std::pair<std::string, std::string>> contents;  // placeholder line, children
  std::vector<TiXmlElement*> filled;
  if (TiXmlElement* root = doc_->RootElement()) {
    adjust(root);
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (!IsOwned(e->Value())) continue;
      std::string children;
      XmlTextWriter writer(children, kChildIndent);
      fill(e->Value(), writer);
      if (children.empty()) continue;
      const std::string placeholder = PlaceholderText(e->Value());
      e->LinkEndChild(new TiXmlComment(placeholder.c_str()));
      filled.push_back(e);
      contents.emplace_back(kChildIndent + "<!--" + placeholder + "-->\n", std::move(children));
    }
  }
  TiXmlPrinter printer;
  doc_->Accept(&printer);
  for (TiXmlElement* e : filled) e->Clear();

  // Each placeholder line, in the order printed, gives way to its children.
  const std::string printed(printer.CStr(), printer.Size());
  std::string text;
  text.reserve(printed.size() + [&] {
    size_t bytes = 0;
    for (const auto& c : contents) bytes += c.second.size();
    return bytes;
  }());
  size_t at = 0;
  for (const auto& [line, children] : contents) {
    const size_t found = printed.find(line, at);
    if (found == std::string::npos) continue;
    text.append(printed, at, found - at);
    text += children;
    at = found + line.size();
  }
  text.append(printed, at, std::string::npos);

  const bool written = SaveConfigText(text, path);
  stamp_ = StampOfConfigFile(path);
  return written;
}
