/*
 * Loads the PTZ protocol library from the program folder with dlopen, looks up its
 * GetPtzProtocolData entry point and calls it to build command texts into a fixed buffer. Each
 * load first releases any library already held, and the destructor releases the last one.
 */
#include "live/ptz/ptz_plugin.h"

#include <dlfcn.h>

#include <cstring>

#include "core/logs/client_log.h"
#include "platform/files/paths.h"

CPtzProtocolPlugin::~CPtzProtocolPlugin() { Free(); }

bool CPtzProtocolPlugin::Load() { return LoadFile(paths::NativePath(paths::ProgramFolder() + kFileName)); }

bool CPtzProtocolPlugin::LoadFile(const std::string& path) {
  Free();
  // RTLD_NOW resolves every symbol at load, so a library with unresolved ones fails here rather
  // than at its first call.
  m_hPtzDllInst = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_hPtzDllInst) {
    const char* why = dlerror();
    WriteLog(3, "CPtzProtocolPlugin: load %s failed: %s", path.c_str(), why ? why : "");
    return false;
  }
  PTZ_GetPtzProtocolData = reinterpret_cast<GetPtzProtocolDataFn>(dlsym(m_hPtzDllInst, "GetPtzProtocolData"));
  if (!PTZ_GetPtzProtocolData) {
    WriteLog(3, "CPtzProtocolPlugin: %s has no GetPtzProtocolData.", path.c_str());
  }
  // A library without the entry point still counts as loaded; Call then returns an empty text.
  return true;
}

void CPtzProtocolPlugin::Free() {
  // The pointer is cleared before dlclose so no later Call reaches the unloaded code.
  PTZ_GetPtzProtocolData = nullptr;
  if (m_hPtzDllInst) dlclose(m_hPtzDllInst);
  m_hPtzDllInst = nullptr;
}

std::string CPtzProtocolPlugin::Call(int ptzAddr, std::string_view word, int arg1, int arg2) const {
  if (!PTZ_GetPtzProtocolData) return {};
  char buffer[kTarnexOutputSize + 1] = {};
  // A string_view need not end in a zero byte, so the word is copied for the C call.
  const std::string wordText(word);
  PTZ_GetPtzProtocolData(ptzAddr, wordText.c_str(), arg1, arg2, buffer);
  // The extra zero byte past the plug-in's 256 bounds an unterminated text.
  return std::string(buffer, strnlen(buffer, kTarnexOutputSize));
}
