/*
 * Installs the toolkit's own translation that matches the program's language library. A fixed map
 * turns a library base name into a translation name, and Use swaps the one installed translator
 * for the new one, keeping it owned in a single global pointer.
 */
#include "platform/language/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cctype>
#include <map>
#include <memory>

namespace toolkittexts {

namespace {
// Owns the installed translator; it has to outlive its installation.
std::unique_ptr<QTranslator> g_translator;
}  // namespace

std::string TranslationFor(const std::string& libraryBase) {
  static const std::map<std::string, std::string> kTranslations = {
      {"langsc", "qtbase_zh_CN"}, {"langtc", "qtbase_zh_TW"}, {"langrs", "qtbase_ru"},
      {"langtk", "qtbase_tr"},    {"langhb", "qtbase_he"},
  };
  std::string key = libraryBase;
  // Lowercased so any case of the base name matches; unmatched names, English among them, map to
  // nothing.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = kTranslations.find(key);
  return it == kTranslations.end() ? std::string() : it->second;
}

void Use(const std::string& libraryBase) {
  if (QCoreApplication::instance() == nullptr) return;
  // The previous translator is removed before anything else, so a failed load below leaves none
  // installed.
  if (g_translator) QCoreApplication::removeTranslator(g_translator.get());
  g_translator.reset();
  const std::string name = TranslationFor(libraryBase);
  if (name.empty()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QString::fromStdString(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  QCoreApplication::installTranslator(translator.get());
  g_translator = std::move(translator);
}

}  // namespace toolkittexts
