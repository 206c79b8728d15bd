/*
 * Keeps decoded pictures in one process-wide map keyed by path and guarded by a single mutex. A
 * most-recently-used list of paths drives eviction, and each picture has its own small
 * most-recently-used list of stretched copies. Each public call takes the lock and asks Current
 * for the entry as the file is now, checking it against the file's stamp. It then returns a QImage
 * that shares pixels with the cached one. Pictures or sizes beyond the pixel limit are returned
 * without being stored.
 */
#include "ui/pictures/picture_cache.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/files/file_api.h"

namespace picturecache {

namespace {

struct Entry {
  fileapi::FileStamp stamp;
  QImage picture;
  std::list<std::pair<QSize, QImage>> stretched;  // most recently used first
  // Lets the entry move or remove its path in `uses` in constant time. List iterators stay valid
  // through splice and through erasing other nodes.
  std::list<std::string>::iterator use;           // in Cache::uses
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, Entry> entries;
  std::list<std::string> uses;  // paths, most recently used first
  unsigned long long decodes = 0;
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // outlives every window that draws at exit
  return *cache;
}

QImage Decode(const std::string& path) {
  std::string bytes;
  // An unreadable file gives a null image; bytes that are no picture leave the image null too.
  if (!fileapi::ReadWhole(path, bytes)) return QImage();
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image;
}

bool Cacheable(const QImage& picture) {
  // The product is taken in 64 bits so that a huge width times height cannot overflow int. The
  // limit is 4096 * 2160 = 8,847,360 pixels.
  return static_cast<qint64>(picture.width()) * picture.height() <= kMaxCachedPixels;
}

// The entry of a file as it is now, made or remade when needed; null when the
// file is missing, not a picture or too large to keep (*uncached then holds
// what was decoded, if anything). Under the cache's lock.
Entry* Current(Cache& cache, const std::string& path, QImage* uncached) {
  const fileapi::FileStamp stamp = fileapi::Stamp(path);
  auto it = cache.entries.find(path);
  // A stamp with a negative size marks a missing file. A missing or changed file drops the entry
  // and its `uses` node together, keeping the two in step.
  if (it != cache.entries.end() && (stamp.size < 0 || !(it->second.stamp == stamp))) {
    cache.uses.erase(it->second.use);
    cache.entries.erase(it);
    it = cache.entries.end();
  }
  // A missing file returns without decoding and is not counted in `decodes`.
  if (stamp.size < 0) return nullptr;
  if (it == cache.entries.end()) {
    QImage picture = Decode(path);
    // Counted even when the decode fails or the picture is too large, so Decodes shows every read.
    ++cache.decodes;
    if (picture.isNull() || !Cacheable(picture)) {
      *uncached = std::move(picture);
      return nullptr;
    }
    // Evicts the least recently used path, the back of `uses`, before adding, so the map holds at
    // most kMaxPictures entries. The key is erased from the map before its string is popped.
    if (static_cast<int>(cache.entries.size()) >= kMaxPictures) {
      cache.entries.erase(cache.uses.back());
      cache.uses.pop_back();
    }
    cache.uses.push_front(path);
    Entry entry;
    entry.stamp = stamp;
    entry.picture = std::move(picture);
    entry.use = cache.uses.begin();
    // `use` was set to the node just pushed to the front, so the new entry and its path are
    // linked.
    it = cache.entries.emplace(path, std::move(entry)).first;
  } else {
    // On a hit the path moves to the front without copying or invalidating `use`.
    cache.uses.splice(cache.uses.begin(), cache.uses, it->second.use);
  }
  return &it->second;
}

QImage Stretch(const QImage& picture, const QSize& size) {
  // Same-size requests still convert, so every result has one of these two formats.
  const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (picture.size() == size) return picture.convertToFormat(format);
  return picture.convertToFormat(format).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage Picture(const std::string& path) {
  if (path.empty()) return QImage();
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  QImage uncached;
  Entry* entry = Current(cache, path, &uncached);
  return entry ? entry->picture : uncached;
}

QImage Stretched(const std::string& path, const QSize& size) {
  if (path.empty() || size.isEmpty()) return QImage();
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  QImage uncached;
  Entry* entry = Current(cache, path, &uncached);
  // A picture that is not kept is stretched on every call and nothing is stored.
  if (!entry) return uncached.isNull() ? QImage() : Stretch(uncached, size);
  for (auto it = entry->stretched.begin(); it != entry->stretched.end(); ++it) {
    if (it->first == size) {
      // The hit size moves to the front. `it` stays valid after the splice, so it still names the
      // stored copy.
      entry->stretched.splice(entry->stretched.begin(), entry->stretched, it);
      return it->second;
    }
  }
  QImage stretched = Stretch(entry->picture, size);
  // A stretched copy above the pixel limit is returned but not kept.
  if (static_cast<qint64>(size.width()) * size.height() > kMaxCachedPixels) return stretched;
  // With kSizesPerPicture sizes already kept, the least recently used one is dropped.
  if (static_cast<int>(entry->stretched.size()) >= kSizesPerPicture) entry->stretched.pop_back();
  entry->stretched.emplace_front(size, stretched);
  return stretched;
}

unsigned long long Decodes() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.decodes;
}

}  // namespace picturecache
