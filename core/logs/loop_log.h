// The log of a loop's conditions: a condition that a loop meets cycle after
// cycle (a stream that does not come, a drive it cannot measure, a start that
// keeps failing) is logged once when it begins and once when it ends, with
// the count of cycles that met it meanwhile; never once per cycle.
//
// A condition is named by its key (the caller's choice: what it is and whom
// it concerns, e.g. "wait\nPlan\nCam1"); its line is the one logged when it
// begins. The end line is that line followed by " -- over, met N times" (or
// "met once").
//
// Two ways to end a condition: by name (End), or by the cycle (EndCycle ends
// every condition not met since the last EndCycle, so a loop that simply no
// longer meets it, whatever path it takes, ends it). One loop's thread uses
// one CLoopLog; it is not shared between threads.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CLoopLog {
 public:
  CLoopLog() = default;
  CLoopLog(const CLoopLog&) = delete;
  CLoopLog& operator=(const CLoopLog&) = delete;

  // The condition `key` is met in this cycle: its line (printf-style) is
  // logged at `level` when it begins (the key was not met before). True when
  // it began (was logged).
  bool Met(const std::string& key, unsigned level, const char* format, ...) __attribute__((format(printf, 4, 5)));

  // Ends the condition `key` when it was met: logs its end line. True when it had begun.
  bool End(const std::string& key);
  // Ends every condition not met since the last EndCycle.
  void EndCycle();
  // Ends every condition (the loop stops).
  void EndAll();

  bool Active(const std::string& key) const { return conditions_.count(key) != 0; }
  // Cycles that met `key` since it began; 0 when it is not met.
  uint64_t Count(const std::string& key) const;

  // A key of several parts, each on its own line so that no two lists of
  // parts make the same key.
  template <class... Parts>
  static std::string Key(const Parts&... parts) {
    std::string key;
    ((key += std::string(parts), key += '\n'), ...);
    return key;
  }

 private:
  struct Condition {
    unsigned level = 6;
    std::string line;
    uint64_t count = 0;
    bool metThisCycle = true;
  };
  bool Begin(const std::string& key, unsigned level, std::string line);
  static void LogEnd(const Condition& condition);

  std::map<std::string, Condition> conditions_;
};
