/*
 * Tests of the wire framing: frames built with Encode are cut back out by a FrameReader that is
 * fed raw bytes, and these cases show how it reports a complete frame, a partial one and bad
 * input. The remaining tests check the helpers that split a response word into a flag and a code,
 * and the login digest built from a nonce, a login and a password.
 */
#include <gtest/gtest.h>

#include <string>

#include "maker/gimbro/gimbro.h"
#include "maker/gimbro/gimbro_wire.h"

using gimbro_wire::Frame;
using gimbro_wire::FrameReader;
using Result = FrameReader::Result;

// Draining Next after every single byte shows that a frame cut at any point is put back together.
// The NUL inside the body shows that the length field, not a terminator, decides where the body
// ends.
TEST(GimbroWire, FramesCutFromBytesArrivingOneByOne) {
  const std::string bytes =
      gimbro_wire::Encode(gimbro_wire::kAuxResponse, -16776199, 7, std::string_view("abc\0def", 7)) +
      gimbro_wire::Encode(gimbro_wire::kEchoReply);
  FrameReader reader;
  Frame frame;
  std::vector<Frame> frames;
  for (char c : bytes) {
    reader.Feed(&c, 1);
    while (reader.Next(frame) == Result::kFrame) frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, gimbro_wire::kAuxResponse);
  EXPECT_EQ(frames[0].a, -16776199);
  EXPECT_EQ(frames[0].b, 7);
  EXPECT_EQ(frames[0].body, std::string("abc\0def", 7));
  EXPECT_EQ(frames[1].type, gimbro_wire::kEchoReply);
  EXPECT_TRUE(frames[1].body.empty());
}

TEST(GimbroWire, BadInputEndsTheReaderForGood) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string huge = gimbro_wire::Encode(gimbro_wire::kHello);
  // Bytes 16 to 19 hold the body length, as the loop below writes it low byte first; all 0xFF
  // makes it 0xFFFFFFFF.
  huge[16] = huge[17] = huge[18] = huge[19] = '\xff';
  std::string justOver = gimbro_wire::Encode(gimbro_wire::kHello);
  const uint32_t over = gimbro_wire::kMaxBody + 1;
  // kMaxBody + 1 is rejected, so the limit is checked exactly, not only for absurd lengths.
  for (int i = 0; i < 4; ++i) justOver[16 + i] = static_cast<char>((over >> (8 * i)) & 0xFF);
  const Case cases[] = {
      {"garbage", "HTTP/1.1 200 OK\r\n\r\n"},
      {"wrong magic after a good frame", gimbro_wire::Encode(gimbro_wire::kEchoReply) + "GMBX"},
      {"huge length", huge},
      {"one byte over the limit", justOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    reader.Feed(c.bytes.data(), c.bytes.size());
    Frame frame;
    Result r;
    // The wrong-magic case first yields its good frame, so frames are drained before the error is
    // checked.
    while ((r = reader.Next(frame)) == Result::kFrame) {
    }
    EXPECT_EQ(r, Result::kError);
    EXPECT_FALSE(reader.Error().empty());
    const std::string good = gimbro_wire::Encode(gimbro_wire::kEchoReply);
    // Once in error, the reader refuses even a valid frame: it never resynchronizes.
    reader.Feed(good.data(), good.size());
    EXPECT_EQ(reader.Next(frame), Result::kError);
  }
}

TEST(GimbroWire, TruncatedFrameWaitsForTheRest) {
  const std::string bytes = gimbro_wire::Encode(gimbro_wire::kStatus, 26, 0, "8");
  FrameReader reader;
  // One byte short gives kNeedMore, not an error, and nothing is lost.
  reader.Feed(bytes.data(), bytes.size() - 1);
  Frame frame;
  EXPECT_EQ(reader.Next(frame), Result::kNeedMore);
  reader.Feed(bytes.data() + bytes.size() - 1, 1);
  ASSERT_EQ(reader.Next(frame), Result::kFrame);
  EXPECT_EQ(frame.body, "8");
}

TEST(GimbroWire, ResponseWordSplitsIntoFlagAndCode) {
  EXPECT_EQ(GimbroResponseCode(GimbroPackResponse(1, 1017)), 1017);
  EXPECT_EQ(GimbroResponseFlag(GimbroPackResponse(1, 1017)), 1);
  // The flag takes the top byte and the code the low bits: (1 << 24) | 1017 = 0x010003F9.
  EXPECT_EQ(GimbroPackResponse(1, 1017), 0x010003F9);
  // A flag byte of 0xFF is -1: the split is an arithmetic shift.
  EXPECT_EQ(GimbroResponseFlag(GimbroPackResponse(0xFF, 3001)), -1);
  EXPECT_EQ(GimbroResponseCode(GimbroPackResponse(0xFF, 3001)), 3001);
}

TEST(GimbroWire, LoginDigestCoversNonceLoginAndPassword) {
  const std::string d = gimbro_wire::LoginDigest("n1", "admin", "secret");
  // Changing any one input changes the digest.
  EXPECT_EQ(d.size(), 64u);
  EXPECT_EQ(d.find("secret"), std::string::npos);
  EXPECT_NE(d, gimbro_wire::LoginDigest("n2", "admin", "secret"));
  EXPECT_NE(d, gimbro_wire::LoginDigest("n1", "admin", "secreT"));
  EXPECT_NE(d, gimbro_wire::LoginDigest("n1", "admim", "secret"));
}
