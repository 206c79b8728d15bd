// The skinned controls, painted offscreen and checked by their pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include "common/temp_folder.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_file_button.h"
#include "ui/controls/transparent_static.h"
#include "ui/pages/splash_dlg.h"
#include "ui/pictures/gdi_manager.h"
#include "ui/pictures/picture_resource.h"
#include "ui/skin/skin_group_box.h"

namespace {

// The three colours differ clearly in each channel, so a pixel shows which source painted it.
const QColor kRed(200, 40, 40);
const QColor kGreen(20, 160, 60);
const QColor kBlue(30, 60, 200);

// A program folder of its own with picture files made here.
class SkinTest : public ::testing::Test {
 protected:
  // Points the program folder at this fixture's folder and creates the subfolders that the tests
  // save their pictures into.
  void SetUp() override {
    paths::SetProgramFolder(folder.Path());
    fileapi::MakeDirectory(folder.File("Resources"));
    fileapi::MakeDirectory(folder.File("Resources/png"));
    fileapi::MakeDirectory(folder.File("Images"));
  }
  // Resets the program folder so later tests do not resolve paths against this fixture's folder.
  void TearDown() override { paths::SetProgramFolder(""); }

  // A 20 x 10 face: opaque colour on the left 15 columns, transparent after.
  void WriteFace(const std::string& path, QColor colour) {
    QImage face(20, 10, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    // The last 5 columns stay transparent, which lets the tests see through the face to the
    // background.
    QPainter(&face).fillRect(0, 0, 15, 10, colour);
    ASSERT_TRUE(face.save(QString::fromStdString(path), "PNG"));
  }

  // grab() paints the widget into a pixmap; converting it to a QImage allows reading single
  // pixels.
  static QImage Render(QWidget& widget) { return widget.grab().toImage(); }

  TempFolder folder;
};

}  // namespace

TEST_F(SkinTest, GdiManagerStretchesDrawsAtNaturalSizeAndSkipsMissingFiles) {
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(kBlue);
  // The file is saved with forward slashes but looked up below through a backslash path, so the
  // manager must accept that form.
  ASSERT_TRUE(picture.save(QString::fromStdString(folder.File("Images/Pagebk.png"))));
  std::string path = paths::ProgramFolder() + "Images\\Pagebk.png";  // the program's Windows form

  QImage target(40, 20, QImage::Format_RGB32);
  target.fill(kGreen);
  CGdiManger gdi;
  {
    QPainter painter(&target);
    // This rectangle is 20 x 10 at (10, 5), so (29, 14) is its last pixel and (30, 15) lies just
    // outside.
    gdi.DrawImageFile(path, RECT{10, 5, 30, 15}, &painter);
    // Drawn at its own 4 x 2 size from the origin, so (3, 1) is inside and (4, 2) is outside.
    gdi.DrawImageFileAt(path, POINT{0, 0}, &painter);
    // This call covers the whole target, so any drawing from a missing file would show at (35,
    // 19), which no other call reaches.
    gdi.DrawImageFile(paths::ProgramFolder() + "Images\\Missing.jpg", RECT{0, 0, 40, 20}, &painter);
    gdi.DrawImageFile(path, RECT{35, 0, 35, 20}, &painter);  // no width: nothing
    // A null painter must be ignored rather than dereferenced.
    gdi.DrawImageFile(path, RECT{0, 0, 40, 20}, nullptr);
  }
  EXPECT_EQ(target.pixelColor(29, 14), kBlue);  // stretched to 20 x 10
  EXPECT_EQ(target.pixelColor(30, 15), kGreen);
  EXPECT_EQ(target.pixelColor(3, 1), kBlue);  // natural size 4 x 2
  EXPECT_EQ(target.pixelColor(4, 2), kGreen);
  EXPECT_EQ(target.pixelColor(35, 19), kGreen);  // the missing file left the target alone

  wchar_t* wide = CGdiManger::AnsiToWide("\xb1\xb1\xbe\xa9");  // GBK 北京
  EXPECT_EQ(std::wstring(wide), L"北京");
  // The caller owns the returned buffer and frees it with delete[].
  delete[] wide;
}

TEST_F(SkinTest, ImageButtonLooksNormalPressedHoverDisabledAndAlternate) {
  WriteFace(PictureResourcePath(500, "PNG"), kRed);
  WriteFace(PictureResourcePath(501, "PNG"), kBlue);
  QWidget parent;
  parent.resize(60, 30);
  CImageButton button(&parent);
  // The button is 22 x 12 and the face is 20 x 10, so the button is slightly larger than its
  // picture.
  button.setGeometry(5, 5, 22, 12);
  QImage parentPixels(60, 30, QImage::Format_ARGB32_Premultiplied);
  parentPixels.fill(kGreen);
  // The green image stands in for the parent's pixels behind the button.
  button.SetBackgroundDC(parentPixels);
  ASSERT_TRUE(button.SetImageResource(500, "PNG"));
  ASSERT_TRUE(button.SetAltImageResource(501, "PNG"));
  parent.show();

  QImage normal = Render(button);
  EXPECT_EQ(normal.pixelColor(0, 0), kRed);
  EXPECT_EQ(normal.pixelColor(16, 5), kGreen);  // transparent part of the face shows the parent

  button.setDown(true);
  QImage pressed = Render(button);
  EXPECT_EQ(pressed.pixelColor(0, 0), kGreen);  // face moved by one pixel
  EXPECT_EQ(pressed.pixelColor(1, 1), kRed);
  button.setDown(false);

  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(button.GetTextColor(), CImageButton::kHoverTextColor);
  QImage hover = Render(button);
  // Worked: red 200 x 1.05 + 0.05 x 255 = 222.75, rounded to 223; green and blue 40 x 1.05 + 12.75
  // = 54.75, rounded to 55.
  EXPECT_EQ(hover.pixelColor(0, 0), QColor(223, 55, 55));  // x 1.05 + 0.05

  // Mode 2 turns the face grey, as the checks below show.
  button.SetButtonMode(2);
  QImage disabled = Render(button);
  // Worked: 0.3 x 200 + 0.59 x 40 + 0.11 x 40 = 60 + 23.6 + 4.4 = 88 in every channel.
  EXPECT_EQ(disabled.pixelColor(0, 0), QColor(88, 88, 88));  // 0.3 R + 0.59 G + 0.11 B
  button.setDown(true);
  EXPECT_EQ(Render(button).pixelColor(0, 0), QColor(88, 88, 88));  // whatever the mouse does
  button.setDown(false);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  // Leaving the button clears the hover text colour back to 0.
  EXPECT_EQ(button.GetTextColor(), 0u);
  button.SetButtonMode(0);
  // With toggling on, each click flips between face 0 (red) and the alternate face 1 (blue).
  button.EnableToggle(TRUE);
  button.click();
  EXPECT_EQ(button.GetCurType(), 1);
  EXPECT_EQ(Render(button).pixelColor(0, 0), kBlue);
  button.click();
  EXPECT_EQ(Render(button).pixelColor(0, 0), kRed);

  // A colour set explicitly is no longer cleared when the mouse leaves.
  button.SetTextColor(CImageButton::kHoverTextColor);  // pinned
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.GetTextColor(), CImageButton::kHoverTextColor);
}

