/*
 * Loads a map picture in two stages and draws it. Load checks the file's size, then its header,
 * picks the whole-decode size with DecodeSize, and at once decodes a reduced level that still
 * covers the view. When that level is not the natural size, a worker thread decodes the picture
 * whole, builds halved levels down to 64 pixels, and hands them to the ready callback; Take puts
 * them in place. The object and its workers share m_wanted: each generation bump made by Clear
 * makes older workers stop, and Take refuses their results. Finished workers are joined during
 * later calls, and all of them at destruction.
 */
#include "alarm_map_wall/emap/map_picture.h"

#include <QImageReader>
#include <QPainter>

#include "core/logs/client_log.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

constexpr int kMaxReduction = 8;  // the picture decoders reduce by 1/2, 1/4 or 1/8 while decoding
constexpr int kSmallestLevel = 64;

// The picture decoders refuse pictures above an allocation limit (128 MB by
// default): the largest picture held whole, with its alpha, must fit.
void AllowLargestPicture() {
  // kMaxPixels times 4 bytes is 192,000,000 bytes, which is 183 MB after integer division, so 184
  // is needed. The limit is raised only when it is nonzero (0 means no limit) and below that.
  const int needed = static_cast<int>(CMapPicture::kMaxPixels * 4 / (1024 * 1024)) + 1;
  if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < needed)
    QImageReader::setAllocationLimit(needed);
}

// Rounds up. For example, 1001x999 reduced by 2 gives 501x500.
QSize Reduced(QSize size, int by) { return QSize((size.width() + by - 1) / by, (size.height() + by - 1) / by); }

bool Covers(QSize size, QSize view) { return size.width() >= view.width() && size.height() >= view.height(); }

// Pictures are drawn in the painter's own format, with alpha only where the file had it.
QImage ForDrawing(QImage image) {
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  return image.format() == format ? image : image.convertToFormat(format);
}

QImage Decode(const std::string& nativePath, QSize original, QSize size, QString* error) {
  QImageReader reader(QString::fromStdString(nativePath));
  reader.setAutoTransform(false);
  // The decoder is asked to scale only when a reduced size is wanted.
  if (size != original) reader.setScaledSize(size);
  QImage image = reader.read();
  if (image.isNull()) {
    if (error != nullptr) *error = reader.errorString();
    return image;
  }
  // A decoder that cannot reduce while decoding may give another size: the size asked for holds.
  if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return ForDrawing(std::move(image));
}

}  // namespace

CMapPicture::~CMapPicture() {
  m_wanted->store(0);  // no generation is 0: every worker stops at its next step
  ReapWorkers(true);
}

QSize CMapPicture::DecodeSize(QSize size) {
  if (!size.isValid() || size.isEmpty()) return QSize();
  // For example, 10000x8000 is 80M pixels, over the limit; halved it is 5000x4000, which is 20M
  // pixels and fits. A picture 20000x1000 has a side over 16384, so it comes out as 10000x500.
  for (int by = 1; by <= kMaxReduction; by *= 2) {
    const QSize reduced = Reduced(size, by);
    const int64_t pixels = static_cast<int64_t>(reduced.width()) * reduced.height();
    if (pixels <= kMaxPixels && reduced.width() <= kMaxSide && reduced.height() <= kMaxSide) return reduced;
  }
  return QSize();
}

void CMapPicture::Clear() {
  // The generation bump makes running workers stop and makes Take refuse their levels. The serial
  // bump marks a redraw. Only finished workers are joined here, so Clear never blocks.
  ++m_generation;
  ++m_serial;
  m_wanted->store(m_generation);
  m_path.clear();
  m_natural = QSize();
  m_levels.clear();
  ReapWorkers(false);
}

