/*
 * Moves an import or restore from idle, through awaiting the NVR's answer, to rereading the
 * configuration. Each step returns a Next that the window acts on.
 */
#include "harlen/link/main/config_replace.h"

#include "harlen/link/entry/harlen_strings.h"

ConfigReplace::Next ConfigReplace::Begin(Kind kind, bool sent) {
  Next next;
  if (!sent) {
    state_ = State::kIdle;
    next.ended = true;
    next.text = IDS_MSG_CONNECT_FAILED;
    return next;
  }
  kind_ = kind;
  state_ = State::kAwaiting;
  return next;
}

ConfigReplace::Next ConfigReplace::Answered(NvrAnswer answer) {
  Next next;
  // An answer that arrives outside the awaiting state yields an empty Next, so a late or repeated
  // answer changes nothing.
  if (state_ != State::kAwaiting) return next;
  if (answer == NvrAnswer::kRefused || answer == NvrAnswer::kUnsent) {
    // Nothing changed on the NVR: the records still hold what it holds.
    state_ = State::kIdle;
    next.ended = true;
    if (answer == NvrAnswer::kUnsent) {
      next.text = IDS_MSG_CONNECT_FAILED;
    } else {
      next.text = kind_ == Kind::kImport ? IDS_MSG_IMPORT_REFUSED : IDS_MSG_RESTORE_REFUSED;
    }
    return next;
  }
  answer_ = answer;
  state_ = State::kRereading;
  next.reread = true;
  return next;
}

ConfigReplace::Next ConfigReplace::Reread(bool read) {
  // The outcome is reported only from the rereading state; Reread adds a line saying whether the
  // configuration could be read again.
  Next next = End();
  if (next.ended) next.line = read ? IDS_MSG_CONFIG_REREAD : IDS_MSG_CONFIG_UNREAD;
  return next;
}

ConfigReplace::Next ConfigReplace::End() {
  Next next;
  if (state_ != State::kRereading) return next;
  state_ = State::kIdle;
  next.ended = true;
  // kUnanswered counts as not taken: an unanswered import reports IDS_MSG_IMPORT_UNANSWERED.
  const bool taken = answer_ == NvrAnswer::kTaken;
  if (kind_ == Kind::kImport) {
    next.text = taken ? IDS_MSG_IMPORT_TAKEN : IDS_MSG_IMPORT_UNANSWERED;
  } else {
    next.text = taken ? IDS_MSG_RESTORE_TAKEN : IDS_MSG_RESTORE_UNANSWERED;
  }
  return next;
}