TEST_F(SkinTest, ImageButtonWithoutAPictureDrawsOnlyItsCaptionAndCannotToggle) {
  QWidget parent;
  parent.resize(100, 40);
  CImageButton button(&parent);
  button.setGeometry(0, 0, 100, 40);
  QImage parentPixels(100, 40, QImage::Format_ARGB32_Premultiplied);
  parentPixels.fill(kGreen);
  button.SetBackgroundDC(parentPixels);
  EXPECT_FALSE(button.SetImageResource(999, "PNG"));  // missing
  // The file exists but holds 13 bytes of text, so it fails to load as a picture rather than as a
  // missing file.
  ASSERT_TRUE(fileapi::WriteWhole(PictureResourcePath(998, "PNG"), "not a picture", 13));
  EXPECT_FALSE(button.SetImageResource(998, "PNG"));
  EXPECT_FALSE(button.SetAltImageResource(998, "PNG"));
  // Without a loaded face, toggling is refused and the type stays 0.
  button.EnableToggle(TRUE);
  button.click();
  EXPECT_EQ(button.GetCurType(), 0);
  parent.show();

  QImage plain = Render(button);
  // With no picture and no caption, only the background shows; every 7th column of the middle row
  // is sampled.
  for (int x = 0; x < 100; x += 7) EXPECT_EQ(plain.pixelColor(x, 20), kGreen);
  button.SetCaptionW(L"MMMM");
  // 0x0000FF produces red pixels, so the value keeps red in its low byte.
  button.SetTextColor(0x0000FF);
  QImage captioned = Render(button);
  int red = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) red += captioned.pixelColor(x, y).red() > 150 ? 1 : 0;
  }
  EXPECT_GT(red, 10);
  // The caption is drawn away from the corner, which still shows the background.
  EXPECT_EQ(captioned.pixelColor(2, 2), kGreen);
}

