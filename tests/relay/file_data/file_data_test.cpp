// A file sent in paced, framed chunks and written back from the frames.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "relay/file_data/file_data_frame.h"
#include "relay/file_data/file_data_sender.h"
#include "relay/file_data/file_data_writer.h"

namespace {

// Writes in binary mode and truncates any earlier content, so the file holds exactly these bytes.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(FileDataFrame, HeaderTextAndLayout) {
  // The header is fixed XML text; only StartPos and DataLen change, written in decimal.
  EXPECT_EQ(filedata::FrameHeader(4096, 1024),
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<XML_ONDREX>\n<MESSAGE_HEADER\n"
            "Msg_type=\"MEDIA_DATA_MESSAGE\"\nMsg_code=\"2\"\nMsg_flag=\"0\"\n/>\n<MESSAGE_BODY>\n"
            "<POS StartPos=\"4096\"\nDataLen=\"1024\"\n/>\n</MESSAGE_BODY>\n</XML_ONDREX>");
  // Zero bytes inside the chunk check that the payload is carried as binary and is not cut at a
  // NUL.
  const uint8_t chunk[3] = {0, 7, 0};
  // 4294967295 is the largest uint32_t, so the position must survive the trip to text and back
  // without overflow.
  const std::vector<uint8_t> frame = filedata::BuildFrame(4294967295u, chunk, 3);
  const std::string header = filedata::FrameHeader(4294967295u, 3);
  // A frame is the header text, four separator bytes, then the chunk.
  ASSERT_EQ(frame.size(), header.size() + 4 + 3);
  EXPECT_EQ(std::string(frame.begin(), frame.begin() + header.size()), header);
  // The four separator bytes are zero here, followed by the chunk 0, 7, 0.
  EXPECT_EQ(std::vector<uint8_t>(frame.begin() + header.size(), frame.end()),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 7, 0}));

  const auto read = filedata::ReadFrame(frame.data(), frame.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->startPos, 4294967295u);
  EXPECT_EQ(read->dataLen, 3u);
  // ReadFrame points into the given buffer rather than copying the chunk.
  EXPECT_EQ(read->chunk, frame.data() + header.size() + 4);
}

TEST(FileDataFrame, BadFramesAreRefused) {
  const uint8_t chunk[4] = {1, 2, 3, 4};
  const std::vector<uint8_t> good = filedata::BuildFrame(0, chunk, 4);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text(good.begin(), good.end());
    text.replace(text.find(from), from.size(), to);
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  // Each frame here must be refused: an empty one, one cut short, the wrong message type, a
  // negative length, a length that disagrees with the bytes, 2^32 as a position, a non-number, a
  // renamed element, and 2000 bytes with no end of header text in the first 1024.
  std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // a byte of the chunk missing
      replaced("MEDIA_DATA_MESSAGE", "SYSTEM_CONTROL_MESSAGE"),
      replaced("DataLen=\"4\"", "DataLen=\"-4\""),
      replaced("DataLen=\"4\"", "DataLen=\"5\""),
      replaced("StartPos=\"0\"", "StartPos=\"4294967296\""),
      replaced("StartPos=\"0\"", "StartPos=\"x\""),
      replaced("<POS", "<PAS"),
      std::vector<uint8_t>(2000, 'a'),  // no end of the header text within 1024 bytes
  };
  std::vector<uint8_t> shortSeparator = good;
  // Setting one separator byte to 9 must also make the frame unreadable.
  shortSeparator[filedata::FrameHeader(0, 4).size() + 2] = 9;
  bad.push_back(shortSeparator);
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(filedata::ReadFrame(bad[i].data(), bad[i].size())) << i;
  // A null buffer with a non-zero length is refused.
  EXPECT_FALSE(filedata::ReadFrame(nullptr, 10));
}

// What a sender hands on: each frame read back, and the pauses it asked for.
struct Capture {
  // Guards the vectors below, which the sender's callbacks fill while the test reads them.
  std::mutex lock;
  std::vector<filedata::Frame> frames;
  std::vector<std::string> chunks;
  std::vector<uint32_t> pauses;

  void Attach(FileDataSender& sender) {
    sender.SetFrameSink([this](const uint8_t* frame, size_t length) {
      const auto read = filedata::ReadFrame(frame, length);
      std::lock_guard<std::mutex> guard(lock);
      // On a bad frame this assertion fails and leaves the lambda, so nothing is recorded for that
      // frame.
      ASSERT_TRUE(read);
      frames.push_back(*read);
      chunks.emplace_back(reinterpret_cast<const char*>(read->chunk), read->dataLen);
    });
    // Replaces the sender's real pause: it records the requested milliseconds and returns true
    // without sleeping, so the tests run at full speed.
    sender.SetPause([this](uint32_t ms) {
      std::lock_guard<std::mutex> guard(lock);
      pauses.push_back(ms);
      return true;
    });
  }
  // Sends the whole file; false when the sender did not get done.
  bool SendAll(FileDataSender& sender) {
    Attach(sender);
    // Start returns 0 when the sender begins and -1 when it refuses.
    if (sender.Start() != 0) return false;
    const bool done = WaitFor([&] { return sender.IsDone(); });
    // Stop runs whether or not the sender finished, so no sender is left running after the test.
    sender.Stop();
    return done;
  }
};

