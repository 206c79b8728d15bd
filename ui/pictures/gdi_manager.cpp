/*
 * Drawing helpers over the picture cache. DrawImageFile asks for the picture already stretched to
 * the rectangle, and DrawImageFileAt for it at its own size. Either draws nothing when the
 * painter, a usable size or the picture is missing.
 */
#include "ui/pictures/gdi_manager.h"

#include <QImage>
#include <QPainter>
#include <cwchar>
#include <string>

#include "platform/text/codepage.h"
#include "ui/pictures/picture_cache.h"

CGdiManger::CGdiManger() : m_nReserved1(12), m_nReserved2(0xFAFFFF) {}

CGdiManger::~CGdiManger() = default;

wchar_t* CGdiManger::AnsiToWide(const char* text) {
  if (!text) return nullptr;
  std::wstring wide = codepage::GbkToWide(text);
  // Room for the terminating null, which wmemcpy copies along with the text.
  auto* copy = new wchar_t[wide.size() + 1];
  std::wmemcpy(copy, wide.c_str(), wide.size() + 1);
  return copy;
}

void CGdiManger::DrawImageFile(CString path, RECT rect, QPainter* dc) {
  if (!dc || rect.Width() <= 0 || rect.Height() <= 0) return;
  const QImage image = picturecache::Stretched(path, QSize(rect.Width(), rect.Height()));
  if (image.isNull()) return;
  dc->drawImage(QPoint(rect.left, rect.top), image);
}

void CGdiManger::DrawImageFileAt(CString path, POINT pt, QPainter* dc) {
  if (!dc) return;
  const QImage image = picturecache::Picture(path);
  if (image.isNull()) return;
  dc->drawImage(QPoint(pt.x, pt.y), image);
}
