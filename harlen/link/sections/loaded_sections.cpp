/*
 * Picks the text sent for a loaded section: the NVR's own text while the record still writes as it
 * did at load, otherwise a merge of the edit into that text, with fallbacks when the merge fails.
 */
#include "harlen/link/sections/loaded_sections.h"

#include <optional>

#include "harlen/link/sections/section_lists.h"
#include "harlen/link/xml/harlen_trace.h"
#include "harlen/link/xml/section_merge.h"

std::string NvrLoadedSections::TextToSend(int section, const std::string& written) const {
  const auto kept = kept_.find(section);
  // With no kept text, the record's current writing is all there is to send.
  if (kept == kept_.end()) return written;
  const Kept& texts = kept->second;
  // An unchanged writing sends the NVR's text byte for byte.
  if (texts.writtenAtLoad == written) return texts.nvrText;
  std::string why;
  std::optional<std::string> merged =
      MergeSectionEdit(texts.writtenAtLoad, written, texts.nvrText, SectionListRules(), &why);
  // On a failed merge, why holds the reason quoted in both warnings.
  if (merged.has_value()) return std::move(*merged);
  if (texts.partlyRead) {
    HarlenWarning("section " + std::to_string(section) + ": the edit does not apply to the NVR's own text (" + why +
                  "), and the records' text holds fields not read from the NVR: nothing is sent");
    return {};
  }
  HarlenWarning("section " + std::to_string(section) + ": the edit does not apply to the NVR's own text (" + why +
                "); the records' text is sent");
  return written;
}
