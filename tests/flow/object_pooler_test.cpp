/*
 * Checks how the pooler fills its pools, hands out copies and refuses bad requests or set-ups.
 * Pools are plain data until the pooler's first frame, which makes one container per usable pool
 * under the pooler's object and fills it with inactive copies. SpawnFromPool then takes the next
 * copy in rotation, activates it, places it and calls its reset, in that order. The Pooled
 * component records what it sees at the enable and reset steps, so the tests can verify that order
 * afterwards.
 */
#include "flow/object_pooler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "flow/i_pooled_object.h"
#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/core/world.h"

namespace {

// Counts resets and remembers where the object stood when its enable step ran.
class Pooled : public eng::Component, public IPooledObject {
  public:
    int spawns = 0;
    // Starts at (-1, -1, -1), where no test places an object, so a hook that never ran cannot pass
    // a position check.
    eng::Vec3 positionWhenEnabled{-1};
    bool activeWhenReset = false;
    eng::Vec3 positionWhenReset{-1};
    void OnEnable() override { positionWhenEnabled = transform().position(); }
    void OnObjectSpawn() override {
        ++spawns;
        activeWhenReset = entity().activeInHierarchy();
        positionWhenReset = transform().position();
    }
};

class ObjectPoolerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bullet_ = &world_.CreateTemplate("BulletTemplate");
        bullet_->Add<Pooled>();
        plain_ = &world_.CreateTemplate("PlainTemplate");
        host_ = &world_.Create("Pooler");
        pooler_ = &host_->Add<ObjectPooler>();
    }
    // Pools must be set before the frame, since that is when they are read. The templates belong
    // to this fixture's world and outlive the pools.
    void Build(std::vector<ObjectPooler::Pool> pools) {
        pooler_->pools = std::move(pools);
        world_.Frame(1.0 / 60);  // pools are filled before the first frame
    }

    eng::World world_;
    eng::Entity* bullet_ = nullptr;
    eng::Entity* plain_ = nullptr;
    eng::Entity* host_ = nullptr;
    ObjectPooler* pooler_ = nullptr;
};

TEST_F(ObjectPoolerTest, FillsOneInactiveContainerPerPoolUnderThePooler) {
    Build({{"Bullet", bullet_, 3}, {"Follower", plain_, 2}});
    ASSERT_EQ(host_->childCount(), 2u);
    const struct {
        const char* tag;
        size_t size;
    } expected[] = {{"Bullet", 3}, {"Follower", 2}};
    for (size_t i = 0; i < 2; ++i) {
        // Containers are made in the order of the pools list, which is why index i matches
        // expected[i].
        const eng::Entity* container = host_->Child(i);
        EXPECT_EQ(container->name(), expected[i].tag);
        ASSERT_EQ(container->childCount(), expected[i].size);
        for (size_t c = 0; c < container->childCount(); ++c)
            EXPECT_FALSE(container->Child(c)->activeSelf()) << expected[i].tag << " copy " << c;
        EXPECT_EQ(pooler_->poolDictionary.at(expected[i].tag).size(), expected[i].size);
    }
    EXPECT_EQ(ObjectPooler::instance.Get(), pooler_);
}

TEST_F(ObjectPoolerTest, HandsOutCopiesInStrictRotationEvenWhileInUse) {
    Build({{"Bullet", bullet_, 3}});
    const eng::Entity* container = host_->Child(0);
    // With three copies, request 3 comes back to copy 0 although nobody returned it: a caller may
    // lose an object that it still uses.
    const size_t expectedCopy[] = {0, 1, 2, 0, 1};
    for (size_t request = 0; request < std::size(expectedCopy); ++request) {
        const eng::Vec3 at(float(request), 2, 3);
        const eng::Quat turn = eng::QuatFromEuler({0, 30.0f * float(request), 0});
        eng::Entity* got = pooler_->SpawnFromPool("Bullet", at, turn);
        ASSERT_EQ(got, container->Child(expectedCopy[request])) << "request " << request;
        EXPECT_TRUE(got->activeInHierarchy());
        EXPECT_NEAR(glm::distance(got->transform().position(), at), 0, 1e-5f);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(got->transform().rotation(), turn)), 1, 1e-5f);
        const Pooled* p = got->Get<Pooled>();
        // Requests 0 to 2 use each copy for the first time; requests 3 and 4 reuse copies 0 and 1,
        // whose count is then 2.
        EXPECT_EQ(p->spawns, request < 3 ? 1 : 2) << "one reset per hand-out";
        EXPECT_TRUE(p->activeWhenReset);
        EXPECT_NEAR(glm::distance(p->positionWhenReset, at), 0, 1e-5f) << "reset after placing";
    }
    EXPECT_EQ(container->childCount(), 3u) << "nothing is made beyond the pool's size";
}

TEST_F(ObjectPoolerTest, EnableStepRunsBeforeTheObjectIsMoved) {
    Build({{"Bullet", bullet_, 1}});
    eng::Entity* got = pooler_->SpawnFromPool("Bullet", {7, 0, 0}, eng::Quat(1, 0, 0, 0));
    // The copy is still at the origin when OnEnable runs, not at x = 7, so code that needs the
    // spawn position belongs in OnObjectSpawn.
    EXPECT_NEAR(glm::distance(got->Get<Pooled>()->positionWhenEnabled, eng::Vec3(0)), 0, 1e-5f);
}

