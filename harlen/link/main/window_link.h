// WindowLink: the NVR link of a window of its own (not the main window's),
// made when the window is shown and dropped when it closes.
//
// Connect makes the link when there is none, connects it to the NVR and asks
// for the window's section; the link's replies are posted to the window as
// WM_NVR_REPLY (nvr_reply_relay.h), carrying the generation of the link they
// came from. Drop deletes the link: its receive thread stops, and replies of
// it still queued for the window no longer count as current.
//
// A change the window sends (its section, a camera's network settings) is
// awaited as the main window awaits its save: the NVR's answer, or the link's
// send time-out at most; the window is told what became of it (taken,
// refused, not answered, not sent) and says so. One change at a time; an
// answer that comes after its wait ran out is passed over, never taken for
// the next change's.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "harlen/link/main/nvr_answer.h"
#include "harlen/link/main/save_acks.h"
#include "platform/win_types.h"

class CDialog;
class CNVRMCInf;
class NvrReplyRelay;
struct IpcHeadInfo;
struct NvrReply;

class WindowLink {
 public:
  using AnswerHandler = std::function<void(NvrAnswer)>;

  explicit WindowLink(CDialog* window);
  ~WindowLink();
  WindowLink(const WindowLink&) = delete;
  WindowLink& operator=(const WindowLink&) = delete;

  // True when connected and the section was asked for; false after saying
  // "连接NVR失败" (the link stays, as a link that may still connect).
  bool Connect(const char* host, uint16_t port, int section);
  // The link stopped and deleted; a change awaited is forgotten (nobody told).
  void Drop();

  // The reply of a WM_NVR_REPLY message when it came from the current link,
  // whatever its status; null for a reply of a link dropped since.
  const NvrReply* Reply(WPARAM wParam, LPARAM lParam) const;

  // Sends the text as section `section`, or the camera's network settings,
  // and waits for the NVR's answer: `done` gets what became of it (at once
  // when it could not be sent). Nothing is sent while a change is awaited.
  void SendConfig(int section, const std::string& text, AnswerHandler done);
  void SendIpcNetParam(const IpcHeadInfo& camera, AnswerHandler done);
  bool Waiting() const { return m_wait != Wait::kNone; }
  // A reply of the current link: true when it was an answer of a change
  // (the change's handler has run when it was the one awaited).
  bool TakeAnswer(const NvrReply& reply);

  // How long every window waits for an answer; tests shorten it. 0 or less:
  // the link's own send time-out.
  static void SetAnswerWait(int ms);

  CNVRMCInf* Get() const { return m_pLink; }

 private:
  enum class Wait { kNone, kConfig, kIpcNet };

  void Begin(Wait wait, bool sent, AnswerHandler done);
  void Finish(NvrAnswer answer);
  SaveAcks& AcksOf(Wait wait) { return wait == Wait::kIpcNet ? m_ipcNetAcks : m_configAcks; }

  CDialog* m_pWindow;
  CNVRMCInf* m_pLink = nullptr;
  std::unique_ptr<NvrReplyRelay> m_pRelay;
  unsigned m_nGeneration = 0;
  // The acknowledgements of the two kinds of change (4383, 4398), each in order on its connection.
  SaveAcks m_configAcks;
  SaveAcks m_ipcNetAcks;
  Wait m_wait = Wait::kNone;
  AnswerHandler m_done;
  QTimer m_timer;
};
