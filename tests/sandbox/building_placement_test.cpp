// Building placement: the preview, overlaps, placing, re-routing and removal with B.
#include "sandbox/building_placement.h"

#include <gtest/gtest.h>

#include "orders_fixture.h"
#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "sandbox/build_button.h"

namespace orders_test {
namespace {

// A 3 x 3 footprint around the building's own cell.
std::vector<eng::Vec3> Square3() {
    std::vector<eng::Vec3> cells;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) cells.emplace_back(dx, 0, dz);
    return cells;
}

class PlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        s.AddUnit("U0", {2.5f, 0, 10.5f});
        s.AddUnit("U1", {2.5f, 0, 2.5f});
        s.BuildGrid();
        barracks = &s.AddBuildingTemplate("Barracks", {3, 1, 3}, Square3());
        s.placer->buildings.emplace_back(barracks);
        eng::Entity& b = s.world.Create("Barracks");
        button = &b.Add<BuildButton>();
        s.Frame();
    }
    eng::Entity* Preview() const { return s.placer->currentBuilding.Get(); }
    // Starts a preview and moves the pointer over a cell; two frames so that the preview has
    // moved and the physics step has seen it there.
    eng::Entity& StartPreviewAt(float x, float z) {
        button->OnPointerClick();
        s.pointer = s.GroundPixel(x, z);
        s.Frames(2);
        return *Preview();
    }
    void Release() {
        s.buttons[0] = true;
        s.Frame();
        s.buttons[0] = false;
        s.Frame();
    }
    bool Walkable(float x, float z) const { return s.grid->NodeFromWorldPoint({x, 0, z})->walkable; }
    int BlockedCells() const {
        int n = 0;
        for (int x = 0; x < s.grid->gridSizeX; ++x)
            for (int y = 0; y < s.grid->gridSizeY; ++y) n += !s.grid->grid(x, y).walkable;
        return n;
    }

    OrdersWorld s;
    eng::Entity* barracks = nullptr;
    BuildButton* button = nullptr;
};

TEST_F(PlacementTest, ButtonsStartOnePreviewOfTheTemplateWithTheirName) {
    button->OnPointerClick();
    eng::Entity* first = Preview();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isTemplate());
    EXPECT_EQ(first->name(), "Barracks");
    EXPECT_TRUE(s.orders->buildMode);
    const size_t objects = s.world.entityCount();
    button->OnPointerClick();
    EXPECT_EQ(Preview(), first) << "a preview exists: nothing new";
    EXPECT_EQ(s.world.entityCount(), objects);

    // A button whose name matches no template makes nothing; two templates of one name are
    // both copied and the later copy is the preview.
    OrdersWorld w;
    w.BuildGrid();
    eng::Entity& a = w.AddBuildingTemplate("Tower", {1, 1, 1}, {{0, 0, 0}});
    eng::Entity& b = w.AddBuildingTemplate("Tower", {1, 2, 1}, {{0, 0, 0}});
    w.placer->buildings = {&a, &b};
    w.Frame();
    BuildButton& stray = w.world.Create("Hut").Add<BuildButton>();
    BuildButton& tower = w.world.Create("Tower").Add<BuildButton>();
    w.Frame();
    stray.OnPointerClick();
    EXPECT_FALSE(w.placer->currentBuilding);
    EXPECT_FALSE(w.orders->buildMode);
    const size_t before = w.world.entityCount();
    tower.OnPointerClick();
    EXPECT_EQ(w.world.entityCount(), before + 4) << "two copies, each with its marker";
    ASSERT_TRUE(w.placer->currentBuilding);
    EXPECT_EQ(w.placer->currentBuilding->Get<eng::BoxCollider>()->size.y, 2);
}

TEST_F(PlacementTest, AClickOnTheUiButtonStartsThePreview) {
    eng::Entity& canvas = s.world.Create("Canvas");
    canvas.Add<eng::UiCanvas>().referenceResolution = {1000, 1000};
    eng::Entity& b = s.world.Create("Barracks", &canvas);
    eng::UiRect& rect = b.Add<eng::UiRect>();
    rect.position = {0, -300};
    rect.size = {200, 80};
    b.Add<eng::Button>();
    b.Add<BuildButton>();
    s.Frame();
    s.Click({500, 200});
    EXPECT_TRUE(s.placer->currentBuilding);
    EXPECT_TRUE(s.orders->buildMode);
    // The release that clicked the button is over the UI: the preview stays a preview.
    s.Frame();
    EXPECT_TRUE(s.placer->currentBuilding);
}

