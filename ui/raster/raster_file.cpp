/*
 * Wraps a C run-time FILE as the byte stream the image decoders read, passing each call straight
 * to the matching stdio function. A stream with no FILE never touches stdio: its calls return
 * false, 0, -1, EOF or null, and Eof reports true. Open records whether the stream owns its FILE,
 * so Close, which the destructor also runs, closes only a FILE the stream opened itself.
 */
#include "ui/raster/raster_file.h"

#include <string_view>

#include "platform/files/file_api.h"

bool CRasterIOFile::Open(const char* path, const char* mode) {
  // A second Open while a FILE is held is refused, so an owned handle is never overwritten.
  if (fp_ || !path || !mode) return false;
  // A picture is read only from a regular file (the decoder bounds its size).
  const bool reading = mode[0] == 'r' && std::string_view(mode).find('+') == std::string_view::npos;
  // Only read-only modes go through the data-file opener; a mode with '+' or not starting with 'r'
  // uses the general open.
  fp_ = reading ? fileapi::OpenDataFile(path, fileapi::kAnyDataFileSize) : fileapi::Open(path, mode);
  owns_ = fp_ != nullptr;
  return fp_ != nullptr;
}

bool CRasterIOFile::Close() {
  if (!fp_) return false;
  int rc = 0;
  // A FILE handed in by the caller stays open; only the pointer is dropped.
  if (owns_) rc = std::fclose(fp_);
  fp_ = nullptr;
  owns_ = false;
  return rc == 0;
}

size_t CRasterIOFile::Read(void* buffer, size_t size, size_t count) {
  if (!fp_ || !buffer) return 0;
  return std::fread(buffer, size, count, fp_);
}

size_t CRasterIOFile::Write(const void* buffer, size_t size, size_t count) {
  if (!fp_ || !buffer) return 0;
  return std::fwrite(buffer, size, count, fp_);
}

bool CRasterIOFile::Seek(long offset, int origin) {
  if (!fp_) return false;
  return std::fseek(fp_, offset, origin) == 0;
}

long CRasterIOFile::Tell() {
  if (!fp_) return -1;
  return std::ftell(fp_);
}

long CRasterIOFile::Size() {
  if (!fp_) return -1;
  // The position is restored afterwards, so at position 20 in a 100-byte file the call returns 100
  // and reading resumes at 20.
  long pos = std::ftell(fp_);
  if (pos < 0 || std::fseek(fp_, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(fp_);
  std::fseek(fp_, pos, SEEK_SET);
  return size;
}

bool CRasterIOFile::Flush() { return fp_ && std::fflush(fp_) == 0; }

bool CRasterIOFile::Eof() { return !fp_ || std::feof(fp_) != 0; }

long CRasterIOFile::Error() { return fp_ ? std::ferror(fp_) : -1; }

long CRasterIOFile::GetC() { return fp_ ? std::getc(fp_) : EOF; }

char* CRasterIOFile::GetS(char* text, int maxCount) {
  if (!fp_ || !text || maxCount <= 0) return nullptr;
  return std::fgets(text, maxCount, fp_);
}

long CRasterIOFile::Scanf(const char* format, void* output) {
  if (!fp_ || !format) return EOF;
  return std::fscanf(fp_, format, output);
}
