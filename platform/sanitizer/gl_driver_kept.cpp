// Built into the executables of the sanitizer builds only (see
// vemo_sanitizer_support in cmake/VemoTargets.cmake).
//
// The software OpenGL driver that a program on an X display loads (Mesa's
// "<name>_dri.so", loaded when Qt makes its shared OpenGL context) keeps
// allocations of its own for the life of the process, reachable from its
// globals. The X connection's teardown at exit unloads it; its globals go, so
// LeakSanitizer then finds those blocks unreachable and, the library being
// gone, cannot even name it. This dlclose() takes the place of the
// sanitizer's (whose symbol is weak) and keeps such a driver loaded: its
// blocks stay reachable, as in a process that never unloads it, and a leak
// of our own code is still found. Every other library is closed as before.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int __interceptor_dlclose(void* handle);

namespace {

bool IsGlDriver(void* handle) {
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
    return false;
  }
  constexpr char kSuffix[] = "_dri.so";
  const size_t length = std::strlen(map->l_name);
  return length >= sizeof kSuffix - 1 && std::strcmp(map->l_name + length - (sizeof kSuffix - 1), kSuffix) == 0;
}

}  // namespace

extern "C" int dlclose(void* handle) {
  if (IsGlDriver(handle)) return 0;
  return __interceptor_dlclose(handle);
}
