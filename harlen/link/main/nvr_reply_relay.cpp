/*
 * Copies each reply from the link's receive thread into a new NvrReply and posts it to the relay's
 * window as WM_NVR_REPLY, tagged with the relay's generation.
 */
#include "harlen/link/main/nvr_reply_relay.h"

#include "platform/windows/post_message.h"

int NvrReplyRelay::Callback(int command, int status, int argument, const char* data, int dataLength, void* user) {
  if (user == nullptr) return 0;
  const auto* relay = static_cast<const NvrReplyRelay*>(user);
  auto* reply = new NvrReply;
  reply->command = command;
  reply->status = status;
  reply->argument = argument;
  // hasData tells a null text apart from an empty one, since data stays empty in both cases.
  reply->hasData = data != nullptr;
  if (data != nullptr && dataLength > 0) reply->data.assign(data, static_cast<size_t>(dataLength));
  PostObject(relay->target_, WM_NVR_REPLY, relay->generation_, reply);
  return 0;
}
