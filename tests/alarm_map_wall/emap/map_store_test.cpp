// The maps and points of the e-map: unique map names, one point a device,
// a deleted map taking every map below it and their points, the alarm look
// of a device's point on the map shown.
#include <gtest/gtest.h>

#include <string>

#include "alarm_map_wall/emap/map_store.h"

namespace {

std::vector<std::string> Names(const CMapStore& store) {
  std::vector<std::string> names;
  for (const MapInfo& map : store.Maps()) names.emplace_back(FieldText(map.szName));
  return names;
}

// Building > Floor 1 > Room 101, Floor 2; Yard on its own.
CMapStore Site() {
  CMapStore store;
  store.AddMap("Building", "/b.jpg", 0, "", POINT{});
  store.AddMap("Floor 1", "/f1.jpg", 1, "Building", POINT{10, 10});
  store.AddMap("Yard", "/y.jpg", 0, "", POINT{});
  store.AddMap("Room 101", "/r.jpg", 1, "Floor 1", POINT{20, 20});
  store.AddMap("Floor 2", "/f2.jpg", 1, "Building", POINT{30, 30});
  store.PlacePoint("Building", "Lobby", POINT{1, 1});
  store.PlacePoint("Room 101", "Desk", POINT{2, 2});
  store.PlacePoint("Floor 2", "Stairs", POINT{3, 3});
  store.PlacePoint("Yard", "Gate", POINT{4, 4});
  return store;
}

TEST(MapStore, AMapNameIsUniqueAndTextsAreCutToTheirFields) {
  CMapStore store;
  EXPECT_TRUE(store.AddMap("Site", "/a.jpg", 0, "", POINT{}));
  EXPECT_FALSE(store.AddMap("Site", "/b.jpg", 0, "", POINT{}));
  EXPECT_FALSE(store.AddMap("", "/b.jpg", 0, "", POINT{}));
  EXPECT_TRUE(store.AddMap("site", "/b.jpg", 0, "", POINT{})) << "names compare byte for byte";
  const std::string longName(2000, 'n');
  EXPECT_TRUE(store.AddMap(longName, "/c.jpg", 0, "", POINT{}));
  EXPECT_EQ(FieldText(store.Maps().back().szName), longName.substr(0, 1023));
  EXPECT_FALSE(store.AddMap(longName + "x", "/d.jpg", 0, "", POINT{})) << "the same name once cut";
  EXPECT_EQ(store.Maps().back().szName[1023], '\0');
}

TEST(MapStore, ADevicePlacedAgainMovesItsOnePoint) {
  CMapStore store = Site();
  ASSERT_TRUE(store.SetAlarm("Gate", "Yard", 1));
  EXPECT_FALSE(store.PlacePoint("Building", "Gate", POINT{50, 60}));
  EXPECT_EQ(store.Points().size(), 4u);
  const MapDevInfo* gate = store.FindPoint("Gate");
  EXPECT_EQ(FieldText(gate->szMapName), "Building");
  EXPECT_EQ(gate->x, 50);
  EXPECT_EQ(gate->nAlarm, 1) << "the look stays with the point";
  EXPECT_TRUE(store.PointsOn("Yard").empty());
  EXPECT_EQ(store.PointsOn("Building").size(), 2u);
}

// The alarm look changes only for the device's point on the map named.
TEST(MapStore, AnAlarmReachesTheDevicesPointOnTheMapNamedOnly) {
  CMapStore store = Site();
  const uint64_t generation = store.Generation();
  EXPECT_FALSE(store.SetAlarm("Desk", "Building", 1)) << "Desk is on Room 101";
  EXPECT_EQ(store.FindPoint("Desk")->nAlarm, 0);
  EXPECT_TRUE(store.SetAlarm("Desk", "Room 101", 1));
  EXPECT_EQ(store.FindPoint("Desk")->nAlarm, 1);
  EXPECT_FALSE(store.SetAlarm("Nobody", "Room 101", 1));
  EXPECT_EQ(store.Generation(), generation) << "an alarm look moves nothing";
}

TEST(MapStore, ADeletedMapTakesEveryMapBelowItAndTheirPoints) {
  CMapStore store = Site();
  std::string parent;
  ASSERT_TRUE(store.DeleteMap("Floor 1", &parent));
  EXPECT_EQ(parent, "Building");
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Building", "Yard", "Floor 2"}));
  EXPECT_EQ(store.FindPoint("Desk"), nullptr);
  EXPECT_NE(store.FindPoint("Lobby"), nullptr);

  ASSERT_TRUE(store.DeleteMap("Building", &parent));
  EXPECT_EQ(parent, "");
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Yard"}));
  ASSERT_EQ(store.Points().size(), 1u);
  EXPECT_EQ(FieldText(store.Points()[0].szDevName), "Gate");
  EXPECT_FALSE(store.DeleteMap("Building", &parent));
}

// Parents that go round in a loop (a damaged file): the deletion ends, and a
// parent that went with the map is no parent to show.
TEST(MapStore, ALoopOfParentsIsDeletedWhole) {
  CMapStore store;
  store.AddMap("A", "/a.jpg", 1, "B", POINT{});
  store.AddMap("B", "/b.jpg", 1, "A", POINT{});
  store.AddMap("C", "/c.jpg", 1, "C", POINT{});
  store.PlacePoint("B", "Cam", POINT{});
  EXPECT_TRUE(store.HasPointsOnOrBelow("A"));
  std::string parent = "unchanged";
  ASSERT_TRUE(store.DeleteMap("A", &parent));
  EXPECT_EQ(parent, "");
  EXPECT_EQ(Names(store), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(store.Points().empty());
  ASSERT_TRUE(store.DeleteMap("C", &parent));
  EXPECT_TRUE(store.Maps().empty());
  // A parent that is no map (a damaged file) is no parent to show either.
  store.AddMap("Orphan", "/o.jpg", 1, "Nowhere", POINT{});
  ASSERT_TRUE(store.DeleteMap("Orphan", &parent));
  EXPECT_EQ(parent, "");
}

TEST(MapStore, PointsBelowAMapAreFoundThroughItsSubMaps) {
  const CMapStore store = Site();
  EXPECT_TRUE(store.HasPointsOnOrBelow("Floor 1")) << "Desk on Room 101";
  EXPECT_TRUE(store.HasPointsOnOrBelow("Building"));
  CMapStore empty;
  empty.AddMap("Top", "/t.jpg", 0, "", POINT{});
  empty.AddMap("Sub", "/s.jpg", 1, "Top", POINT{});
  EXPECT_FALSE(empty.HasPointsOnOrBelow("Top"));
}

TEST(MapStore, RemovingAPointTakesTheFirstOfThatDeviceOnAnyMap) {
  CMapStore store = Site();
  EXPECT_TRUE(store.RemovePoint("Stairs"));
  EXPECT_FALSE(store.RemovePoint("Stairs"));
  EXPECT_EQ(store.Points().size(), 3u);
  EXPECT_EQ(store.FindPoint("Stairs"), nullptr);
}

}  // namespace

// A map takes the size its places are measured in once, from its first
// place; it goes with the map (and with the maps deleted below it).
TEST(MapStore, AMapsPlaceSizeIsTakenOnceAndGoesWithTheMap) {
  CMapStore store = Site();
  EXPECT_EQ(store.PlaceSize("Building").cx, 0) << "none before a place is measured";
  const SIZE first = store.EnsurePlaceSize("Building", SIZE{1920, 1080});
  EXPECT_EQ(first.cx, 1920);
  EXPECT_EQ(first.cy, 1080);
  const SIZE kept = store.EnsurePlaceSize("Building", SIZE{1366, 768});
  EXPECT_EQ(kept.cx, 1920) << "the size the map's places are measured in stays";
  EXPECT_EQ(store.EnsurePlaceSize("Nowhere", SIZE{800, 600}).cx, 0) << "no such map";
  EXPECT_EQ(store.EnsurePlaceSize("Yard", SIZE{0, 600}).cx, 0) << "no size";
  store.EnsurePlaceSize("Room 101", SIZE{800, 600});
  store.EnsurePlaceSize("Yard", SIZE{640, 480});
  ASSERT_EQ(store.PlaceSizes().size(), 3u);
  ASSERT_TRUE(store.DeleteMap("Floor 1", nullptr));
  EXPECT_EQ(store.PlaceSize("Room 101").cx, 0);
  EXPECT_EQ(store.PlaceSize("Building").cx, 1920);
  EXPECT_EQ(store.PlaceSizes().size(), 2u);
}
