// A* on a 256 x 256 grid with about a fifth of the cells blocked, over 200 fixed start and goal
// pairs: the sandbox's search against Boost Graph's astar_search on the same cells, moves and
// costs (8 ways, 10 straight, 14 diagonal, the same distance estimate). Both report the time
// per search; BM_AStarRatio times the two side by side and checks that every route cost agrees.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "sandbox/grid.h"
#include "sandbox/pathfinding.h"

namespace {

constexpr int kSide = 256;
constexpr int kBlockedPercent = 20;
constexpr int kPairs = 200;

// A small fixed generator, so every run sees the same grid and pairs.
struct Lcg {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// The grid, its searcher, the Boost graph of the same cells and the pairs, built once.
class Fixture {
  public:
    Fixture() {
        eng::Entity& holder = world.Create("A*");
        holder.SetActive(false);
        holder.transform().SetPosition(eng::Vec3(kSide / 2.0f, 0, kSide / 2.0f));
        grid = &holder.Add<Grid>();
        grid->gridWorldSize = eng::Vec2(kSide, kSide);
        grid->nodeRadius = 0.5f;
        finder = &holder.Add<Pathfinding>();
        holder.SetActive(true);  // builds the cells; no physics here, so all open at first

        Lcg rng{20240601u};
        for (int x = 0; x < kSide; x++)
            for (int y = 0; y < kSide; y++) grid->grid(x, y).walkable = rng.Next() % 100 >= kBlockedPercent;

        BuildBoostGraph();
        ChoosePairs(rng);
    }

    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }

    // The sandbox's search; the route cost, or -1 without a route.
    int GridSearch(int pair) {
        Node& start = *pairs[static_cast<size_t>(pair)].first;
        Node& goal = *pairs[static_cast<size_t>(pair)].second;
        return finder->Search(start, goal) ? goal.gCost : -1;
    }

    // Boost Graph's search, stopped when the goal is taken from the queue.
    int BoostSearch(int pair) {
        const Vertex start = static_cast<Vertex>(grid->IndexOf(*pairs[static_cast<size_t>(pair)].first));
        const Vertex goal = static_cast<Vertex>(grid->IndexOf(*pairs[static_cast<size_t>(pair)].second));
        try {
            boost::astar_search(
                graph, start, Heuristic{goal},
                boost::predecessor_map(boost::make_iterator_property_map(predecessor.begin(), vertexIndex))
                    .distance_map(boost::make_iterator_property_map(distance.begin(), vertexIndex))
                    .rank_map(boost::make_iterator_property_map(rank.begin(), vertexIndex))
                    .color_map(boost::make_iterator_property_map(color.begin(), vertexIndex))
                    .visitor(GoalVisitor{goal}));
        } catch (const FoundGoal&) {
            return distance[goal];
        }
        return -1;
    }

    eng::World world;
    Grid* grid = nullptr;
    Pathfinding* finder = nullptr;
    std::vector<std::pair<Node*, Node*>> pairs;

  private:
    struct FoundGoal {};

    struct GoalVisitor : boost::default_astar_visitor {
        Vertex goal;
        explicit GoalVisitor(Vertex g) : goal(g) {}
        void examine_vertex(Vertex v, const BoostGraph&) const {
            if (v == goal) throw FoundGoal{};
        }
    };

    // The same estimate as the sandbox's: 14 per diagonal and 10 per straight step.
    struct Heuristic : boost::astar_heuristic<BoostGraph, int> {
        Vertex goal;
        explicit Heuristic(Vertex g) : goal(g) {}
        int operator()(Vertex v) const {
            const int dx = std::abs(static_cast<int>(v / kSide) - static_cast<int>(goal / kSide));
            const int dy = std::abs(static_cast<int>(v % kSide) - static_cast<int>(goal % kSide));
            return dx > dy ? 14 * dy + 10 * (dx - dy) : 14 * dx + 10 * (dy - dx);
        }
    };

    void BuildBoostGraph() {
        for (int x = 0; x < kSide; x++) {
            for (int y = 0; y < kSide; y++) {
                const Node& from = grid->grid(x, y);
                if (!from.walkable) continue;
                Node* neighbours[8];
                const int count = grid->GetNeighbours(from, neighbours);
                for (int i = 0; i < count; i++) {
                    if (!neighbours[i]->walkable) continue;
                    boost::add_edge(static_cast<Vertex>(grid->IndexOf(from)),
                                    static_cast<Vertex>(grid->IndexOf(*neighbours[i])),
                                    Pathfinding::GetDistance(from, *neighbours[i]), graph);
                }
            }
        }
        vertexIndex = boost::get(boost::vertex_index, graph);
        const size_t n = boost::num_vertices(graph);
        predecessor.resize(n);
        distance.resize(n);
        rank.resize(n);
        color.resize(n);
    }

    // Far-apart pairs of open cells that are joined by a route.
    void ChoosePairs(Lcg& rng) {
        while (static_cast<int>(pairs.size()) < kPairs) {
            Node* a = &grid->grid(static_cast<int>(rng.Next() % kSide), static_cast<int>(rng.Next() % kSide));
            Node* b = &grid->grid(static_cast<int>(rng.Next() % kSide), static_cast<int>(rng.Next() % kSide));
            if (!a->walkable || !b->walkable || Pathfinding::GetDistance(*a, *b) < 10 * kSide / 2) continue;
            pairs.push_back({a, b});
            if (GridSearch(static_cast<int>(pairs.size()) - 1) < 0) pairs.pop_back();
        }
    }

    BoostGraph graph{static_cast<size_t>(kSide * kSide)};  // a vertex per cell, blocked ones without edges
    boost::property_map<BoostGraph, boost::vertex_index_t>::type vertexIndex;
    std::vector<Vertex> predecessor;
    std::vector<int> distance;
    std::vector<int> rank;
    std::vector<boost::default_color_type> color;
};

void BM_GridAStar(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    int pair = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.GridSearch(pair));
        pair = (pair + 1) % kPairs;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridAStar)->Unit(benchmark::kMicrosecond);

void BM_BoostAStar(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    int pair = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.BoostSearch(pair));
        pair = (pair + 1) % kPairs;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoostAStar)->Unit(benchmark::kMicrosecond);

// All pairs with both searches, timed side by side: microseconds per search, the ratio
// (the sandbox's time over Boost's) and how many of the 200 route costs differ (must be 0).
void BM_AStarRatio(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    using Clock = std::chrono::steady_clock;
    double gridNs = 0, boostNs = 0;
    int mismatches = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < kPairs; pair++) {
            const auto t0 = Clock::now();
            const int gridCost = f.GridSearch(pair);
            const auto t1 = Clock::now();
            const int boostCost = f.BoostSearch(pair);
            const auto t2 = Clock::now();
            gridNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            boostNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
            mismatches += gridCost != boostCost;
        }
        searches += kPairs;
    }
    if (mismatches != 0) state.SkipWithError("route costs differ between the two searches");
    state.counters["grid_us_per_search"] = gridNs / 1000 / static_cast<double>(searches);
    state.counters["boost_us_per_search"] = boostNs / 1000 / static_cast<double>(searches);
    state.counters["ratio"] = gridNs / boostNs;
    state.counters["cost_mismatches"] = mismatches;
}
BENCHMARK(BM_AStarRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