TEST_F(PlacementTest, ThePreviewSnapsToCellCentresTurnsAndPausesOverTheSky) {
    eng::Entity& p = StartPreviewAt(12.8f, 7.1f);
    EXPECT_EQ(p.transform().position(), eng::Vec3(12.5f, 0, 7.5f));

    // R reads the rotation quaternion's x, y, z as degrees: a quarter turn, then one more
    // with sin 45 degrees added.
    s.HoldKey("r");
    s.Frame();
    s.ReleaseKey("r");
    s.Frame();
    EXPECT_NEAR(p.transform().eulerAngles().y, 90, 1e-3f);
    s.HoldKey("r");
    s.Frame();
    s.ReleaseKey("r");
    s.Frame();
    EXPECT_NEAR(p.transform().eulerAngles().y, 180 + std::sqrt(0.5f), 1e-3f);

    // Ground that lies on no cell: the preview stays where it was.
    s.pointer = s.GroundPixel(-2.5f, 10.5f);
    s.Frame();
    EXPECT_EQ(p.transform().position(), eng::Vec3(12.5f, 0, 7.5f));

    // No hit: the preview stays where it was and a release places nothing.
    s.pointer = {5, 5};
    s.Frame();
    Release();
    EXPECT_EQ(p.transform().position(), eng::Vec3(12.5f, 0, 7.5f));
    EXPECT_EQ(Preview(), &p);
    EXPECT_EQ(BlockedCells(), 0);
}

TEST_F(PlacementTest, PlacingBlocksTheFootprintAndTurnsThePreviewIntoABuilding) {
    barracks->Get<eng::BoxCollider>()->isTrigger = false;  // a solid box becomes a trigger
    eng::Entity& p = StartPreviewAt(12.5f, 7.5f);
    eng::LogCapture log;
    Release();
    EXPECT_FALSE(s.placer->currentBuilding);
    EXPECT_FALSE(s.orders->buildMode);
    EXPECT_EQ(p.name(), "Building");
    EXPECT_EQ(p.layer(), kUnwalkableLayer);
    EXPECT_EQ(p.Get<eng::Rigidbody>(), nullptr);
    EXPECT_TRUE(p.Get<eng::BoxCollider>()->isTrigger);
    EXPECT_EQ(p.childCount(), 0u) << "markers are gone";
    EXPECT_EQ(p.Get<DynamicObstacle>()->occupiedNodes.size(), 9u);
    EXPECT_EQ(BlockedCells(), 9);
    for (float x : {11.5f, 12.5f, 13.5f})
        for (float z : {6.5f, 7.5f, 8.5f}) EXPECT_FALSE(Walkable(x, z)) << x << ", " << z;
    EXPECT_TRUE(log.Lines().empty()) << "no unit is moving";

    // A turned wall blocks the cells its markers fall into after the turn.
    eng::Entity& wall = s.AddBuildingTemplate("Wall", {3, 1, 1}, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    s.placer->buildings.emplace_back(&wall);
    BuildButton& wallButton = s.world.Create("Wall").Add<BuildButton>();
    s.Frame();
    wallButton.OnPointerClick();
    s.pointer = s.GroundPixel(4.5f, 15.5f);
    s.HoldKey("r");
    s.Frame();
    s.ReleaseKey("r");
    s.Frames(2);
    Release();
    for (float z : {14.5f, 15.5f, 16.5f}) EXPECT_FALSE(Walkable(4.5f, z)) << z;
    EXPECT_EQ(BlockedCells(), 12);
}

TEST_F(PlacementTest, OverlapsWithUnitsAndBuildingsBlockPlacingUntilClear) {
    // Over unit 0's cell: the sensor reports it and the release does nothing.
    eng::Entity& p = StartPreviewAt(3.5f, 10.5f);
    EXPECT_TRUE(s.placer->hitBuilding);
    Release();
    EXPECT_EQ(Preview(), &p);
    EXPECT_EQ(BlockedCells(), 0);

    s.pointer = s.GroundPixel(9.5f, 10.5f);
    s.Frames(2);
    EXPECT_FALSE(s.placer->hitBuilding);
    Release();
    EXPECT_FALSE(s.placer->currentBuilding);

    // A second preview over the placed building: blocked too.
    eng::Entity& q = StartPreviewAt(10.5f, 11.5f);
    EXPECT_TRUE(s.placer->hitBuilding);
    Release();
    EXPECT_EQ(Preview(), &q);
    s.pointer = s.GroundPixel(15.5f, 11.5f);
    s.Frames(2);
    Release();
    EXPECT_FALSE(s.placer->currentBuilding);
    EXPECT_EQ(BlockedCells(), 18);

    // A wall on the "Unwalkable" layer blocks it too.
    s.AddWall({4.5f, 0.5f, 16.5f}, {1, 1, 1});
    StartPreviewAt(4.5f, 17.5f);
    EXPECT_TRUE(s.placer->hitBuilding);
    s.pointer = s.GroundPixel(4.5f, 4.5f);
    s.Frames(2);
    EXPECT_FALSE(s.placer->hitBuilding);
}

TEST_F(PlacementTest, TheOverlapFlagIsNotCounted) {
    // Both units inside the preview; the first to leave clears the flag.
    s.units[1]->transform().SetPosition({3.5f, 0, 11.5f});
    eng::Entity& p = StartPreviewAt(3.5f, 10.5f);
    EXPECT_TRUE(s.placer->hitBuilding);
    s.units[1]->transform().SetPosition({3.5f, 0, 2.5f});
    s.Frame();
    EXPECT_FALSE(s.placer->hitBuilding) << "unit 0 still overlaps";
    Release();
    EXPECT_EQ(p.name(), "Building");

    // Colliders on other layers (the ground, a default-layer prop) do not count.
    eng::Entity& prop = s.world.Create("Prop");
    prop.Add<eng::BoxCollider>();
    prop.transform().SetPosition({15.5f, 0.5f, 15.5f});
    StartPreviewAt(15.5f, 15.5f);
    EXPECT_FALSE(s.placer->hitBuilding);
    Release();
    EXPECT_FALSE(s.placer->currentBuilding);
}

TEST_F(PlacementTest, ReleasingOverTheUiDoesNotPlace) {
    eng::Entity& p = StartPreviewAt(12.5f, 7.5f);
    eng::Entity& canvas = s.world.Create("Canvas");
    canvas.Add<eng::UiCanvas>().referenceResolution = {1000, 1000};
    eng::Entity& panel = s.world.Create("Panel", &canvas);
    panel.Add<eng::UiRect>().size = {1000, 1000};
    panel.Add<eng::Image>();
    Release();
    EXPECT_EQ(Preview(), &p);
    panel.SetActive(false);
    Release();
    EXPECT_FALSE(s.placer->currentBuilding);
}

TEST_F(PlacementTest, OnlyUnitsWhoseRouteCrossesTheFootprintRecalculate) {
    Unit& crossing = *s.units[0]->Get<Unit>();
    Unit& clear = *s.units[1]->Get<Unit>();
    crossing.path = {{5.5f, 0, 10.5f}, {6.5f, 0, 10.5f}, {7.5f, 0, 10.5f}};
    clear.path = {{5.5f, 0, 2.5f}, {6.5f, 0, 2.5f}};
    crossing.moveFSM = clear.moveFSM = Unit::MoveFSM::move;
    s.orders->movingUnits = {s.units[0], s.units[1]};

    StartPreviewAt(7.5f, 11.5f);
    eng::LogCapture log;
    s.buttons[0] = true;
    s.Frame();
    s.buttons[0] = false;
    s.Frame();
    ASSERT_FALSE(s.placer->currentBuilding);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Message, "Number of units in unit manager: 2"));
    EXPECT_TRUE(crossing.stopMoving);
    EXPECT_EQ(crossing.moveFSM, Unit::MoveFSM::recalculatePath);
    EXPECT_FALSE(clear.stopMoving);
    EXPECT_EQ(clear.moveFSM, Unit::MoveFSM::move);
}

