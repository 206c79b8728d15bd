/*
 * Keeps a map from key to condition. Met logs and stores a condition the first time its key is
 * seen, and afterwards only counts it and marks it met in this cycle. End, EndCycle and EndAll
 * each log the end line through LogEnd and erase the entry.
 */
#include "core/logs/loop_log.h"

#include <cstdarg>
#include <cstdio>

#include "core/logs/client_log.h"

bool CLoopLog::Met(const std::string& key, unsigned level, const char* format, ...) {
  auto found = conditions_.find(key);
  if (found != conditions_.end()) {
    ++found->second.count;
    found->second.metThisCycle = true;
    // Already begun, so the format is not even expanded.
    return false;
  }
  char line[2048];
  va_list args;
  va_start(args, format);
  // Lines longer than 2047 characters are cut; an encoding error gives an empty line.
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return Begin(key, level, n < 0 ? std::string() : std::string(line));
}

bool CLoopLog::Begin(const std::string& key, unsigned level, std::string line) {
  WriteLog(level, "%s", line.c_str());
  Condition condition;
  condition.level = level;
  condition.line = std::move(line);
  condition.count = 1;
  // A new condition starts with metThisCycle true, so the next EndCycle keeps it.
  conditions_.emplace(key, std::move(condition));
  return true;
}

void CLoopLog::LogEnd(const Condition& condition) {
  if (condition.count == 1) {
    WriteLog(condition.level, "%s -- over, met once", condition.line.c_str());
  } else {
    WriteLog(condition.level, "%s -- over, met %llu times", condition.line.c_str(),
             static_cast<unsigned long long>(condition.count));
  }
}

bool CLoopLog::End(const std::string& key) {
  auto found = conditions_.find(key);
  if (found == conditions_.end()) return false;
  LogEnd(found->second);
  conditions_.erase(found);
  return true;
}

void CLoopLog::EndCycle() {
  for (auto it = conditions_.begin(); it != conditions_.end();) {
    // For example, a key met in cycles 1 to 3 and not in 4 is ended by the EndCycle after cycle 4
    // with "met 3 times".
    if (it->second.metThisCycle) {
      it->second.metThisCycle = false;
      ++it;
      continue;
    }
    LogEnd(it->second);
    it = conditions_.erase(it);
  }
}

void CLoopLog::EndAll() {
  for (const auto& [key, condition] : conditions_) LogEnd(condition);
  conditions_.clear();
}

uint64_t CLoopLog::Count(const std::string& key) const {
  const auto found = conditions_.find(key);
  // An unknown key gives 0; one that has begun gives at least 1.
  return found == conditions_.end() ? 0 : found->second.count;
}
