// The login dialog's cloud path against the fake cloud service.
#include <gtest/gtest.h>

#include <string>

#include "core/cloud_server_process.h"
#include "core/login/cloud_client.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "tests/core/config_test_env.h"

namespace {

// Each test starts with exactly one local record, serial "LOCAL", in the global device list, so
// every case can tell whether a cloud login replaced the list or left it as it was.
class CloudLoginTest : public ConfigTest {
 protected:
  // The base set-up runs first; only then is the local record added.
  void SetUp() override {
    ConfigTest::SetUp();
    DevInfo local;
    CopyFixedText(local.DevName, "local camera");
    CopyFixedText(local.DevSN, "LOCAL");
    g_lstDevInfo.push_back(local);
  }
};

TEST_F(CloudLoginTest, AcceptedRefusedAndUnreachable) {
  CloudServerProcess server("ok");
  ASSERT_GT(server.Port(), 0);
  int cloudResult = -1;
  // The wrong digest still gets an answer from the server, so the transport result is kCloudOk
  // while the dialog's message is kMsgWrongPassword: the two outputs report separate stages.
  EXPECT_EQ(RunCloudLogin("127.0.0.1", server.Port(), "alice", CloudDigest("wrong"), &cloudResult), kMsgWrongPassword);
  EXPECT_EQ(cloudResult, kCloudOk);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);  // refused: the local list stays for the exit's save
  EXPECT_STREQ(g_lstDevInfo.front().DevSN, "LOCAL");

  // ClosedPort() names a port with nothing listening; the client reports kCloudNotWritable and the
  // dialog gives the general failure message.
  EXPECT_EQ(RunCloudLogin("127.0.0.1", ClosedPort(), "alice", CloudDigest("secret"), &cloudResult), kMsgLoginFailed);
  EXPECT_EQ(cloudResult, kCloudNotWritable);
  EXPECT_EQ(g_lstDevInfo.size(), 1u);

  // Only an accepted login replaces the list: the local record is gone and two cloud devices stand
  // in its place, the second named by its device id "1002".
  EXPECT_EQ(RunCloudLogin("127.0.0.1", server.Port(), "alice", CloudDigest("secret"), &cloudResult), kMsgLoginOk);
  ASSERT_EQ(g_lstDevInfo.size(), 2u);
  EXPECT_STREQ(g_lstDevInfo.front().DevSN, "SN-1");
  EXPECT_STREQ(g_lstDevInfo.back().DevName, "1002");
}

TEST_F(CloudLoginTest, BrokenServersLeaveTheListAlone) {
  // Each mode fails before the login request, with no cookie (kCloudNoCookie), and the local
  // record stays.
  for (const char* mode : {"garbage", "noxml", "nocookie"}) {
    SCOPED_TRACE(mode);
    CloudServerProcess server(mode);
    ASSERT_GT(server.Port(), 0);
    int cloudResult = -1;
    EXPECT_EQ(RunCloudLogin("127.0.0.1", server.Port(), "alice", CloudDigest("secret"), &cloudResult), kMsgLoginFailed);
    EXPECT_EQ(cloudResult, kCloudNoCookie);
    EXPECT_EQ(g_lstDevInfo.size(), 1u);
  }
}

// An answer nested 100,000 elements deep is refused before it is parsed, with a
// line in the log; the login fails and the list stays.
TEST_F(CloudLoginTest, AnAnswerNestedTooDeepIsRefused) {
  // The log is opened in the fixture's folder before the login so the refusal line can be read
  // back; FlushLog is called before the read.
  ASSERT_EQ(OpenLogFile(folder_.File("test.log").c_str()), 0);
  CloudServerProcess server("deep");
  ASSERT_GT(server.Port(), 0);
  int cloudResult = -1;
  EXPECT_EQ(RunCloudLogin("127.0.0.1", server.Port(), "alice", CloudDigest("secret"), &cloudResult), kMsgLoginFailed);
  // The exchange itself succeeded (kCloudOk); the login fails only when the answer is read, so the
  // refusal comes after the transport.
  EXPECT_EQ(cloudResult, kCloudOk);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  EXPECT_STREQ(g_lstDevInfo.front().DevSN, "LOCAL");
  FlushLog();
  EXPECT_NE(ReadBytes(folder_.File("test.log")).find("XML from the cloud login answer refused: nested deeper than"),
            std::string::npos);
  CloseLogFile();
}

}  // namespace
