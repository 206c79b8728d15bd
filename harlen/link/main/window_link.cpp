/*
 * Runs one window's own NVR link. Connect makes the CNVRMCInf and its reply relay. SendConfig and
 * SendIpcNetParam start a wait for exactly one acknowledgement. TakeAnswer files each answer, and
 * the single-shot timer or Drop ends the wait. Finish clears the wait before running the handler,
 * so the handler may send the next change at once.
 */
#include "harlen/link/main/window_link.h"

#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/nvr_reply_relay.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/ipc_head_info.h"
#include "platform/dialogs/dialog.h"

namespace {

// Shared by every WindowLink, so SetAnswerWait changes the wait for all windows together.
int g_answerWaitMs = NVRMC_SEND_STALL_MS;

}  // namespace

void WindowLink::SetAnswerWait(int ms) { g_answerWaitMs = ms > 0 ? ms : NVRMC_SEND_STALL_MS; }

WindowLink::WindowLink(CDialog* window) : m_pWindow(window) {
  m_timer.setSingleShot(true);
  QObject::connect(&m_timer, &QTimer::timeout, [this] {
    // A timeout with no wait pending does nothing. Otherwise Expire marks the owed acknowledgement
    // as late, so that when it does come on this connection it is skipped and not credited to the
    // next change.
    if (m_wait == Wait::kNone) return;
    AcksOf(m_wait).Expire();
    Finish(NvrAnswer::kUnanswered);
  });
}

WindowLink::~WindowLink() { Drop(); }

bool WindowLink::Connect(const char* host, uint16_t port, int section) {
  if (m_pLink == nullptr) {
    m_pLink = new CNVRMCInf;
    // The generation rises with each new relay, so WM_NVR_REPLY messages still queued from a relay
    // dropped earlier carry an older number and Reply rejects them.
    m_pRelay = std::make_unique<NvrReplyRelay>(m_pWindow->GetSafeHwnd(), ++m_nGeneration);
  }
  m_pLink->Init();
  // The send buffer is given once per link; a repeated Connect keeps it.
  if (!m_pLink->HasSendBuffer()) m_pLink->GiveSendBuffer(NVRMC_SEND_BUFFER_SIZE);
  if (m_pLink->Connect(host, port) != 0) {
    HarlenMessage(m_pWindow, IDS_MSG_CONNECT_FAILED);
    return false;
  }
  // The callback is set only once per link, so a second Connect on the same link keeps the same
  // relay.
  if (!m_pLink->HasReplyCallback()) m_pLink->SetReplyCallback(&NvrReplyRelay::Callback, m_pRelay.get());
  m_pLink->GetConfig(section);
  return true;
}

void WindowLink::Drop() {
  delete m_pLink;  // stops the receive thread: no callback runs afterwards
  m_pLink = nullptr;
  m_pRelay.reset();  // replies still queued carry the old generation and are dropped
  m_timer.stop();
  m_configAcks.Reset();
  m_ipcNetAcks.Reset();
  m_wait = Wait::kNone;
  m_done = nullptr;
}

const NvrReply* WindowLink::Reply(WPARAM wParam, LPARAM lParam) const {
  if (m_pRelay == nullptr || wParam != m_pRelay->Generation()) return nullptr;
  return reinterpret_cast<const NvrReply*>(lParam);
}

void WindowLink::SendConfig(int section, const std::string& text, AnswerHandler done) {
  if (Waiting()) return;
  const bool sent = m_pLink != nullptr && m_pLink->SetConfig(section, text.data(), static_cast<int>(text.size())) == 0;
  Begin(Wait::kConfig, sent, std::move(done));
}

void WindowLink::SendIpcNetParam(const IpcHeadInfo& camera, AnswerHandler done) {
  if (Waiting()) return;
  const bool sent = m_pLink != nullptr && m_pLink->SetIpcNetParam(camera) == 0;
  Begin(Wait::kIpcNet, sent, std::move(done));
}

void WindowLink::Begin(Wait wait, bool sent, AnswerHandler done) {
  if (!sent) {
    if (done) done(NvrAnswer::kUnsent);
    return;
  }
  // Expects one acknowledgement, counted against the link's current connection number, so an
  // answer that arrives on a later connection is not taken as this change's.
  AcksOf(wait).Begin({0}, {}, m_pLink->ConnectionCount());
  m_wait = wait;
  m_done = std::move(done);
  m_timer.start(g_answerWaitMs);
}

bool WindowLink::TakeAnswer(const NvrReply& reply) {
  Wait kind = Wait::kNone;
  if (reply.command == NVRMC_CMD_SET_CONFIG_REPLY) kind = Wait::kConfig;
  if (reply.command == NVRMC_CMD_SET_IPC_NETPARAM_REPLY) kind = Wait::kIpcNet;
  if (kind == Wait::kNone) return false;
  SaveAcks& acks = AcksOf(kind);
  // An answer of the other kind, or a late one from an expired wait, is consumed by its own
  // SaveAcks but does not finish the current wait.
  if (acks.OnAck(reply.status, m_pLink != nullptr ? m_pLink->ConnectionCount() : 0) && m_wait == kind) {
    Finish(acks.Outcome().refused.empty() ? NvrAnswer::kTaken : NvrAnswer::kRefused);
  }
  return true;
}

void WindowLink::Finish(NvrAnswer answer) {
  m_timer.stop();
  m_wait = Wait::kNone;
  // The handler is moved out before it runs, so a change it starts sets a fresh m_done that is not
  // cleared afterwards.
  AnswerHandler done = std::move(m_done);
  m_done = nullptr;
  if (done) done(answer);
}
