// The configuration sections whose records hold what the NVR sent.
//
// Save-all sends a record back only when it was loaded from the NVR: a record
// that never arrived, or arrived in a form its loader refused, holds zeros or
// half a configuration, and written over the NVR's it would wipe accounts or
// network settings.
//
// A loaded section also keeps the NVR's own text of it, with the text the
// writer made of its record right after the load. The records cannot hold
// every form an NVR may send (rows with an id out of range, rows past a
// list's room, values the field rules replace): a section whose record still
// writes as it did after the load is sent back as the NVR's own text, so
// that an OK with no edit leaves it as the NVR holds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class NvrLoadedSections {
 public:
  // Section numbers are those of the link (0 to 31). A mark, either way,
  // drops the section's kept text: it belongs to the load before.
  void Mark(int section, bool loaded) {
    if (section < 0 || section >= 32) return;
    const uint32_t bit = uint32_t{1} << section;
    bits_ = loaded ? (bits_ | bit) : (bits_ & ~bit);
    kept_.erase(section);
  }
  bool Has(int section) const { return section >= 0 && section < 32 && (bits_ & (uint32_t{1} << section)) != 0; }
  bool Any() const { return bits_ != 0; }
  void Clear() {
    bits_ = 0;
    kept_.clear();
  }

  // Keeps the NVR's text of a loaded section and the writer's text of its
  // record as loaded; ignored for a section not loaded. `partlyRead`: some
  // fields of the record were not read (the writer's text holds made-up
  // values for them).
  void Keep(int section, std::string nvrText, std::string writtenAtLoad, bool partlyRead = false) {
    if (Has(section)) kept_[section] = {std::move(nvrText), std::move(writtenAtLoad), partlyRead};
  }
  bool HasKept(int section) const { return kept_.count(section) != 0; }
  // A section read by itself, taken by its loader (`partlyRead`: in part):
  // loaded, with its texts kept at once.
  void Read(int section, std::string nvrText, std::string writtenAtLoad, bool partlyRead = false) {
    Mark(section, true);
    Keep(section, std::move(nvrText), std::move(writtenAtLoad), partlyRead);
  }
  // What to send for a section whose record the writer now gives as
  // `written`: the NVR's own text while the record writes as it did after
  // the load; after an edit, the NVR's own text with the edit applied
  // (section_merge.h), or `written` where the edit cannot be applied to it
  // (logged); `written` for a section with no kept text. Empty (nothing to
  // send, logged) where the edit cannot be applied to a section read in part:
  // `written` would put made-up values in place of the fields not read.
  std::string TextToSend(int section, const std::string& written) const;

 private:
  struct Kept {
    std::string nvrText;
    std::string writtenAtLoad;
    bool partlyRead;
  };
  uint32_t bits_ = 0;
  std::map<int, Kept> kept_;
};