TEST_F(ObjectPoolerTest, ObjectWithoutResetIsHandedOutPlainly) {
    Build({{"Plain", plain_, 1}});
    // The plain template has no IPooledObject component, so there is nothing to reset, and that
    // must not count as a failure.
    eng::Entity* got = pooler_->SpawnFromPool("Plain", {1, 1, 1}, eng::Quat(1, 0, 0, 0));
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->activeInHierarchy());
}

TEST_F(ObjectPoolerTest, UnknownTagWarnsWithTheExactTextAndGivesNothing) {
    Build({{"Bullet", bullet_, 1}});
    // Capturing starts after the build, so the one line expected below is the refusal itself.
    eng::LogCapture log;
    EXPECT_EQ(pooler_->SpawnFromPool("Rocket", {0, 0, 0}, eng::Quat(1, 0, 0, 0)), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Pool with tagRocketdoesn't exist!");
}

TEST_F(ObjectPoolerTest, NothingToHandOutBeforeTheBuildOrFromAnEmptyPool) {
    // Set directly instead of through Build, which would run the frame and leave no moment before
    // the pools exist.
    pooler_->pools = {{"Bullet", bullet_, 2}, {"Empty", bullet_, 0}};
    eng::LogCapture log;
    EXPECT_EQ(pooler_->SpawnFromPool("Bullet", {0, 0, 0}, eng::Quat(1, 0, 0, 0)), nullptr) << "not built yet";
    world_.Frame(1.0 / 60);
    // The tag is known here, but a pool of size 0 has no copy to rotate, so the request is refused
    // like an unknown one.
    EXPECT_EQ(pooler_->SpawnFromPool("Empty", {0, 0, 0}, eng::Quat(1, 0, 0, 0)), nullptr);
    EXPECT_NE(pooler_->SpawnFromPool("Bullet", {0, 0, 0}, eng::Quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(log.Lines().size(), 2u) << "each refusal is logged";
}

TEST_F(ObjectPoolerTest, RepeatedTagIsReportedAndTheOtherPoolsStillBuild) {
    eng::LogCapture log;
    // The two "Bullet" pools differ in size, so a count of 2 rather than 5 or 7 shows that the
    // first was kept and the second neither replaced it nor was added to it.
    Build({{"Bullet", bullet_, 2}, {"Bullet", plain_, 5}, {"Follower", plain_, 1}});
    EXPECT_EQ(pooler_->poolDictionary.at("Bullet").size(), 2u) << "the first pool of a tag stays";
    EXPECT_EQ(pooler_->poolDictionary.count("Follower"), 1u);
    EXPECT_EQ(host_->childCount(), 2u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error);
}

// A scene may name the pooler's own object, or one above it, as a pool's prefab: that pool is
// reported and left out (copying it into itself would never end), the others build.
TEST_F(ObjectPoolerTest, APrefabHoldingThePoolerIsReportedAndNotBuilt) {
    for (bool fromAbove : {false, true}) {
        SCOPED_TRACE(fromAbove ? "an object above the pooler's" : "the pooler's own object");
        // Both passes share one world, so each makes its own pooler. Those already there log
        // nothing in this frame: the fixture's has no pools, and the one from the first pass is
        // already built.
        eng::Entity& above = world_.Create("Above");
        eng::Entity& host = world_.Create("Pooler", &above);
        ObjectPooler& pooler = host.Add<ObjectPooler>();
        pooler.pools = {{"Self", fromAbove ? &above : &host, 2}, {"Bullet", bullet_, 1}};
        eng::LogCapture log;
        world_.Frame(1.0 / 60);
        EXPECT_EQ(pooler.poolDictionary.count("Self"), 0u);
        EXPECT_EQ(pooler.poolDictionary.at("Bullet").size(), 1u) << "the other pool still builds";
        EXPECT_EQ(host.childCount(), 1u) << "only the other pool's container";
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text,
                  "Pool with tag Self copies an object the pooler is part of; it is not built!");
    }
}

}  // namespace

namespace {

// A scene may not ask a pool for more copies than it can hold, nor for a negative count.
TEST(ObjectPoolerSizes, SceneSetSizesOutsideThePoolRangeAreRefused) {
    const eng::FieldInfo* pools = eng::TypeOf<ObjectPooler>().FindField("pools");
    ASSERT_NE(pools, nullptr);
    struct Case {
        int size;
        bool accepted;
    };
    // Both ends of the range are tried together with the first value beyond each. The last size
    // still fits an int, so it is the range check that refuses it and not a failed number
    // conversion.
    const Case cases[] = {{0, true},
                          {ObjectPooler::kMaxPoolSize, true},
                          {-1, false},
                          {ObjectPooler::kMaxPoolSize + 1, false},
                          {2000000000, false}};
    for (const Case& c : cases) {
        eng::World world;
        auto& pooler = world.Create("Pooler").Add<ObjectPooler>();
        eng::NullReadContext ctx;
        eng::ReadStatus s = pools->read(static_cast<eng::Component*>(&pooler),
                                        eng::Json::array({{{"tag", "Bullet"}, {"size", c.size}}}), ctx);
        // The status holds an error only when reading fails, so an empty one means that the size
        // was accepted.
        EXPECT_EQ(!s, c.accepted) << c.size;
        if (s) {
            // The path names the faulty value inside the field: element 0 of the pools array,
            // member "size".
            EXPECT_EQ(s->path, "/0/size") << c.size;
        }
    }
}

}  // namespace
