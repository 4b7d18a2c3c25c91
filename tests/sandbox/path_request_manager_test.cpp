/*
 * Runs the path request queue through whole world frames and checks when, in what order and with
 * what result each request is answered. Most tests hand requests to a component that sends them
 * during its frame step and records each answer with the frame it came on; others call the static
 * request function directly. A request made while the manager is free is searched at once and
 * answered on the next frame, and the others follow one per frame. The remaining tests cover
 * failures, requests from callbacks, changed walls, an inactive grid object and a world with no
 * manager.
 */
#include "sandbox/path_request_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "sandbox_test_world.h"

namespace {

using sandbox_test::Paint;
using sandbox_test::SandboxWorld;

struct Answer {
    int id;
    uint64_t frame;
    // Holds only the cells between start and target, and is expected empty when the request
    // failed.
    std::vector<eng::Vec3> path;
    bool success;
};

// Makes its requests from inside its first per-frame step, as units do.
class Requester : public eng::Component {
  public:
    std::vector<std::pair<eng::Vec3, eng::Vec3>> requests;
    std::vector<Answer>* answers = nullptr;
    // Frame the last batch was sent on; answer i is expected on this frame + 1 + i.
    uint64_t madeOnFrame = 0;

    void OnFrame() override {
        if (requests.empty()) return;
        madeOnFrame = world().time().frameCount;
        for (size_t i = 0; i < requests.size(); i++) {
            eng::World* w = &world();
            // The callback runs on a later frame, when these locals are gone and the request list
            // is cleared, so it captures copies of the pointers and the index rather than
            // references.
            std::vector<Answer>* out = answers;
            const int id = static_cast<int>(i);
            PathRequestManager::RequestPath(requests[i].first, requests[i].second,
                                            [w, out, id](const std::vector<eng::Vec3>& path, bool ok) {
                                                out->push_back({id, w->time().frameCount, path, ok});
                                            });
        }
        // Without this the same batch would be sent again on every frame; a test refills the list
        // to send another.
        requests.clear();
    }
};

// Cell centres of the 10 x 10 test grid: column x, row y at (x + 0.5, 0, y + 0.5).
eng::Vec3 Cell(int x, int y) {
    return eng::Vec3(float(x) + 0.5f, 0, float(y) + 0.5f);
}

class RequestQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Centred on (5, 0, 5) with a size of 10, the grid covers 0 to 10 on both axes, which is
        // what makes the centres from Cell() right.
        grid = &w.AddGrid({eng::Vec3(5, 0, 5), eng::Vec2(10, 10), 0.5f});
        manager = grid->entity().Get<PathRequestManager>();
        requester = &w.world.Create("Requester").Add<Requester>();
        requester->answers = &answers;
    }

    SandboxWorld w;
    Grid* grid = nullptr;
    PathRequestManager* manager = nullptr;
    Requester* requester = nullptr;
    std::vector<Answer> answers;
};

TEST_F(RequestQueueTest, RequestsInOneFrameAreAnsweredOnConsecutiveFramesInOrder) {
    requester->requests = {{Cell(0, 0), Cell(0, 2)}, {Cell(1, 1), Cell(4, 1)}, {Cell(9, 9), Cell(9, 5)}};
    w.Frames(1);
    EXPECT_TRUE(manager->isProcessing()) << "the first request is searched at once";
    EXPECT_EQ(manager->queuedCount(), 2u);
    EXPECT_TRUE(answers.empty()) << "its answer waits for the next frame";
    // Three answers need three more frames; the fourth shows that nothing further is answered.
    w.Frames(4);

    ASSERT_EQ(answers.size(), 3u);
    const uint64_t made = requester->madeOnFrame;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(answers[static_cast<size_t>(i)].id, i);
        EXPECT_EQ(answers[static_cast<size_t>(i)].frame, made + 1 + static_cast<uint64_t>(i));
        EXPECT_TRUE(answers[static_cast<size_t>(i)].success);
    }
    // Paths leave out both end cells, so (0, 0) to (0, 2) gives just (0, 1).
    EXPECT_EQ(answers[0].path, std::vector<eng::Vec3>{Cell(0, 1)});
    EXPECT_EQ(answers[1].path, (std::vector<eng::Vec3>{Cell(2, 1), Cell(3, 1)}));
    EXPECT_EQ(answers[2].path, (std::vector<eng::Vec3>{Cell(9, 8), Cell(9, 7), Cell(9, 6)}));
    EXPECT_FALSE(manager->isProcessing());
}

