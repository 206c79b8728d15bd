// A module page's place in the main window (its page rectangle). While the page
// is a child of the main window it keeps that place: a page that comes back
// from an extension monitor, where it was a window of its own covering the
// monitor, is put back there whatever the window system moves afterwards. On
// a monitor the page goes where the main window puts it.
#pragma once

#include <QRect>

class QWidget;

class CPagePlace {
 public:
  CPagePlace() = default;
  explicit CPagePlace(const QRect& place) : m_place(place) {}

  void Set(const QRect& place) { m_place = place; }
  const QRect& Get() const { return m_place; }

  // Called after the page moved or changed size: puts a page of the main
  // window back on its place; true when it did (the page lays out again then).
  bool Keep(QWidget* page) const;

 private:
  QRect m_place;
};
