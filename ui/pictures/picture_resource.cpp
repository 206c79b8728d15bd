/*
 * Maps a resource type and a number or name to a file below the program folder and loads it
 * through the picture cache. CPictureResource keeps a premultiplied ARGB copy of the picture.
 */
#include "ui/pictures/picture_resource.h"

#include <cctype>

#include "platform/files/paths.h"
#include "ui/pictures/picture_cache.h"

std::string PictureResourcePath(const std::string& name, const char* type) {
  if (!type || !*type || name.empty()) return std::string();
  std::string folder;
  // The type is lowercased and used as both folder and extension, so "PNG" and "png" name the same
  // file.
  for (const char* p = type; *p; ++p) folder += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return paths::ProgramFolder() + "Resources/" + folder + "/" + name + "." + folder;
}

std::string PictureResourcePath(UINT id, const char* type) { return PictureResourcePath(std::to_string(id), type); }

QImage LoadPictureFile(const std::string& path) { return picturecache::Picture(path); }

QImage LoadPngResource(UINT id) {
  CPictureResource picture;
  return picture.Load(id, "PNG") ? picture.Bitmap() : QImage();
}

bool CPictureResource::Load(const char* name, const char* type) {
  // A null name becomes an empty name, hence an empty path, which loads nothing.
  return LoadFile(PictureResourcePath(name ? std::string(name) : std::string(), type));
}

bool CPictureResource::Load(UINT id, const char* type) { return LoadFile(PictureResourcePath(id, type)); }

bool CPictureResource::LoadFile(const std::string& path) {
  // Cleared first, so a failed load leaves no earlier picture and IsValid turns false.
  m_bitmap = QImage();
  QImage image = LoadPictureFile(path);
  if (image.isNull()) return false;
  m_bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return true;
}
