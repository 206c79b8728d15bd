// Section 6 (channelcfg): per channel the on-screen display, the two video
// streams and the recording configuration; and section 18 (RecordDriven), the
// recording mode of every channel alone. Sixteen channels, numbered 1 to 16;
// the entry of channel n is slot n - 1 unless a list says otherwise.
#pragma once

#include <cstdint>

#include "harlen/link/sections/row_order.h"
#include "harlen/link/sections/unread_fields.h"
#include "harlen/link/xml/sched_cell.h"

constexpr int kNvrChannels = 16;

// A field of a byte each (not bits of one), so that each can be read, or
// not read, on its own (unread_fields.h).
struct ChannelDisplay {
  uint8_t id;  // the channel number
  uint8_t loaded;
  uint8_t name1enable;
  uint8_t name2enable;
  uint8_t timedisplay;
  uint8_t brightness;
  uint8_t contrast;
  uint8_t saturation;
  uint8_t chroma;
  char name1[32];
  char name2[32];
};

struct ChannelStream {
  uint8_t resolution;
  uint8_t framerate;
  uint8_t quality;
  uint8_t coderatetype;
  uint8_t coderatemaxtype;
  uint16_t coderatemax;
};

struct ChannelVideo {
  uint8_t id;
  uint8_t loaded;
  ChannelStream mainstream;
  ChannelStream auxstream;
};

struct RecordDrivenEntry {
  uint32_t used;  // 1 when the list holds the channel's row
  uint32_t mode;
};

// Rows by channel number: entry i is channel i + 1, written by `order`.
struct RecordDrivenList {
  uint32_t count;
  RecordDrivenEntry entries[kNvrChannels];
  RowOrder order;
  UnreadFields unread;  // the modes not read (the list is also a section of its own)
};

// Rows by channel number (their attribute "channel"): entry i is channel
// i + 1, held when `order` notes it, written by `order`.
struct RecordParamEntry {
  uint16_t enable;
  uint16_t stream;
  uint16_t cachseconds;
  uint16_t lastseconds;
  uint16_t expiredays;
  uint16_t audioenable;
};

struct RecordParamList {
  uint32_t count;
  RecordParamEntry entries[kNvrChannels];
  RowOrder order;
  UnreadFields unread;

  bool Holds(int channel) const { return order.Holds(static_cast<unsigned>(channel) + 1); }
};

// Rows by place: row i is channel i + 1, the first `count` held.
struct PictureParamEntry {
  uint16_t enable;
  uint16_t stream;
  uint16_t quality;
  uint16_t interval;
};

struct PictureParamList {
  uint32_t count;
  PictureParamEntry entries[kNvrChannels];
  UnreadFields unread;
};

struct SchedList {
  uint32_t count;
  SchedTable tables[kNvrChannels];
  UnreadFields unread;
};

// Each list of RecordConfig keeps the fields of its rows it did not read; a
// list the NVR did not send is not read whole.
template <class List>
void MarkListUnread(List& list) {
  list.unread.Mark(0, FieldOffset(list, list.unread));
}
template <class List>
bool IsListUnread(const List& list) {
  return list.unread.Covers(0, FieldOffset(list, list.unread));
}

// The display and video rows are kept in the slots of their channels; a row
// is there when its `loaded` flag is set (a display switched off has none).
// Their counts say how many rows the NVR sent: they are no bound of the
// slots, which are listed by their flags and written by their orders.
struct ChannelCfg {
  uint32_t displayCount;
  ChannelDisplay display[kNvrChannels];
  RowOrder displayOrder;
  uint32_t videoCount;
  ChannelVideo video[kNvrChannels];
  RowOrder videoOrder;
  RecordDrivenList recordDriven;
  RecordParamList recordParam;
  PictureParamList pictureParam;
  SchedList recordScheme;
  SchedList pictureScheme;
  UnreadFields unread;  // the fields of the display and video rows not read (the lists keep their own)

  // Whether some field of the section was not read.
  bool AnyUnread() const {
    return unread.Any() || recordDriven.unread.Any() || recordParam.unread.Any() || pictureParam.unread.Any() ||
           recordScheme.unread.Any() || pictureScheme.unread.Any();
  }
};

// A row for a channel that had none (a display or stream switched on by the
// user): the channel's number and the values such a row starts from.
void DefaultDisplayRow(ChannelDisplay& display, unsigned id);
void DefaultVideoRow(ChannelVideo& video, unsigned id);
