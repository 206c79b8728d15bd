/*
 * Turns a time_t into the local calendar fields the record schedule reads, builds one from local
 * fields through mktime, and supplies the default environment that forwards clock and drive
 * queries to the system.
 */
#include "records/recording/rec_environment.h"

#include "platform/files/storage_drive.h"

namespace {

class SystemEnvironment : public IRecEnvironment {
 public:
  RecNow Now() override { return RecNowAt(time(nullptr)); }
  bool FreeBytes(const std::string& path, uint64_t* bytes) override { return storage::FreeBytes(path, bytes); }
  bool TotalBytes(const std::string& path, uint64_t* bytes) override { return storage::TotalBytes(path, bytes); }
  bool SameDrive(const std::string& a, const std::string& b) override { return storage::SameDrive(a, b); }
};

}  // namespace

RecNow RecNowAt(time_t moment) {
  struct tm local {};
  // localtime_r fills a tm owned by the caller, so threads do not share the static buffer that
  // localtime uses.
  localtime_r(&moment, &local);
  RecNow now;
  now.year = local.tm_year + 1900;
  now.month = local.tm_mon + 1;
  now.day = local.tm_mday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  now.second = local.tm_sec;
  // tm_wday counts 0 for Sunday, so Sunday becomes 1 and Saturday 7.
  now.dayOfWeek = local.tm_wday + 1;
  now.epochSeconds = static_cast<double>(moment);
  return now;
}

RecNow RecNowLocal(int year, int month, int day, int hour, int minute, int second) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies to the given local time.
  local.tm_isdst = -1;
  return RecNowAt(mktime(&local));
}

IRecEnvironment& SystemRecEnvironment() {
  static SystemEnvironment environment;
  return environment;
}
