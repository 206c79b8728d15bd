/*
 * Builds request frames for the NVR link in a buffer the caller provides, up to a given capacity.
 * Each Write function starts a FrameWriter, which sets up the 40-byte header item holding the
 * command. The function then adds its section, control-code, text or camera-record items and calls
 * Finish. Finish appends the terminator and writes the payload length into both the header item
 * and the 12-byte frame head. It returns the frame's length, or -1 if any item did not fit.
 */
#include "harlen/link/protocol/nvr_request.h"

#include <cstring>

#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/ipc_head_info.h"

namespace {

// Appends items to a frame in a bounded buffer; once an item does not fit,
// every later call does nothing and Finish() reports -1.
class FrameWriter {
 public:
  FrameWriter(uint8_t* buffer, size_t capacity, int command) : buffer_(buffer), capacity_(capacity) {
    // used_ starts past the 12-byte frame head, which Finish fills in last, once the payload
    // length is known.
    used_ = NVRMC_FRAME_HEAD_SIZE;
    failed_ = buffer == nullptr || capacity < NVRMC_FRAME_HEAD_SIZE;
    // The header's payload length (offset 12) and status (offset 16) stay 0 here; Finish patches
    // the length.
    uint8_t header[NVRMC_MSG_HEADER_SIZE] = {};
    std::memcpy(header, NVRMC_FRAME_MAGIC, 4);
    WriteLe32(header + 8, static_cast<uint32_t>(command));  // payload length and status: 0 for now
    AddItem(NVRMC_TLV_HEADER, header, sizeof header);
  }

  void AddItem(uint32_t type, const void* value, size_t length) {
    // failed_ is tested first, so capacity_ - used_ is never computed when capacity is below the
    // 12 bytes already counted. The two-step subtraction cannot wrap: with capacity 60, the header
    // fills it exactly, and a number item then fails because 0 < 8.
    if (failed_ || length >= NVRMC_ITEM_LENGTH_LIMIT || capacity_ - used_ < NVRMC_ITEM_HEAD_SIZE ||
        capacity_ - used_ - NVRMC_ITEM_HEAD_SIZE < length) {
      failed_ = true;
      return;
    }
    WriteLe32(buffer_ + used_, type);
    WriteLe32(buffer_ + used_ + 4, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(buffer_ + used_ + NVRMC_ITEM_HEAD_SIZE, value, length);
    used_ += NVRMC_ITEM_HEAD_SIZE + length;
  }

  void AddNumber(uint32_t type, int value) {
    uint8_t bytes[4];
    WriteLe32(bytes, static_cast<uint32_t>(value));
    AddItem(type, bytes, sizeof bytes);
  }

  // Adds the terminator, writes the payload length into the header and puts
  // the frame head in front: the frame's length, or -1.
  int Finish() {
    // The terminator needs 8 free bytes too; if it does not fit, the frame is refused.
    AddItem(NVRMC_TLV_END, nullptr, 0);
    // The limit keeps the int cast of the returned length non-negative.
    if (failed_ || used_ > 0x7FFFFFFF) return -1;
    uint8_t* payload = buffer_ + NVRMC_FRAME_HEAD_SIZE;
    const uint32_t payloadLength = static_cast<uint32_t>(used_ - NVRMC_FRAME_HEAD_SIZE);
    NvrItemView header;
    // The header is always the first item here, so the lookup finds it. The const_cast is only
    // needed because NvrItemView holds a const pointer into this writable buffer.
    if (FindNvrItem(payload, payloadLength, NVRMC_TLV_HEADER, header) && header.length == NVRMC_MSG_HEADER_SIZE) {
      WriteLe32(const_cast<uint8_t*>(header.value) + 12, payloadLength);
    }
    std::memcpy(buffer_, NVRMC_FRAME_MAGIC, 4);
    WriteLe32(buffer_ + 4, 0);
    WriteLe32(buffer_ + 8, payloadLength);
    // A get-config frame is 12 + 48 + 12 + 8 = 80 bytes long, with a payload of 68.
    return static_cast<int>(used_);
  }

 private:
  uint8_t* buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool failed_ = false;
};

int WriteTextRequest(uint8_t* buffer, size_t capacity, int command, uint32_t numberType, int number, const char* text,
                     size_t textLength) {
  FrameWriter frame(buffer, capacity, command);
  frame.AddNumber(numberType, number);
  // A null text still adds a data item, with length 0. The number item always precedes it.
  frame.AddItem(NVRMC_TLV_DATA, text, text == nullptr ? 0 : textLength);
  return frame.Finish();
}

}  // namespace

int WriteGetConfigRequest(uint8_t* buffer, size_t capacity, int section) {
  FrameWriter frame(buffer, capacity, NVRMC_CMD_GET_CONFIG);
  frame.AddNumber(NVRMC_TLV_SECTION, section);
  return frame.Finish();
}

int WriteSetConfigRequest(uint8_t* buffer, size_t capacity, int section, const char* text, size_t textLength) {
  return WriteTextRequest(buffer, capacity, NVRMC_CMD_SET_CONFIG, NVRMC_TLV_SECTION, section, text, textLength);
}

int WriteRestoreDefaultRequest(uint8_t* buffer, size_t capacity) {
  FrameWriter frame(buffer, capacity, NVRMC_CMD_RESTORE_DEFAULT);
  frame.AddNumber(NVRMC_TLV_SECTION, NVR_SECTION_ALL);
  return frame.Finish();
}

int WriteSearchCamerasRequest(uint8_t* buffer, size_t capacity) {
  // The frame holds only the header and terminator: 68 bytes.
  FrameWriter frame(buffer, capacity, NVRMC_CMD_SEARCH_IPC);
  return frame.Finish();
}

int WriteSetIpcNetParamRequest(uint8_t* buffer, size_t capacity, const IpcHeadInfo& info) {
  uint8_t record[NVRMC_IPC_NETPARAM_SIZE];
  PackIpcHeadInfo(info, record);
  FrameWriter frame(buffer, capacity, NVRMC_CMD_SET_IPC_NETPARAM);
  frame.AddItem(NVRMC_TLV_IPC_NETPARAM, record, sizeof record);
  return frame.Finish();
}

int WriteControlRequest(uint8_t* buffer, size_t capacity, int code, const char* text, size_t textLength) {
  return WriteTextRequest(buffer, capacity, NVRMC_CMD_CONTROL, NVRMC_TLV_CTRL_CODE, code, text, textLength);
}

int WriteQueryStatusRequest(uint8_t* buffer, size_t capacity, int code) {
  // A status query is a control request whose data item is empty.
  return WriteControlRequest(buffer, capacity, code, nullptr, 0);
}

// This matches WriteSetConfigRequest item for item: header item, section item, data item,
// terminator. For example, 100 bytes of text gives 188.
size_t SetConfigFrameSize(size_t textLength) {
  return NVRMC_FRAME_HEAD_SIZE + (NVRMC_ITEM_HEAD_SIZE + NVRMC_MSG_HEADER_SIZE) + (NVRMC_ITEM_HEAD_SIZE + 4) +
         (NVRMC_ITEM_HEAD_SIZE + textLength) + NVRMC_ITEM_HEAD_SIZE;
}
