// The steps of the road tests that lock the console: the video toolbar's
// lock button, the unlock prompt (the login window's lock mode, its password
// typed), the program's message box and its OK.
#pragma once

#include "window_road_fixture.h"

class LockRoadTest : public WindowRoadTest {
 protected:
  // The video toolbar's "Lock Screen" on the first monitor.
  static QPoint LockButton();
  // The unlock or exit prompt: the login window's size, the program's title; 0 when none shows.
  uint32_t UnlockWindow() const { return x_->FindShown("Vemo", QSize(420, 300)); }
  // The unlock, opened from the lock button: its window (0 when none opens).
  uint32_t OpenUnlock();
  // Types `password` into the prompt's password box, then Return.
  void TypePassword(uint32_t window, const char* password);
  // Replaces what a box holds with `text`.
  void TypeInto(QPoint box, const char* text);
  // The program's message box (its title is the program's; it is smaller than the unlock).
  uint32_t MessageBox() const;
  // Waits for the message box with the text `textId`, and presses its OK.
  void AnswerMessageBox(UINT textId, const char* what);
};