TEST_F(SkinTest, TransparentStaticFormatFollowsTheStyleBits) {
  EXPECT_EQ(StaticTextFormat(SS_LEFT), DT_WORDBREAK);
  EXPECT_EQ(StaticTextFormat(SS_CENTERIMAGE), DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(StaticTextFormat(SS_RIGHT | SS_NOPREFIX), DT_RIGHT | DT_NOPREFIX | DT_WORDBREAK);
  EXPECT_EQ(StaticTextFormat(SS_CENTER), DT_CENTER | DT_WORDBREAK);
  EXPECT_EQ(StaticTextFormat(SS_ENDELLIPSIS), DT_WORD_ELLIPSIS | DT_END_ELLIPSIS);
  EXPECT_EQ(StaticTextFormat(SS_PATHELLIPSIS), DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);

  // SS_CENTERIMAGE draws one vertically centred line over the parent, no background.
  QWidget parent;
  parent.resize(200, 60);
  CTransparentStatic label(&parent, SS_CENTERIMAGE);
  label.setGeometry(0, 0, 200, 60);
  label.SetText("Device list");
  QPalette pal = label.palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  label.setPalette(pal);
  QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  // Only DrawChildren is passed, without DrawWindowBackground, so any black pixels left show that
  // no background was painted.
  label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // The start values stay as they are when no bright pixel is found, which the assertion on bottom
  // detects.
  int top = 60, bottom = -1;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (image.pixelColor(x, y).lightness() > 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(bottom, 0);
  // The middle of the bright rows must lie within 4 pixels of row 30, the middle of the 60-pixel
  // height.
  EXPECT_NEAR((top + bottom) / 2.0, 30.0, 4.0);
  EXPECT_LT(bottom - top, 25);  // one line
  EXPECT_EQ(image.pixelColor(199, 0), QColor(Qt::black));
}

TEST_F(SkinTest, GroupBoxFrameFlatOrEtchedOpenUnderTheCaption) {
  // Renders onto magenta, so any pixel that is no longer magenta was drawn by the box.
  auto frameRows = [](CTGroupBox& box) {
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  CTGroupBox flat(nullptr, BS_FLAT);
  flat.resize(200, 100);
  flat.setTitle("Record");
  QImage f = frameRows(flat);
  int bottomLines = 0;
  // Counts the drawn rows at column 100 within the bottom 10 rows, which gives the number of frame
  // lines.
  for (int y = 90; y < 100; ++y) bottomLines += f.pixelColor(100, y) != QColor(Qt::magenta) ? 1 : 0;
  EXPECT_EQ(bottomLines, 1);  // a single-line frame
  QRect caption = flat.CaptionRect();
  EXPECT_EQ(caption.left(), 10);
  // The top frame line runs at half the font height, level with the middle of the caption.
  int top = QFontMetrics(flat.font()).height() / 2;
  EXPECT_EQ(f.pixelColor(caption.center().x(), top), QColor(Qt::magenta));  // open under the caption
  EXPECT_NE(f.pixelColor(5, top), QColor(Qt::magenta));

  // Without BS_FLAT the frame is etched and has two lines.
  CTGroupBox etched(nullptr, BS_RIGHT);
  etched.resize(200, 100);
  etched.setTitle("Record");
  QImage e = frameRows(etched);
  bottomLines = 0;
  for (int y = 90; y < 100; ++y) bottomLines += e.pixelColor(100, y) != QColor(Qt::magenta) ? 1 : 0;
  EXPECT_EQ(bottomLines, 2);
  // QRect's right() is inclusive: 200 - 10 - 1 = 189 keeps a 10-pixel margin on the right.
  EXPECT_EQ(etched.CaptionRect().right(), 200 - 10 - 1);
  etched.SetStyle(BS_CENTER);
  EXPECT_NEAR(etched.CaptionRect().center().x(), 100, 1);
}

TEST_F(SkinTest, ImageFileButtonStretchesItsPictureUnderTheCaption) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(kBlue);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder.File("Images/tab1.png"))));
  CImageFileButton button;
  button.resize(120, 36);
  EXPECT_TRUE(button.SetImageFile(paths::ProgramFolder() + "Images\\tab1.png"));
  button.SetCaptionW(L"Live");
  button.SetTextColor(0x2171F7);
  QImage image = Render(button);
  EXPECT_EQ(image.pixelColor(2, 2), kBlue);
  // A 2 x 2 picture stretched over 120 x 36 fills the button, so points near both corners show it.
  EXPECT_EQ(image.pixelColor(117, 33), kBlue);
  bool orange = false;
  for (int x = 30; x < 90 && !orange; ++x) {
    // With red in the low byte, 0x2171F7 has red 0xF7 = 247, which passes the red > 200 check
    // inside the caption area.
    for (int y = 8; y < 28 && !orange; ++y) orange = image.pixelColor(x, y).red() > 200;
  }
  EXPECT_TRUE(orange);
}

