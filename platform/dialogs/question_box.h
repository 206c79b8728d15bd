// A question the program asks in a box of the toolkit's own, through the
// gate of the program's messages (platform/input_lock/lock_gate.h): it is asked once the
// console is unlocked and no other message stands, and while it is asked,
// every other message waits for its answer.
#pragma once

#include <QMessageBox>
#include <QString>

// The button pressed, or `gone` when the question could not be asked (its
// parent went while it waited, or the program ends).
QMessageBox::StandardButton AskQuestion(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton gone);
