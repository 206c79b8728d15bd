/*
 * Checks that InitRecSchemeTree puts one "Record strategy" root over the scheme list and shows
 * under each scheme the device-list records it names. Each channel item points at the device
 * list's own record, not the scheme's copy. TearDown frees the schemes and clears the device list,
 * so each test starts empty.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "shell/device_tree/dev_tree.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/tree_texts.h"

namespace {

// Allocates with new and copies the records in. FreeRecSchemeList in TearDown releases it.
RecSchemeInfo* Scheme(const char* name, std::initializer_list<DevInfo> devices) {
  auto* scheme = new RecSchemeInfo();
  CopyFixedText(scheme->SchemeName, name);
  for (const DevInfo& dev : devices) scheme->lstDev.push_back(dev);
  return scheme;
}

class RecSchemeTreeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeRecSchemeList();
    g_lstDevInfo.clear();
  }
};

}  // namespace

// The last record shares the name "cam" under DevId "other" and stays out. The NVR's channel 0
// record is dropped, and its channel shows as "nvr-Channel1".
TEST_F(RecSchemeTreeTest, ShowsEachSchemeWithTheChannelsOfTheDeviceListItRecords) {
  g_lstDevInfo = {Dev("cam", "cam", 1, "g", 1), Dev("nvr", "nvr", 4, "g", 1, 0), Dev("nvr", "Channel1", 4, "g", 1, 1),
                  Dev("nvr", "Channel2", 4, "g", 0, 2), Dev("other", "cam", 1, "g", 0)};
  g_lstDevInfo.front().bRecording = 1;
  const DevInfo& cam = g_lstDevInfo.front();
  const DevInfo& nvr = *std::next(g_lstDevInfo.begin());
  const DevInfo& channel1 = *std::next(g_lstDevInfo.begin(), 2);
  g_lstRecSchemeInfo = {Scheme("Default Strategy", {cam, nvr, channel1}), Scheme("Empty", {})};

  QTreeWidget tree;
  CDevTree::GetInstance()->InitRecSchemeTree(&tree);
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  // The NVR's own record is left out; a camera of the same name under another DevId is not the scheme's.
  EXPECT_EQ(TreeTexts(tree.topLevelItem(0), true),
            "Record strategy/0[Default Strategy/1[cam/6 nvr-Channel1/3] Empty/1]");
  QTreeWidgetItem* schemeItem = tree.topLevelItem(0)->child(0);
  EXPECT_EQ(CDevTree::ItemData(schemeItem), g_lstRecSchemeInfo.front());
  EXPECT_EQ(CDevTree::ItemData(schemeItem->child(1)), &channel1);  // the list's record, not the scheme's copy
  EXPECT_TRUE(schemeItem->isExpanded());
}

// The call with a null tree must return without touching anything.
TEST_F(RecSchemeTreeTest, WithoutSchemesOnlyTheRootAndANullTreeIsIgnored) {
  QTreeWidget tree;
  CDevTree::GetInstance()->InitRecSchemeTree(&tree);
  EXPECT_EQ(TreeTexts(tree.topLevelItem(0), true), "Record strategy/0");
  CDevTree::GetInstance()->InitRecSchemeTree(nullptr);
}
