// The pause before a device's next connection attempt, and what of its
// failures is news.
//
// The first pause follows a good answer; every failure after it, without a
// good answer between, doubles the pause up to the longest. A login is no
// good answer: a device that logs in and then fails the same way (an answer
// larger than the wire allows, an answer cut in the middle) would otherwise
// be logged in again every first pause for as long as it lasts. A failure is
// "the same again" when it has the code and reason of the one before and no
// good answer came between: it is neither logged nor reported again.
#pragma once

#include <string>

class ReconnectPause {
 public:
  ReconnectPause(int firstMs, int longestMs);

  struct Failure {
    int pauseMs = 0;        // before the next attempt
    bool repeated = false;  // the same failure as the one before, with no good answer between
    bool longer = false;    // the pause is longer than the one before
    int count = 0;          // failures since the last good answer, this one included
  };
  // A connection ended or could not be made; `what` tells the failure apart
  // (its code and reason).
  Failure Failed(const std::string& what);
  // After a refused login: the longest pause (the same password will be refused again).
  int Longest();
  // The device answered a request well: the next failure waits the first
  // pause again and is news. Returns the failures this ends (0: none).
  int Answered();

  int NextMs() const { return nextMs_; }

 private:
  const int firstMs_;
  const int longestMs_;
  int nextMs_;
  int lastMs_ = 0;
  std::string last_;
  int count_ = 0;
};
