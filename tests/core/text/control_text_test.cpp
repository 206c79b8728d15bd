/*
 * Tests SetControlText, which finds a window's child by the id that ctrlid::Set gave it, converts
 * GBK text for the Qt widget and reports whether a control was found. Panel is both a QWidget and
 * a CWnd wrapping itself, so it serves as that window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "core/text/control_text.h"
#include "platform/text/codepage.h"
#include "platform/windows/control_id.h"
#include "platform/windows/wnd.h"

namespace {
class Panel : public QWidget, public CWnd {
 public:
  Panel() : CWnd(this) {}
};
}  // namespace

TEST(SetControlText, SetsTheConvertedTextOfTheControl) {
  Panel panel;
  auto* label = new QLabel(&panel);
  ctrlid::Set(label, 1284);
  auto* button = new QPushButton(&panel);
  ctrlid::Set(button, 1000);

  EXPECT_TRUE(SetControlText(&panel, 1284, codepage::Utf8ToGbk("设备离线")));
  EXPECT_EQ(label->text(), QString::fromUtf8("设备离线"));
  EXPECT_TRUE(SetControlText(&panel, 1000, "OK"));
  EXPECT_EQ(button->text(), "OK");

  EXPECT_FALSE(SetControlText(&panel, 4242, "x"));
  EXPECT_FALSE(SetControlText(nullptr, 1284, "x"));
  EXPECT_EQ(label->text(), QString::fromUtf8("设备离线"));
}
