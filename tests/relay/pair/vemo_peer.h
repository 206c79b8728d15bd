// A second Vemo instance that serves through the relay: the real program in a
// program folder of its own (its configuration, record tree, registry, runtime
// folder and relay identity), logged in automatically, its forwarding server
// running on 127.0.0.1. It is asked to end at its Stop (EndProgram), so that
// its exit runs, and in a sanitizer build its leak check: a test that starts
// it is a road test (test_kind.h). It dies with the test process.
#pragma once

#include <QProcess>
#include <cstdint>
#include <string>
#include <vector>

#include "common/held_port.h"
#include "common/temp_folder.h"

// A further camera of B at B's address 127.0.0.1 (cameras behind one router),
// held by B's record scheme too.
struct VemoPeerCamera {
  std::string name;
  int ptzPort = 0;   // its device-messaging port
  int rtspPort = 0;  // its stream's port
};

// What else B is given (the defaults are the camera above with no stream).
struct VemoPeerOptions {
  int rtspPort = 1;       // the camera's stream (the RTSP test server's port)
  bool nvr = false;       // the device is an NVR "Nvr" that has told no channels yet
  std::string name;       // the device's name; "Gate" (the NVR "Nvr") while empty
  int recordFrom = -1;    // a schedule recording of the camera from this second of the day ...
  int recordSeconds = 0;  // ... for this long (none while recordFrom is negative)
  // B's clock: the second of the day it shows as B starts (B's time zone is
  // chosen so; the time then runs on, also over a Restart). The machine's time
  // of day while negative.
  int clockAt = -1;
  // A second camera "Yard" at the same address (cameras behind one router):
  // its device-messaging port and its stream's port; none while 0.
  int yardPtzPort = 0;
  int yardRtspPort = 0;
  // More cameras at the same address, listed after the others.
  std::vector<VemoPeerCamera> cameras;
  // The camera was called so until the moment `renamedAt` (seconds since
  // 1970), as "DevInfo.xml" keeps it once it was renamed; none while empty.
  std::string formerName;
  int64_t renamedAt = 0;
  // The forwarding server's "Number of forwarded video".
  int forwardedVideos = 16;
};

class VemoPeer {
 public:
  static constexpr char kMac[] = "02-00-00-00-00-0B";
  static constexpr char kUser[] = "admin";
  // Md5UpperHex("relay"): the password digest both sides log in with.
  static constexpr char kDigest[] = "31747CB8FCF11E5A53630B39BF82AE65";

  // The program folder; the caller puts files in it before Start.
  const TempFolder& Folder() const { return m_folder; }
  // The drive folder "D:" stands for, and B's record storage path "D:\".
  std::string DriveD() const { return m_folder.File("drives/D"); }

  // Writes the configuration: one camera "Gate" at 127.0.0.1 whose
  // device-messaging port is `ptzPort`, a record scheme (not running) that
  // holds it on "D:\", the forwarding server on a port held for B. Starts the program
  // and waits until its server runs. False (with the program's output in
  // Output()) when it does not come up.
  bool Start(int ptzPort, const VemoPeerOptions& options = {});
  // Asks the program to end and waits until it has; the test fails when it
  // does not end by itself, or ends otherwise than with exit code 0.
  void Stop();
  // SIGKILL: the program vanishes where it stands (a crash, a power cut), for
  // a test of what its peers do then. Its exit and leak check do not run.
  void Kill();
  // Starts the program again after Stop or Kill, on the same port with the
  // same program folder (its configuration and relay key as before).
  bool Restart();
  // SIGSTOP: the program stops answering and keeps its connections open, as a
  // machine that hangs; Resume (SIGCONT) lets it go on.
  void Pause();
  void Resume();
  // What B is given; a change takes effect at the next Restart.
  VemoPeerOptions& Options() { return m_options; }
  ~VemoPeer() { Stop(); }

  int Port() const { return m_port; }
  qint64 Pid() const { return m_process.processId(); }
  // The program's client log so far (file logging is on).
  std::string Log() const;
  std::string Output();

 private:
  bool StartOn(int relayPort, int ptzPort);
  void WriteConfig(int relayPort, int ptzPort) const;

  VemoPeerOptions m_options;
  int m_ptzPort = 0;
  std::string m_timeZone;  // B's TZ when its clock is set

  TempFolder m_folder;
  const HeldPort m_relayPort;  // nobody else takes it before B listens there
  QProcess m_process;
  bool m_running = false;  // started, and neither stopped nor killed since
  int m_port = 0;
  std::string m_output;
};
