/* Preloaded (LD_PRELOAD) into the program by the kill road tests, so that a
 * test stops it (SIGKILL) between two file writes of a change, as a crash or
 * a power cut would, at the moment it asks for.
 *
 * The program writes a file whole into a temporary and renames it into
 * place. Once the file named by $VEMO_KILL_ARM exists, every rename into one
 * of the folders of $VEMO_KILL_FOLDERS (':' between them, each ending in
 * '/') is counted; right after the $VEMO_KILL_AFTER-th one the process kills
 * itself. Without the arm file, or with no count above zero, renames are only
 * passed on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int g_renamed = 0;

/* Whether `path` lies in one of the folders (a prefix of it). */
static int InWatchedFolder(const char* path) {
  const char* folders = getenv("VEMO_KILL_FOLDERS");
  if (folders == NULL || path == NULL) return 0;
  while (*folders != '\0') {
    const char* end = strchr(folders, ':');
    const size_t length = end != NULL ? (size_t)(end - folders) : strlen(folders);
    if (length > 0 && strncmp(path, folders, length) == 0) return 1;
    if (end == NULL) break;
    folders = end + 1;
  }
  return 0;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*) = NULL;
  if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const int result = real(from, to);
  const char* arm = getenv("VEMO_KILL_ARM");
  const char* after = getenv("VEMO_KILL_AFTER");
  if (result != 0 || arm == NULL || after == NULL || atoi(after) <= 0) return result;
  if (!InWatchedFolder(to) || access(arm, F_OK) != 0) return result;
  if (__atomic_add_fetch(&g_renamed, 1, __ATOMIC_SEQ_CST) >= atoi(after)) raise(SIGKILL);
  return result;
}
