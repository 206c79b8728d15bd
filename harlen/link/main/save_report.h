// The message of a save-all that the NVR did not take whole: the sections it
// took, those it refused, those that could not be sent, those it did not
// answer in time (which it may have taken: nothing is known of them) and
// those never read from it, each group under its own line, by the names the
// user knows them by.
#pragma once

#include <QString>
#include <vector>

#include "harlen/link/main/nvr_answer.h"
#include "harlen/link/main/save_acks.h"
#include "platform/win_types.h"

// `readingAgain`: the window reads the NVR's configuration again after an
// answer that did not come, which a line under them says.
QString SaveReportText(const SaveOutcome& outcome, bool readingAgain);
// The same for one section sent on its own by a window that reads it again
// after an answer that did not come; empty when it was taken.
QString SaveAnswerText(int section, NvrAnswer answer);

// The names of sections, as a list in a message.
QString SectionNamesText(const std::vector<int>& sections);

// The line under the pages: the sections the shown page could not read, and
// those it read in part, each group on a line of its own; empty when none.
QString NotReadLineText(const std::vector<int>& unread, const std::vector<int>& partlyRead);

// The string id of a section's name (those of save-all and of the windows
// with a link of their own); 0 for another section.
UINT SectionNameId(int section);