TEST_F(RequestQueueTest, FailuresAreAnsweredAndTheQueueGoesOn) {
    // The bottom text line is row 0, so the walls close off the four cells (0, 0) to (1, 1) in the
    // corner. Cell (1, 0) is open but unreachable, while (2, 0) is itself a wall.
    Paint(*grid, {
                     "..........",
                     "..........",
                     "..........",
                     "..........",
                     "..........",
                     "..........",
                     "..........",
                     "###.......",
                     "..#.......",
                     "..#.......",
                 });
    requester->requests = {
        {Cell(5, 5), Cell(1, 0)},           // walled in: no route
        {Cell(2, 0), Cell(5, 5)},           // start blocked
        {eng::Vec3(-3, 0, 2), Cell(5, 5)},  // start on no cell
        {Cell(5, 5), eng::Vec3(4, 0, 40)},  // target on no cell
        {Cell(5, 5), Cell(7, 5)},           // a good one after all that
    };
    // One frame sends the batch, five answer it and one is spare.
    w.Frames(7);
    ASSERT_EQ(answers.size(), 5u);
    for (int i = 0; i < 4; i++) {
        EXPECT_FALSE(answers[static_cast<size_t>(i)].success) << i;
        EXPECT_TRUE(answers[static_cast<size_t>(i)].path.empty()) << i;
        // A failure takes its turn of one frame like a success, so callers see the same timing
        // either way.
        EXPECT_EQ(answers[static_cast<size_t>(i)].frame,
                  requester->madeOnFrame + 1 + static_cast<uint64_t>(i));
    }
    EXPECT_TRUE(answers[4].success);
    EXPECT_EQ(answers[4].path, std::vector<eng::Vec3>{Cell(6, 5)});
    EXPECT_FALSE(manager->isProcessing());
}

TEST_F(RequestQueueTest, ACallbackMayAskAgain) {
    std::vector<int> order;
    // Sent outside any frame, so the search has already begun when the first frame runs and its
    // answer comes on that frame.
    PathRequestManager::RequestPath(Cell(0, 0), Cell(3, 0), [&](const std::vector<eng::Vec3>&, bool) {
        order.push_back(1);
        PathRequestManager::RequestPath(Cell(3, 0), Cell(3, 3),
                                        [&](const std::vector<eng::Vec3>& path, bool ok) {
                                            // From (3, 0) to (3, 3) there are two cells between,
                                            // so success records 2 * 10 = 20; a failure would
                                            // record -1.
                                            order.push_back(ok ? static_cast<int>(path.size()) * 10 : -1);
                                        });
    });
    w.Frames(1);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_TRUE(manager->isProcessing()) << "the new request is searched right after the callback";
    w.Frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 20}));
}

TEST_F(RequestQueueTest, NewWallsChangeLaterRoutesOnly) {
    requester->requests = {{Cell(1, 5), Cell(8, 5)}};
    w.Frames(2);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<eng::Vec3> first = answers[0].path;
    EXPECT_EQ(first.size(), 6u) << "straight along row 5";

    // Blocks rows 3 to 7 of column 5 straight in the nodes, without rebuilding the grid. Rows 0 to
    // 2 and 8 to 9 stay open, so a detour exists.
    for (int y = 3; y <= 7; y++) grid->grid(5, y).walkable = false;  // a building across it
    requester->requests = {{Cell(1, 5), Cell(8, 5)}};
    w.Frames(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].path, first) << "an answer given is not revised";
    for (const eng::Vec3& p : answers[1].path) {
        // The lookup gives null for a point on no cell, so it is checked before the node is read.
        const Node* n = grid->NodeFromWorldPoint(p);
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(n->walkable) << p.x << ", " << p.z;
    }
    EXPECT_NE(answers[1].path, first);
}

TEST_F(RequestQueueTest, RequestsWaitWhileTheGridObjectIsInactive) {
    grid->entity().SetActive(false);
    requester->requests = {{Cell(0, 0), Cell(0, 2)}, {Cell(0, 0), Cell(2, 0)}};
    w.Frames(3);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(manager->isProcessing()) << "nothing was started that could not finish";
    // Both requests are still queued: the first was not taken off and lost while the object was
    // inactive.
    EXPECT_EQ(manager->queuedCount(), 2u);

    grid->entity().SetActive(true);
    w.Frames(3);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].id, 0);
    EXPECT_EQ(answers[1].id, 1);
    EXPECT_EQ(answers[1].frame, answers[0].frame + 1);
}

// The grid object goes inactive while a search waits for its next frame: that search is
// answered as failed there and then, and the queue goes on once the object is back.
TEST_F(RequestQueueTest, ASearchEndedByItsObjectGoingInactiveIsAnsweredAsFailed) {
    requester->requests = {{Cell(0, 0), Cell(0, 2)}, {Cell(0, 0), Cell(2, 0)}};
    w.Frames(1);
    ASSERT_TRUE(manager->isProcessing());
    grid->entity().SetActive(false);
    // No frame has run since the object was switched off, so the failure callback must have run
    // inside SetActive itself.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, 0);
    EXPECT_FALSE(answers[0].success);
    EXPECT_TRUE(answers[0].path.empty());
    EXPECT_FALSE(manager->isProcessing()) << "the manager is free again";
    EXPECT_EQ(manager->queuedCount(), 1u) << "the next request waits for the object";
    w.Frames(3);
    EXPECT_EQ(answers.size(), 1u);

    grid->entity().SetActive(true);
    w.Frames(3);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].id, 1);
    EXPECT_TRUE(answers[1].success);
}

TEST(RequestQueueWithoutManager, RequestsAreDroppedWithAWarning) {
    // Capturing starts before the request so that the warning is caught.
    eng::LogCapture log;
    SandboxWorld w;  // no grid object
    bool called = false;
    PathRequestManager::RequestPath(eng::Vec3(0), eng::Vec3(1),
                                    [&](const std::vector<eng::Vec3>&, bool) { called = true; });
    w.Frames(3);
    // A dropped request gets no callback at all, not even a failed one, so a caller cannot count
    // on an answer when there is no manager.
    EXPECT_FALSE(called);
    EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
