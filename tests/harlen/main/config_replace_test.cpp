// The steps of an import and of a restore of the defaults, without the
// window: what each answer of the NVR, and each reading again of its
// configuration, asks the window to do and to say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/config_replace.h"

namespace {

using Kind = ConfigReplace::Kind;

struct Said {
  bool reread;
  bool ended;
  UINT text;
  UINT line;
};

void Expect(const ConfigReplace::Next& next, const Said& said) {
  EXPECT_EQ(next.reread, said.reread);
  EXPECT_EQ(next.ended, said.ended);
  EXPECT_EQ(next.text, said.text);
  EXPECT_EQ(next.line, said.line);
}

}  // namespace

TEST(ConfigReplace, EachAnswerLeadsToItsStepsAndWords) {
  struct Case {
    const char* name;
    Kind kind;
    NvrAnswer answer;
    bool reread;  // the answer asks for the configuration again
    bool read;    // ... and it was read
    UINT said;    // what is said at the end
    UINT line;    // under it
  };
  const std::vector<Case> cases = {
      {"import taken, read again", Kind::kImport, NvrAnswer::kTaken, true, true, IDS_MSG_IMPORT_TAKEN,
       IDS_MSG_CONFIG_REREAD},
      {"import taken, not read", Kind::kImport, NvrAnswer::kTaken, true, false, IDS_MSG_IMPORT_TAKEN,
       IDS_MSG_CONFIG_UNREAD},
      {"import unanswered", Kind::kImport, NvrAnswer::kUnanswered, true, true, IDS_MSG_IMPORT_UNANSWERED,
       IDS_MSG_CONFIG_REREAD},
      {"import refused", Kind::kImport, NvrAnswer::kRefused, false, false, IDS_MSG_IMPORT_REFUSED, 0},
      {"restore taken", Kind::kRestore, NvrAnswer::kTaken, true, true, IDS_MSG_RESTORE_TAKEN, IDS_MSG_CONFIG_REREAD},
      {"restore unanswered, not read", Kind::kRestore, NvrAnswer::kUnanswered, true, false, IDS_MSG_RESTORE_UNANSWERED,
       IDS_MSG_CONFIG_UNREAD},
      {"restore refused", Kind::kRestore, NvrAnswer::kRefused, false, false, IDS_MSG_RESTORE_REFUSED, 0},
      {"the connection lost on the way", Kind::kRestore, NvrAnswer::kUnsent, false, false, IDS_MSG_CONNECT_FAILED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigReplace replace;
    EXPECT_FALSE(replace.Busy());
    Expect(replace.Begin(c.kind, true), {false, false, 0, 0});
    EXPECT_TRUE(replace.Busy()) << "OK, import and restore wait";
    EXPECT_TRUE(replace.Awaiting(c.kind));
    EXPECT_FALSE(replace.Awaiting(c.kind == Kind::kImport ? Kind::kRestore : Kind::kImport));
    if (!c.reread) {
      Expect(replace.Answered(c.answer), {false, true, c.said, 0});
      EXPECT_FALSE(replace.Busy());
      continue;
    }
    Expect(replace.Answered(c.answer), {true, false, 0, 0});
    EXPECT_TRUE(replace.Busy()) << "nothing is sent until the configuration was read again";
    EXPECT_TRUE(replace.Rereading());
    EXPECT_FALSE(replace.Awaiting(c.kind));
    // The pages no longer shown (the host hid them): the outcome is said without a reading.
    ConfigReplace hidden = replace;
    Expect(hidden.EndWithoutRereading(), {false, true, c.said, 0});
    EXPECT_FALSE(hidden.Busy());
    Expect(replace.Reread(c.read), {false, true, c.said, c.line});
    EXPECT_FALSE(replace.Busy());
  }
}

TEST(ConfigReplace, StepsOutOfTurnChangeNothing) {
  ConfigReplace replace;
  // Not sent: said at once, nothing under way.
  Expect(replace.Begin(Kind::kImport, false), {false, true, IDS_MSG_CONNECT_FAILED, 0});
  EXPECT_FALSE(replace.Busy());
  // Answers and readings that nothing waits for.
  Expect(replace.Answered(NvrAnswer::kTaken), {false, false, 0, 0});
  Expect(replace.Reread(true), {false, false, 0, 0});
  EXPECT_FALSE(replace.Busy());
  // A second answer while reading again, and a reading while the answer is awaited.
  replace.Begin(Kind::kRestore, true);
  Expect(replace.Reread(true), {false, false, 0, 0});
  Expect(replace.EndWithoutRereading(), {false, false, 0, 0});
  EXPECT_TRUE(replace.Awaiting(Kind::kRestore));
  replace.Answered(NvrAnswer::kTaken);
  Expect(replace.Answered(NvrAnswer::kRefused), {false, false, 0, 0});
  EXPECT_TRUE(replace.Rereading());
  // The link dropped: nothing under way any more.
  replace.Reset();
  EXPECT_FALSE(replace.Busy());
  Expect(replace.Reread(true), {false, false, 0, 0});
}
