// The client log: one printf-style WriteLog for the whole program.
//
// Every line "[Vemo2]:<Www Mmm dd hh:mm:ss>  <message>\n" goes to "clientlog.txt"
// while the log file is open, and always as one UDP datagram to 127.0.0.1 port
// 3000, where a log viewer may listen. The file rolls over at 10485760 bytes.
//
// The caller only formats its line and queues it; the log thread writes and
// sends the lines in the order they were queued. The queue is bounded: a line
// that finds it full is not logged but counted, the caller never waits, and
// the count is logged once the queue has room again. Sending is the dear part:
// while lines come faster than they can be sent, they still go to the file
// but some are not sent (counted and logged too), and while the target refuses
// datagrams (nobody listens) none are sent for 50 ms after each refusal. Lines
// still queued are written when the program exits, and by the crash report
// when it dies of a fault. All functions are thread-safe.
#pragma once

#include <cstddef>

// The logged-in user's name (GBK), written into the roll-over marker; set by the login.
extern char g_szCurUser[256];

// Logs one line when `levelMask` shares a bit with the log mask 0xFF. Callers pass
// 6 for ordinary messages and 3, 5, 2 or -2 on failure paths. A message longer
// than the line buffer is cut (at a character boundary), the line still ends in "\n".
void WriteLog(unsigned levelMask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Waits until every line logged before the call is in the file and sent.
void FlushLog();

// Lines not logged because the queue was full, since the start.
unsigned long long LogLinesLost();

// Lines written to the file but not sent as datagrams because callers queued
// them faster than the log thread could send them, since the start.
unsigned long long LogLinesNotSent();

// Opens the log file for appending (`path` in the program's Windows form, e.g.
// "D:\\Vemo-Log\\clientlog.txt"): 0 done, -1 already open, -2 the file cannot be
// opened, -4 its size cannot be read. Lines logged before go out as datagrams only.
int OpenLogFile(const char* path);

// Closes the log file once every line logged before is in it: 0 done, -3 it
// was not open.
int CloseLogFile();

// Renames the (closed) "clientlog.txt" of the log folder to
// "clientlog-YY-MM-DD-hh-mm-ss.txt" and opens a new "clientlog.txt".
void RollLogFile();

// For a fault-signal handler (no lock, no allocation): stops the log thread
// between two lines and writes the lines still queued to the file and as
// datagrams; each is also handed to `copy` (when given). Returns their count.
// The process must end afterwards: the log writes nothing more.
size_t WriteQueuedLogLinesAtFault(void (*copy)(const char* line, size_t length, void* context), void* context);
