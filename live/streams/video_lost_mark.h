// What a view of a stream shows while the stream has stopped (its connection
// broke, its server went away, it never came): the words "Video Lost" across
// the view, over the last picture when the keep-last-frame setting keeps it,
// else over black. A picture that stands still is then never taken for live
// video. The mark covers its view and follows its size, stays above the
// player drawn there (also one made later) and lets the mouse through to the
// pane below it. A view can say another word the same way (why its video is
// not shown), given as `text`.
#pragma once

#include <QWidget>

class CVideoLostMark : public QWidget {
  Q_OBJECT

 public:
  // A child of `view`, covering it; `overLastPicture` false: over black.
  // An empty `text` says "Video Lost".
  CVideoLostMark(QWidget* view, bool overLastPicture, const QString& text = QString());

  bool IsOverLastPicture() const { return m_bOverLastPicture; }
  void SetOverLastPicture(bool on);
  QString Text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_bOverLastPicture;
  QString m_text;
};
