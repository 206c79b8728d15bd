/* Preloaded (LD_PRELOAD) into the program by the kill road tests, so that a
 * test stops it (SIGKILL) between two file writes of a change, as a crash or
 * a power cut would, at the moment it asks for.
 *
 * The program writes a file whole into a temporary and renames it into
 * place. Once the file named by $VEMO_KILL_ARM exists, every rename into one
 * of the folders of $VEMO_KILL_FOLDERS (':' between them, each ending in
 * '/') is counted; right after the $VEMO_KILL_AFTER-th one the process kills
 * itself. Without the arm file, or with no count above zero, renames are only
 * passed on. A rename that keeps an entry of the new name (renameat2 with
 * RENAME_NOREPLACE: a copy kept aside) counts alike. While armed, the count
 * so far is written into the file $VEMO_KILL_COUNT (when set) after each
 * rename counted: a watcher of the folders may see two renames of one name
 * in a row as one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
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

/* A rename into `to` that gave `result`: counted, and the process killed when
 * it is the one asked for. */
static int Counted(int result, const char* to) {
  const char* arm = getenv("VEMO_KILL_ARM");
  const char* after = getenv("VEMO_KILL_AFTER");
  const char* countFile = getenv("VEMO_KILL_COUNT");
  if (result != 0 || arm == NULL || (countFile == NULL && (after == NULL || atoi(after) <= 0))) return result;
  if (!InWatchedFolder(to) || access(arm, F_OK) != 0) return result;
  const int renamed = __atomic_add_fetch(&g_renamed, 1, __ATOMIC_SEQ_CST);
  if (countFile != NULL) {
    char text[16];
    const int length = snprintf(text, sizeof text, "%d", renamed);
    const int fd = open(countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (write(fd, text, (size_t)length) < 0) { /* the watcher's count stays */
      }
      close(fd);
    }
  }
  if (after != NULL && atoi(after) > 0 && renamed >= atoi(after)) raise(SIGKILL);
  return result;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*) = NULL;
  if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return Counted(real(from, to), to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  static int (*real)(int, const char*, int, const char*, unsigned int) = NULL;
  if (real == NULL) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  return Counted(real(fromFolder, from, toFolder, to, flags), to);
}