TEST_F(PlacementTest, BRemovesTheBuildingUnderThePointerAndReopensItsCells) {
    StartPreviewAt(12.5f, 7.5f);
    Release();
    ASSERT_EQ(BlockedCells(), 9);
    eng::Entity* building = s.world.FindByName("Building");
    ASSERT_NE(building, nullptr);

    // B over the ground does nothing; over the building it goes.
    s.pointer = s.GroundPixel(5.5f, 15.5f);
    s.HoldKey("b");
    s.Frame();
    s.ReleaseKey("b");
    s.Frame();
    EXPECT_EQ(s.world.FindByName("Building"), building);
    s.pointer = s.GroundPixel(12.5f, 7.5f);
    s.HoldKey("b");
    s.Frame();
    s.ReleaseKey("b");
    EXPECT_EQ(BlockedCells(), 0);
    EXPECT_EQ(s.world.FindByName("Building"), nullptr);
}

TEST_F(PlacementTest, RemovalReopensCellsForLaterSearchesOnly) {
    // Unit 0 walks across the middle; a building dropped on its route makes it search again
    // from where it stands and walk round; removing the building changes nothing for it.
    s.selection->AddToCurrentlySelectedUnits(*s.units[0]);
    s.pointer = s.GroundPixel(17.5f, 10.5f);
    s.buttons[1] = true;
    s.Frame();
    s.buttons[1] = false;
    s.Frames(20);
    Unit& unit = *s.units[0]->Get<Unit>();
    ASSERT_EQ(unit.moveFSM, Unit::MoveFSM::move);
    ASSERT_FALSE(unit.path.empty());

    eng::Entity& p = StartPreviewAt(10.5f, 10.5f);
    Release();
    ASSERT_EQ(p.name(), "Building");
    s.Frames(3);
    const std::vector<eng::Vec3> detour = unit.path;
    for (eng::Vec3 w : detour) EXPECT_TRUE(s.grid->NodeFromWorldPoint(w)->walkable) << w.x << ", " << w.z;

    s.pointer = s.GroundPixel(10.5f, 10.5f);
    s.HoldKey("b");
    s.Frame();
    s.ReleaseKey("b");
    s.Frame();
    EXPECT_EQ(BlockedCells(), 0);
    EXPECT_EQ(unit.path, detour);

    s.Frames(600);
    EXPECT_TRUE(eng::VectorsEqual(s.units[0]->transform().position(), {17.5f, 0, 10.5f}));
}

}  // namespace
}  // namespace orders_test
