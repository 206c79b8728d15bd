// How the TV-wall canvas looks, drawn with any painter (a window's or an
// image's): the grid in black, the selected monitor framed in red, every
// monitor a rectangle inset by one pixel inside its cells, white (no decoder),
// black (decoder bound) or yellow (playing, patrol), with its caption in red
// (a darker red on the light fills, where pure red reads poorly).
#pragma once

#include <QColor>
#include <QString>

#include "alarm_map_wall/tvwall/tv_wall_board.h"

class QPainter;

// The fill of a monitor in that state.
QColor MonitorFill(int status);

// The colour of a monitor's caption in that state: red, as dark as it must be
// to read on the monitor's fill (a contrast of 4.5 or more): pure red on
// black, a deep red on white and yellow.
QColor MonitorTextColour(int status);

// The caption of a monitor: nothing without a decoder; "Decoder:" and the
// decoder's name; then, on a line of its own, "Encoder:" and the camera's name
// (playing) or "Encoder:Patrol..." (patrol). A decoder or camera whose record
// has left the device list gives no name.
QString MonitorCaption(const CTVWallBoard& board, const MonitorInfo& monitor);

// Paints the board on a canvas of width x height pixels.
void PaintTVWall(QPainter& painter, const CTVWallBoard& board, int width, int height);