TEST(FileDataSender, TwoWholeChunksThenAnEmptyLastFrame) {
  TempFolder folder;
  const std::string bytes = RandomBytes(2048, 7);
  WriteAll(folder.File("two.bin"), bytes);
  // A 2048-byte file with 1024-byte chunks gives two full frames at 0 and 1024, then an empty
  // frame at 2048; rate 4 asks for 1000 / 4 = 250 ms pauses.
  FileDataSender sender(folder.File("two.bin").c_str(), 0, 0, 1024, 4);
  Capture capture;
  ASSERT_TRUE(capture.SendAll(sender));
  ASSERT_EQ(capture.frames.size(), 3u);
  EXPECT_EQ(capture.frames[0].startPos, 0u);
  EXPECT_EQ(capture.frames[1].startPos, 1024u);
  EXPECT_EQ(capture.frames[2].startPos, 2048u);
  EXPECT_EQ(capture.frames[2].dataLen, 0u);
  EXPECT_EQ(capture.chunks[0] + capture.chunks[1], bytes);
  EXPECT_EQ(capture.pauses, (std::vector<uint32_t>{250, 250})) << "a rate of 4 paces chunks 250 ms apart";
}

TEST(FileDataSender, StartsAtTheStartPositionAndCountsFromThere) {
  TempFolder folder;
  WriteAll(folder.File("ten.bin"), "0123456789");
  // Reading starts at byte 3, so the chunks are "3456" and "789", but frame positions count from 0
  // at that point: 0, 4, then the empty frame at 7. Rate 3 gives 1000 / 3 = 333 ms by integer
  // division, and 99 comes back from Spare().
  FileDataSender sender(folder.File("ten.bin").c_str(), 3, 99, 4, 3);
  Capture capture;
  ASSERT_TRUE(capture.SendAll(sender));
  ASSERT_EQ(capture.frames.size(), 3u);
  EXPECT_EQ(capture.chunks[0], "3456");
  EXPECT_EQ(capture.frames[1].startPos, 4u);
  EXPECT_EQ(capture.chunks[1], "789");
  EXPECT_EQ(capture.frames[2].startPos, 7u);
  EXPECT_EQ(capture.pauses, std::vector<uint32_t>{333});
  EXPECT_EQ(sender.Spare(), 99u);
}

TEST(FileDataSender, RefusalsAndAMissingFile) {
  TempFolder folder;
  WriteAll(folder.File("f.bin"), "abc");
  // A rate of 0 or a chunk size of 0 is refused by Start with -1.
  EXPECT_EQ(FileDataSender(folder.File("f.bin").c_str(), 0, 0, 16, 0).Start(), -1) << "rate 0";
  EXPECT_EQ(FileDataSender(folder.File("f.bin").c_str(), 0, 0, 0, 5).Start(), -1) << "chunk size 0";
  FileDataSender twice(folder.File("f.bin").c_str(), 0, 0, 16, 5);
  ASSERT_EQ(twice.Start(), 0);
  // A second Start while the first run is still active returns -1.
  EXPECT_EQ(twice.Start(), -1) << "one thread at a time";
  twice.Stop();

  FileDataSender missing(folder.File("none.bin").c_str(), 0, 0, 16, 5);
  Capture capture;
  capture.Attach(missing);
  // With a missing file Start still returns 0; no frames follow, and the sender never reports
  // done.
  ASSERT_EQ(missing.Start(), 0);
  EXPECT_EQ(missing.Stop(), 0);
  EXPECT_TRUE(capture.frames.empty());
  EXPECT_FALSE(missing.IsDone());
  // Stop on a sender that was never started returns 0.
  EXPECT_EQ(FileDataSender("x", 0, 0, 1, 1).Stop(), 0) << "stopping a sender that never ran";
}

// Stopped between chunks, the sender ends at once without its last frame.
TEST(FileDataSender, StopEndsWithoutTheLastFrame) {
  TempFolder folder;
  WriteAll(folder.File("big.bin"), RandomBytes(10000, 7));
  // No pause callback is set, so rate 1 makes a real one-second wait after each 1000-byte chunk;
  // Stop during that wait must end it, so only the first frame is sent and there is no empty last
  // frame.
  FileDataSender sender(folder.File("big.bin").c_str(), 0, 0, 1000, 1);  // the default pause: 1 s
  std::mutex lock;
  std::vector<uint32_t> lengths;
  sender.SetFrameSink([&](const uint8_t* frame, size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    lengths.push_back(filedata::ReadFrame(frame, length)->dataLen);
  });
  ASSERT_EQ(sender.Start(), 0);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    return !lengths.empty();
  }));
  EXPECT_EQ(sender.Stop(), 0);
  EXPECT_FALSE(sender.IsDone());
  EXPECT_EQ(lengths, std::vector<uint32_t>{1000});
}

