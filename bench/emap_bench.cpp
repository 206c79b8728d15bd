// The e-map's drawing, timed on the UI thread: a floor plan of 8000 x 6000
// pixels (a JPG of many drawn rooms) with 500 camera points and their names,
// in a map window of 1600 x 900.
//
//   emap_bench [runs=7] [points=500]
//
//   first paint   from showing the map (the picture's file not yet read) to
//                 the first finished repaint of the window, a new window each
//                 run; beside it the reference: the picture decoded whole and
//                 drawn stretched with the points, as a plain program would.
//                 Also when the whole picture is in place (the worker's time).
//   zoom, move    each repaint of a zoom step (ten in, ten out) and of a move
//                 (60 moves of 25 pixels) with the whole picture in place;
//                 the reference draws the whole picture stretched into the
//                 zoomed rectangle each time.
//   blink tick    the UI-thread time of one tick of the main window's alarm
//                 timer: the alarm looks of 1, 20 or all alarmed devices set
//                 and the window repainted, with the map at rest and zoomed;
//                 the reference repaints the whole window for each device.
// Figures are medians (and the slowest) in milliseconds. The machine's load
// average is printed: other work on the machine slows every figure.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_geometry.h"
#include "alarm_map_wall/emap/map_store.h"
#include "common/temp_folder.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "ui/pictures/picture_resource.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  std::vector<double> values;
  void Add(double ms) { values.push_back(ms); }
  double Median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void Print(const char* what, const Figures& ours, const Figures& reference, double goal) {
  const double ratio = reference.Median() > 0 ? ours.Median() / reference.Median() : 0;
  std::printf(
      "%-34s ours %8.2f ms (slowest %8.2f)   reference %8.2f ms (slowest %8.2f)   ratio %.3f   goal %.0f ms: %s\n",
      what, ours.Median(), ours.Max(), reference.Median(), reference.Max(), ratio, goal,
      ours.Median() < goal ? "met" : "NOT met");
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

// A floor plan: rooms, walls and furniture over the whole picture, so the
// picture is a real photograph-sized JPG (several megabytes).
void MakePlan(const std::string& path) {
  QImage plan(8000, 6000, QImage::Format_RGB32);
  plan.fill(QColor(250, 250, 246));
  QPainter p(&plan);
  QRandomGenerator random(7);
  for (int y = 0; y < 6000; y += 500) {
    for (int x = 0; x < 8000; x += 500) {
      p.fillRect(x + 20, y + 20, 460, 460, QColor::fromHsv(random.bounded(360), 30, 240));
      for (int k = 0; k < 12; ++k)
        p.fillRect(x + 40 + random.bounded(380), y + 40 + random.bounded(380), 40, 30, QColor(150, 140, 120));
      p.setPen(QPen(QColor(60, 67, 80), 12));
      p.drawRect(x + 10, y + 10, 480, 480);
    }
  }
  p.end();
  QImageWriter writer(QString::fromStdString(path), "jpg");
  writer.setQuality(85);
  if (!writer.write(plan)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

struct Setup {
  TempFolder folder;
  std::string build = paths::ProgramFolder();
  std::vector<std::string> names;
  std::string plan;

  explicit Setup(int points) {
    dlgtemplate::SetFolder(dlgtemplate::Folder());
    stringtable::SetFolder(paths::NativePath(build + "Lang/"));
    LoadLanguageLibrary("LangEn.dll");
    namespace fs = std::filesystem;
    fs::create_directories(folder.File("MapData"));
    fs::create_directories(folder.File("Images"));
    for (const char* icon : {"Point.png", "camera.png", "camera_alarm.png"})
      fs::copy_file(paths::NativePath(build + "MapData/" + icon), folder.File(std::string("MapData/") + icon));
    for (const char* cursor : {"aero_arrow.cur", "big.cur", "small.cur", "hand.cur"})
      fs::copy_file(paths::NativePath(build + "Images/" + cursor), folder.File(std::string("Images/") + cursor));
    paths::SetProgramFolder(folder.Path());
    plan = folder.File("plan.jpg");
    MakePlan(plan);
    CMapStore store;
    store.AddMap("Plant", paths::FromNativePath(plan), 0, "", POINT{});
    QRandomGenerator random(11);
    for (int i = 0; i < points; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Camera %03d", i + 1);
      names.emplace_back(name);
      store.PlacePoint("Plant", name, POINT{20 + random.bounded(kWidth - 40), 30 + random.bounded(kHeight - 50)});
    }
    store.Save(paths::ProgramFolder());
  }
};

struct Window {
  QWidget parent;
  std::unique_ptr<CMapDlg> map;
  Window() {
    parent.resize(kWidth, kHeight);
    parent.show();
    map = std::make_unique<CMapDlg>(&parent);
    map->Create(CMapDlg::IDD, &parent);
    map->SetPlaceRect(QRect(0, 0, kWidth, kHeight));
    map->show();
    QApplication::processEvents();
  }
};

// The reference's drawing: the whole picture stretched into `target` and the
// points with their names, all of it at every repaint.
void ReferencePaint(QImage& canvas, const QImage& picture, const QRect& target, const CMapStore& store,
                    const QImage& icon) {
  QPainter p(&canvas);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(target, picture);
  for (const MapDevInfo& point : store.Points()) {
    const POINT corner = mapgeom::IconCorner(POINT{point.x, point.y});
    p.drawImage(corner.x, corner.y, icon);
    const QString name =
        QString::fromLatin1(FieldText(point.szDevName).data(), static_cast<int>(FieldText(point.szDevName).size()));
    const QFontMetrics metrics = p.fontMetrics();
    const RECT box = mapgeom::NameBox(POINT{point.x, point.y}, SIZE{metrics.horizontalAdvance(name), metrics.height()});
    const QRect r(box.left, box.top, box.right - box.left, box.bottom - box.top);
    p.fillRect(r, Qt::white);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, name);
  }
}

void WaitWhole(CMapDlg& map) {
  QElapsedTimer limit;
  limit.start();
  while (!map.Picture().IsWhole() && limit.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int points = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
  std::printf("e-map: 8000x6000 JPG, %d points, window %dx%d, %d runs, load average %s\n", points, kWidth, kHeight,
              runs, LoadAverage().c_str());
  Setup setup(points);
  std::printf("picture file: %.1f MB\n", std::filesystem::file_size(setup.plan) / 1e6);

  // First paint, and the whole picture.
  Figures first, whole, firstRef;
  for (int run = 0; run < runs; ++run) {
    Window window;
    const auto start = Clock::now();
    window.map->ShowMap("Plant");
    window.map->repaint();
    first.Add(Ms(Clock::now() - start));
    WaitWhole(*window.map);
    whole.Add(Ms(Clock::now() - start));
  }
  const QImage icon = LoadPictureFile(paths::ProgramFolder() + "MapData\\camera.png");
  {
    Window window;
    for (int run = 0; run < runs; ++run) {
      QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
      const auto start = Clock::now();
      const QImage picture(QString::fromStdString(setup.plan));
      ReferencePaint(canvas, picture, QRect(0, 0, kWidth, kHeight), window.map->Store(), icon);
      firstRef.Add(Ms(Clock::now() - start));
    }
  }
  Print("first paint", first, firstRef, 200);
  std::printf("%-34s %8.2f ms (the worker's decode, not on the UI thread)\n", "whole picture in place", whole.Median());

  // Zoom and move repaints, and the blink ticks.
  Window window;
  window.map->ShowMap("Plant");
  WaitWhole(*window.map);
  CMapDlg& map = *window.map;
  const QImage picture(QString::fromStdString(setup.plan));
  auto timedRepaint = [&](Figures& ours, Figures& reference) {
    const auto start = Clock::now();
    map.repaint();
    ours.Add(Ms(Clock::now() - start));
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    const auto refStart = Clock::now();
    ReferencePaint(canvas, picture, map.PictureRect(), map.Store(), icon);
    reference.Add(Ms(Clock::now() - refStart));
  };
  const QPoint empty(5, 5);  // no icon there
  Figures zoom, zoomRef, pan, panRef;
  for (int round = 0; round < std::max(1, runs / 3); ++round) {
    map.SetCursorMode(CMapDlg::kModeZoomIn);
    for (int i = 0; i < 10; ++i) {
      map.OnLButtonDown(empty);
      timedRepaint(zoom, zoomRef);
    }
    map.SetCursorMode(CMapDlg::kModeMove);
    map.OnLButtonDown(QPoint(800, 450));
    for (int i = 0; i < 60; ++i) {
      const int step = (i / 15) % 2 == 0 ? 25 : -25;
      map.OnMouseMove(QPoint(800 + (i % 15) * step, 450 + (i % 15) * step / 2));
      timedRepaint(pan, panRef);
    }
    map.OnLButtonUp();
    map.SetCursorMode(CMapDlg::kModeZoomOut);
    for (int i = 0; i < 10; ++i) {
      map.OnLButtonDown(empty);
      timedRepaint(zoom, zoomRef);
    }
  }
  Print("zoom repaint", zoom, zoomRef, 16);
  Print("move repaint", pan, panRef, 16);

  // Blink ticks: the looks set as the main window's timer sets them, then the
  // window's pending repaint done, all on the UI thread.
  for (const bool zoomed : {false, true}) {
    for (const int alarmed : {1, 20, points}) {
      Figures tick, tickRef;
      for (int t = 0; t < 10; ++t) {
        map.SetCursorMode(CMapDlg::kModePointer);
        if (zoomed) {
          map.SetCursorMode(CMapDlg::kModeZoomIn);
          map.OnLButtonDown(empty);
        }
        QApplication::processEvents();
        const auto start = Clock::now();
        for (int d = 0; d < alarmed; ++d) map.SetDeviceAlarm(setup.names[d].c_str(), (t + 1) % 2);
        QApplication::processEvents();  // the repaint the looks asked for
        tick.Add(Ms(Clock::now() - start));
        const auto refStart = Clock::now();
        for (int d = 0; d < alarmed; ++d) map.repaint();  // the whole window for each device
        tickRef.Add(Ms(Clock::now() - refStart));
      }
      char what[64];
      std::snprintf(what, sizeof what, "blink tick, %d alarmed%s", alarmed, zoomed ? ", zoomed" : "");
      Print(what, tick, tickRef, 5);
    }
  }
  return 0;
}
