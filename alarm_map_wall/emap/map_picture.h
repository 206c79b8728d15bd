// CMapPicture: the picture of the map shown, decoded once and drawn stretched
// into the rectangle the map window gives, as quickly as a repaint needs.
//
// A floor plan can be a photograph of many megapixels. Loading reads the
// file's header first: a file that is missing, empty or no picture gives no
// picture (with a log line), and one larger than kMaxPixels is decoded at a
// half, a quarter or an eighth of its size (a picture that stays too large
// even so is refused). The picture is then decoded at once at a reduced size
// that still covers the view, and whole on a worker thread, which hands the
// result over through the ready callback; Take puts it in place. What is held
// is a set of levels, each half the one before, and drawing takes the
// smallest level at least as large as the rectangle drawn into.
//
// The picture's natural size (what the zoom steps are reckoned from) is the
// size it is decoded at whole.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QPainter;

class CMapPicture {
 public:
  static constexpr int64_t kMaxPixels = 8000LL * 6000;
  static constexpr int kMaxSide = 16384;

  // The levels of one picture, largest first.
  struct Levels {
    uint64_t generation = 0;
    std::vector<QImage> images;
  };
  // Called on the worker thread with the whole picture; the receiver hands it
  // to Take on the thread that draws.
  using ReadyCallback = std::function<void(std::shared_ptr<Levels>)>;

  CMapPicture() = default;
  ~CMapPicture();  // waits for the worker, which stops early
  CMapPicture(const CMapPicture&) = delete;
  CMapPicture& operator=(const CMapPicture&) = delete;

  void SetReadyCallback(ReadyCallback ready) { m_ready = std::move(ready); }

  // Loads the picture file (ANSI path) for a view of `view` pixels; the same
  // path as loaded keeps what is there. False when there is no picture.
  bool Load(const std::string& path, QSize view);
  void Clear();
  // Puts a worker's result in place: false when it is not for the picture
  // loaded last.
  bool Take(const std::shared_ptr<Levels>& levels);

  bool IsNull() const { return m_levels.empty(); }
  const std::string& Path() const { return m_path; }
  QSize NaturalSize() const { return m_natural; }
  // Changes whenever what Draw draws changes (a picture loaded, taken whole or cleared).
  uint64_t Serial() const { return m_serial; }
  // True once the whole picture is in place (not only the reduced one).
  bool IsWhole() const { return !m_levels.empty() && m_levels.front().size() == m_natural; }

  // Draws the picture stretched into `target`, only what falls into `clip`.
  void Draw(QPainter& painter, const QRect& target, const QRect& clip) const;

  // The size a picture of `size` is decoded at whole: itself, or halved one to
  // three times when it has more than kMaxPixels pixels or a side longer than
  // kMaxSide; an empty size when even an eighth is too large.
  static QSize DecodeSize(QSize size);

 private:
  void StartWorker(const std::string& nativePath, QSize natural, uint64_t generation);
  void ReapWorkers(bool all);

  std::string m_path;
  QSize m_natural;
  std::vector<QImage> m_levels;
  uint64_t m_generation = 0;
  uint64_t m_serial = 0;
  ReadyCallback m_ready;

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> m_workers;
  // The generation the workers work for; a worker for an older one stops.
  std::shared_ptr<std::atomic<uint64_t>> m_wanted = std::make_shared<std::atomic<uint64_t>>(0);
};