// The receiving end: frames taken apart and written back give the same file.
TEST(FileDataWriter, AFileSentAndWrittenBackIsByteIdentical) {
  TempFolder folder;
  // 250001 bytes is 61 chunks of 4096 plus 145, so the last data frame is short.
  const std::string bytes = RandomBytes(250001, 7);
  WriteAll(folder.File("source.bin"), bytes);
  // An existing copy shows that the old content stays in place while the transfer runs.
  WriteAll(folder.File("copy.bin"), "the old copy");
  FileDataWriter writer(folder.File("copy.bin").c_str(), static_cast<uint32_t>(bytes.size()), 0, 0);
  ASSERT_EQ(writer.Open(), 0);
  FileDataSender sender(folder.File("source.bin").c_str(), 0, 0, 4096, 1000);
  std::mutex lock;
  int failures = 0;
  bool last = false;
  sender.SetFrameSink([&](const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    const auto frame = filedata::ReadFrame(data, length);
    // Each frame's position must equal the bytes written so far, which checks that frames arrive
    // in order with no gap.
    if (!frame || frame->startPos != writer.Written()) ++failures;
    if (frame && frame->dataLen == 0) last = true;
    if (frame && writer.Write(frame->chunk, frame->dataLen) != 0) ++failures;
  });
  ASSERT_EQ(sender.Start(), 0);
  // Rate 1000 gives 1 ms pauses, so 62 chunks finish well within the 60-second limit.
  ASSERT_TRUE(WaitFor([&] { return sender.IsDone(); }, 60000));
  sender.Stop();
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(last);
  EXPECT_TRUE(writer.IsComplete());
  EXPECT_EQ(ReadFile(folder.File("copy.bin")), "the old copy") << "the old file stays until the new one is whole";
  writer.Close();
  // Close puts the new content in place and leaves no .part file behind.
  EXPECT_EQ(ReadFile(folder.File("copy.bin")), bytes);
  EXPECT_FALSE(std::filesystem::exists(folder.File("copy.bin.part")));
}

TEST(FileDataWriter, ClosedOpenFailedAndDeleted) {
  TempFolder folder;
  FileDataWriter closed(folder.File("a.bin").c_str(), 3, 0, 0);
  // A write before Open is refused, and nothing counts toward completion.
  EXPECT_EQ(closed.Write("abc", 3), -1);
  EXPECT_FALSE(closed.IsComplete());
  FileDataWriter nowhere(folder.File("no/such/folder/a.bin").c_str(), 3, 0, 0);
  // Open does not create missing folders; it returns -1.
  EXPECT_EQ(nowhere.Open(), -1);

  WriteAll(folder.File("keep.bin"), "old");
  FileDataWriter dropped(folder.File("keep.bin").c_str(), 3, 0, 0);
  ASSERT_EQ(dropped.Open(), 0);
  ASSERT_EQ(dropped.Write("new", 3), 0);
  EXPECT_TRUE(dropped.IsComplete());
  // Close(1) drops the transfer even when it is complete: the old file stays, no .part remains,
  // and later writes return -1.
  dropped.Close(1);
  EXPECT_EQ(ReadFile(folder.File("keep.bin")), "old") << "a deleted transfer leaves the old file";
  EXPECT_FALSE(std::filesystem::exists(folder.File("keep.bin.part")));
  EXPECT_EQ(dropped.Write("x", 1), -1);
}

// A write that falls short counts only what reached the file.
TEST(FileDataWriter, AShortWriteCountsWhatWasWritten) {
  TempFolder folder;
  FileDataWriter writer(folder.File("limited.bin").c_str(), 1200, 0, 0);
  ASSERT_EQ(writer.Open(), 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that a write past the size limit fails with an error instead of ending
  // the process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 1000;  // files of this process may not grow past 1000 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string chunk(600, 'z');
  // The first 600 bytes fit; the second write reaches only 400 of its 600 before the 1000-byte
  // limit.
  const int first = writer.Write(chunk.data(), chunk.size());
  const int second = writer.Write(chunk.data(), chunk.size());
  // The limit and the signal handler are restored before any check, so test output is not written
  // under the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, -1);
  // Written counts the bytes that reached the file, 600 + 400 = 1000, not the 1200 passed in.
  EXPECT_EQ(writer.Written(), 1000u);
  EXPECT_FALSE(writer.IsComplete()) << "1200 bytes were counted where 1000 arrived";
  writer.Close(1);
}

}  // namespace
