// Stream address texts and the URLs handed to FFmpeg.
#include <gtest/gtest.h>

#include "streva/rtsp_address.h"

namespace {

TEST(RtspAddress, ParsesAndRebuilds) {
  struct Case {
    const char* text;
    bool forceTcp;
    const char* host;
    int port;
    const char* url;
  };
  const Case cases[] = {
      {"rtsp://10.0.0.5:8554/h264-D1", false, "10.0.0.5", 8554, "rtsp://10.0.0.5:8554/h264-D1"},
      {"RTSP://cam.local/mpeg4", false, "cam.local", 554, "rtsp://cam.local:554/mpeg4"},
      {"vmq://10.0.0.5:9000/mpeg4cif-3", true, "10.0.0.5", 9000, "rtsp://10.0.0.5:9000/mpeg4cif-3"},
      {"rtsp://10.0.0.5", false, "10.0.0.5", 554, "rtsp://10.0.0.5:554/"},
      {"rtsp://[::1]:8554/a?b=1", false, "::1", 8554, "rtsp://[::1]:8554/a?b=1"},
      {"rtsp://u%40x:p%3Aw@10.0.0.5/a", false, "10.0.0.5", 554, "rtsp://u%40x:p%3Aw@10.0.0.5:554/a"},
  };
  for (const Case& c : cases) {
    rtspaddress::Address address;
    ASSERT_TRUE(rtspaddress::Parse(c.text, &address)) << c.text;
    EXPECT_EQ(address.forceTcp, c.forceTcp) << c.text;
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
    EXPECT_EQ(rtspaddress::ToFfmpegUrl(address), c.url) << c.text;
  }
}

TEST(RtspAddress, CredentialsAreEncodedAndHostReplaced) {
  rtspaddress::Address address;
  ASSERT_TRUE(rtspaddress::Parse("rtsp://old:old@cam.local:554/h264cif", &address));
  EXPECT_EQ(address.user, "old");
  address.user = "ad@min";
  address.password = "p:w/d %";
  EXPECT_EQ(rtspaddress::ToFfmpegUrl(address, "192.168.1.9"),
            "rtsp://ad%40min:p%3Aw%2Fd%20%25@192.168.1.9:554/h264cif");
}

}  // namespace
