// Harlen's message boxes, questions and file pickers, with texts from its
// string table. The file pickers are Qt's own dialogs (not the desktop's), so
// they look and behave alike everywhere. Each waits for the unlock when the
// host's console is locked (platform/input_lock/lock_gate.h): the caller gets its answer
// then (No, or an empty path, when the parent went meanwhile).
#pragma once

#include <QString>

#include "platform/win_types.h"

class QWidget;

// A message with an OK button, captioned "系统配置". The buttons of the
// messages and questions read as Harlen's string table has them.
void HarlenMessage(QWidget* parent, UINT textId);
void HarlenMessage(QWidget* parent, const QString& text);
// A warning question with Yes and No: true for Yes.
bool HarlenAskYesNo(QWidget* parent, UINT textId, UINT captionId);

// The chosen file's native path; empty when cancelled. An empty filter shows every file.
QString HarlenOpenFile(QWidget* parent, const QString& filter);
QString HarlenSaveFile(QWidget* parent, const QString& filter);