bool CMapPicture::Load(const std::string& path, QSize view) {
  // m_path is kept when a load fails, so a refused file is not tried again until Clear runs or
  // another path comes.
  if (path == m_path) return !m_levels.empty();  // loaded, or refused, already
  Clear();
  AllowLargestPicture();
  m_path = path;
  const int64_t bytes = fileapi::Size(path);
  if (bytes < 0) {
    WriteLog(6, "CMapDlg::ShowMap(): the map picture %s is missing", path.c_str());
    return false;
  }
  if (bytes == 0) {
    WriteLog(6, "CMapDlg::ShowMap(): the map picture %s is empty", path.c_str());
    return false;
  }
  const std::string native = paths::NativePath(path);
  QImageReader header(QString::fromStdString(native));
  header.setAutoTransform(false);
  const QSize original = header.size();
  if (!original.isValid() || original.isEmpty()) {
    WriteLog(6, "CMapDlg::ShowMap(): the map picture %s is not a picture (%s)", path.c_str(),
             codepage::FromQString(header.errorString()).c_str());
    return false;
  }
  m_natural = DecodeSize(original);
  if (m_natural.isEmpty()) {
    WriteLog(6, "CMapDlg::ShowMap(): the map picture %s is too large (%dx%d)", path.c_str(), original.width(),
             original.height());
    return false;
  }
  // The first decode: the smallest reduction of the whole that still covers the view.
  QSize first = m_natural;
  // For example, with a natural size of 4000x3000 and a view of 1000x700: 2000x1500 covers,
  // 1000x750 covers, and 500x375 does not, so the first decode is 1000x750.
  for (int by = 2; by <= kMaxReduction; by *= 2) {
    const QSize reduced = Reduced(m_natural, by);
    if (!Covers(reduced, view) || reduced.width() < kSmallestLevel || reduced.height() < kSmallestLevel) break;
    first = reduced;
  }
  QString error;
  QImage image = Decode(native, original, first, &error);
  if (image.isNull()) {
    WriteLog(6, "CMapDlg::ShowMap(): the map picture %s cannot be decoded (%s)", path.c_str(),
             error.toUtf8().constData());
    // m_natural is emptied so that NaturalSize gives no size when there is no picture.
    m_natural = QSize();
    return false;
  }
  if (original.width() > m_natural.width()) {
    WriteLog(6, "CMapDlg::ShowMap(): the map picture %s (%dx%d) is shown at %dx%d", path.c_str(), original.width(),
             original.height(), m_natural.width(), m_natural.height());
  }
  m_levels.push_back(std::move(image));
  ++m_serial;
  // When the first decode is already the natural size, it is the only level held and no worker
  // starts.
  if (first != m_natural) StartWorker(native, original, m_generation);
  return true;
}

// The thread copies everything it needs by value, including the shared wanted and done flags, and
// never touches this object. It checks that it is still wanted before decoding and before each
// halving. When the whole decode fails nothing is handed over, and the reduced level stays. done
// is set last on every path.
void CMapPicture::StartWorker(const std::string& nativePath, QSize original, uint64_t generation) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto wanted = m_wanted;
  const QSize natural = m_natural;
  ReadyCallback ready = m_ready;
  std::thread thread([nativePath, original, natural, generation, wanted, done, ready] {
    auto stillWanted = [&] { return wanted->load() == generation; };
    auto levels = std::make_shared<Levels>();
    levels->generation = generation;
    QString error;
    QImage whole = stillWanted() ? Decode(nativePath, original, natural, &error) : QImage();
    if (!whole.isNull()) {
      levels->images.push_back(std::move(whole));
    } else if (stillWanted()) {
      WriteLog(6, "CMapDlg::ShowMap(): the map picture %s cannot be decoded whole (%s); it stays reduced",
               nativePath.c_str(), error.toUtf8().constData());
    }
    while (!levels->images.empty() && stillWanted()) {
      const QImage& last = levels->images.back();
      const QSize half = Reduced(last.size(), 2);
      if (half.width() < kSmallestLevel || half.height() < kSmallestLevel) break;
      levels->images.push_back(last.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (!levels->images.empty() && stillWanted() && ready) ready(levels);
    done->store(true);
  });
  m_workers.push_back(Worker{std::move(thread), std::move(done)});
}

// all=true also joins running workers and is used only by the destructor. Otherwise only workers
// whose done flag is set are joined, so the join returns at once.
void CMapPicture::ReapWorkers(bool all) {
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (all || it->done->load()) {
      it->thread.join();
      it = m_workers.erase(it);
    } else {
      ++it;
    }
  }
}

// Results are replaced only by a current, non-empty set. The first image in that set is the
// natural size, so IsWhole becomes true after this.
bool CMapPicture::Take(const std::shared_ptr<Levels>& levels) {
  ReapWorkers(false);
  if (levels == nullptr || levels->generation != m_generation || levels->images.empty()) return false;
  m_levels = levels->images;
  ++m_serial;
  return true;
}

// Walks from the smallest level to the first that covers the target, falling back to the largest.
// The visible part is mapped into that level. For example, a 2000x1500 level in a 4000x3000 target
// gives sx = 0.5, so a visible strip starting 100 pixels into the target reads from source x 50.
// Smoothing is turned on only when the sizes differ.
void CMapPicture::Draw(QPainter& painter, const QRect& target, const QRect& clip) const {
  if (m_levels.empty() || target.isEmpty()) return;
  const QRect visible = target.intersected(clip);
  if (visible.isEmpty()) return;
  const QImage* level = &m_levels.front();
  for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
    if (Covers(it->size(), target.size())) {
      level = &*it;
      break;
    }
  }
  const double sx = static_cast<double>(level->width()) / target.width();
  const double sy = static_cast<double>(level->height()) / target.height();
  const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy, visible.width() * sx,
                      visible.height() * sy);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, level->size() != target.size());
  painter.drawImage(QRectF(visible), *level, source);
  painter.restore();
}
