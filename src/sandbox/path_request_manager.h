#pragma once
// The queue of path requests: one search at a time, in arrival order, each answered through
// its callback on the frame after it was searched.
#include <functional>
#include <queue>
#include <vector>

#include "platform/core/reflect.h"

class Pathfinding;

// The answer to a request: the waypoints (empty on failure) and whether a route was found.
using PathCallback = std::function<void(const std::vector<eng::Vec3>& path, bool success)>;

struct PathRequest {
    eng::Vec3 pathStart{0};
    eng::Vec3 pathEnd{0};
    PathCallback callback;
};

class PathRequestManager : public eng::Component {
  public:
    static eng::Ref<PathRequestManager> instance;  // the latest manager created

    static void Describe(eng::TypeBuilder<PathRequestManager>& t);

    void OnCreate() override;
    // Picks up requests that arrived while the object was inactive.
    void OnEnable() override;

    // Queues a request on the scene's manager. The callback is called exactly once, on a
    // later frame. Without a manager in the scene the request is dropped with a warning.
    static void RequestPath(eng::Vec3 pathStart, eng::Vec3 pathEnd, PathCallback callback);

    // Starts the next queued search unless one is running.
    void TryProcessNext();
    // The running search is over: answer its caller, then start the next one.
    void FinishedProcessingPath(const std::vector<eng::Vec3>& path, bool success);

    bool isProcessing() const { return isProcessingPath; }
    size_t queuedCount() const { return pathRequestQueue.size(); }

  private:
    Pathfinding* FindPathfinding();

    std::queue<PathRequest> pathRequestQueue;
    PathRequest currentPathRequest;
    eng::Ref<Pathfinding> pathfinding;
    bool isProcessingPath = false;
};