TEST_F(SkinTest, SplashCoversTheScreenSwallowsKeysAndReplacesItsText) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(kBlue);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder.File("Images/Splash.png"))));
  CSplashDlg splash;
  splash.Create(CSplashDlg::IDD, nullptr);
  splash.show();
  QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The splash fills the primary screen exactly, whatever the size of the picture.
  EXPECT_EQ(splash.geometry(), QRect(QPoint(0, 0), screen));

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&splash, &escape);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&splash, &enter);
  // Neither Escape nor Return closes the splash.
  EXPECT_TRUE(splash.isVisible());

  auto orangeIn = [&](const QImage& image, int fromX, int toX) {
    int count = 0;
    for (int y = 10; y < 35; ++y) {
      for (int x = fromX; x < toX; ++x) {
        QColor c = image.pixelColor(x, y);
        // Blue 200 in the picture excludes it, so only the text's pixels are counted.
        count += c.red() > 180 && c.blue() < 120 ? 1 : 0;
      }
    }
    return count;
  };
  // This long text reaches well past column 80, so the check after the next ShowText can tell
  // whether it was erased.
  splash.ShowText(L"Login... Login... Login... Login...");
  QImage first = Render(splash);
  // The middle of the screen still shows the stretched picture beneath the text.
  EXPECT_EQ(first.pixelColor(screen.width() / 2, screen.height() / 2), kBlue);
  EXPECT_GT(orangeIn(first, 5, 300), 20);
  splash.ShowText(L"OK");
  QImage second = Render(splash);
  EXPECT_EQ(orangeIn(second, 80, 300), 0);  // the old text is gone
  // The short text stays within the first 80 columns.
  EXPECT_GT(orangeIn(second, 5, 80), 5);
}
