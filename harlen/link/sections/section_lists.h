// The lists of the sections that save-all and the windows send, as the merge
// of an edit into the NVR's own text sees them (section_merge.h): which rows
// carry their number, which parent counts its rows, and which rows the
// loaders refuse whatever their number. Lists not named here are rows by
// place, every one taken up to the list's room.
#pragma once

#include <span>

#include "harlen/link/xml/section_merge.h"

std::span<const MergeListRule> SectionListRules();
