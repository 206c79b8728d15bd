// The tests' answerer of Harlen's file pickers (support/modal_answerer.h):
// a picker takes the scripted path whether or not it was activated, its file
// name edit given the focus, before the answerer looked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <memory>

#include "common/temp_folder.h"
#include "harlen/link/controls/harlen_prompt.h"
#include "support/modal_answerer.h"

TEST(ModalAnswerer, APickerActivatedBeforeItsAnswerTakesThePath) {
  TempFolder folder;
  const std::string file = folder.File("config.xml");
  std::ofstream(file) << "<nvr />";
  QWidget parent;
  parent.show();

  // The answerer starts looking only once the picker is the active window.
  std::unique_ptr<ModalAnswerer> answerer;
  bool editFocused = false;
  QElapsedTimer shown;
  shown.start();
  QTimer look;
  look.setInterval(1);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (answerer != nullptr || picker == nullptr) return;
    if (!picker->isActiveWindow() && shown.elapsed() < 10000) return;  // no platform activation: answer all the same
    editFocused = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    answerer = std::make_unique<ModalAnswerer>();
    answerer->AnswerFile(QString::fromStdString(file));
  });
  look.start();

  const QString chosen = HarlenOpenFile(&parent, QString());
  ASSERT_TRUE(editFocused) << "the picker's file name edit had the focus before the answer";
  EXPECT_EQ(chosen.toStdString(), file);
}
