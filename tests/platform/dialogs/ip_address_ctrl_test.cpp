// The IPv4 address control: typing moves from field to field, values are
// bounded, and the dotted text goes in and out.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/dialogs/ip_address_ctrl.h"
#include "platform/windows/window_text.h"

TEST(IpAddressCtrl, TypedDigitsAndDotsFillTheFourFields) {
  CIPAddressCtrl control;
  control.show();
  control.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
  EXPECT_TRUE(control.IsBlank());
  control.Field(0)->setFocus();
  QTest::keyClicks(control.Field(0), "192");  // a third digit moves on
  ASSERT_TRUE(control.Field(1)->hasFocus());
  QTest::keyClicks(control.Field(1), "168.");  // a dot moves on
  ASSERT_TRUE(control.Field(2)->hasFocus());
  QTest::keyClicks(control.Field(2), "1.");
  QTest::keyClicks(control.Field(3), "20");
  EXPECT_EQ(control.Text(), QStringLiteral("192.168.1.20"));
  BYTE b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  EXPECT_EQ(control.GetAddress(b0, b1, b2, b3), 4);
  EXPECT_EQ(b3, 20);
  // Only digits are taken.
  control.ClearAddress();
  QTest::keyClicks(control.Field(0), "a-1x");
  EXPECT_EQ(control.Field(0)->text(), QStringLiteral("1"));
}

TEST(IpAddressCtrl, BlankFieldsAndValuesAbove255) {
  CIPAddressCtrl control;
  control.Field(1)->setText(QStringLiteral("300"));
  EXPECT_FALSE(control.IsBlank());
  BYTE b0 = 9, b1 = 0, b2 = 9, b3 = 9;
  EXPECT_EQ(control.GetAddress(b0, b1, b2, b3), 1);
  EXPECT_EQ(b0, 0);
  EXPECT_EQ(b1, 255);
  EXPECT_EQ(control.Text(), QStringLiteral("0.255.0.0"));
}

TEST(IpAddressCtrl, WindowTextIsTheDottedAddress) {
  QWidget page;
  CIPAddressCtrl control(&page);
  SetWindowTextW(&control, QStringLiteral("10.1.2.3"));
  EXPECT_EQ(GetWindowTextW(&control), QStringLiteral("10.1.2.3"));
  for (const char* bad : {"10.1.2", "10.1.2.256", "a.b.c.d", "", "1.2.3.4.5"}) {
    SetWindowTextW(&control, QString::fromLatin1(bad));
    EXPECT_TRUE(control.IsBlank()) << bad;
    EXPECT_EQ(GetWindowTextW(&control), QString()) << bad;
  }
}

// A field still being edited when the control goes (alone, or with its
// window) finishes its editing while QWidget's destructor deletes it: the
// control is gone by then and must not be reached (the sanitizer build sees it).
TEST(IpAddressCtrl, GoesWhileAFieldIsBeingEdited) {
  for (const bool withWindow : {false, true}) {
    auto* window = new QWidget;
    auto* control = new CIPAddressCtrl(window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    control->Field(3)->setFocus();
    QTest::keyClicks(control->Field(3), "300");  // the last field keeps the focus
    ASSERT_TRUE(control->Field(3)->hasFocus());
    if (!withWindow) {
      delete control;
      EXPECT_TRUE(window->findChildren<QLineEdit*>().isEmpty());
    }
    delete window;
  }
}
