/*
 * Hands queued requests to the path finder on the same object, one by one. A request is pushed,
 * then TryProcessNext moves the front one into currentPathRequest and marks the queue busy.
 * FinishedProcessingPath answers that request, lifts the mark and tries the next.
 */
#include "sandbox/path_request_manager.h"

#include <utility>

#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/entity.h"
#include "sandbox/pathfinding.h"

eng::Ref<PathRequestManager> PathRequestManager::instance;

void PathRequestManager::Describe(eng::TypeBuilder<PathRequestManager>& t) {
    t.Property("isProcessingPath", &PathRequestManager::isProcessing).Doc("true while a path search runs");
}

void PathRequestManager::OnCreate() {
    instance = this;
    pathfinding = entity().Get<Pathfinding>();
}

void PathRequestManager::OnEnable() {
    TryProcessNext();
}

Pathfinding* PathRequestManager::FindPathfinding() {
    // Looked up again whenever the reference is empty, so OnCreate need not have found the
    // component.
    if (!pathfinding) pathfinding = entity().Get<Pathfinding>();
    return pathfinding.Get();
}

void PathRequestManager::RequestPath(eng::Vec3 pathStart, eng::Vec3 pathEnd, PathCallback callback) {
    PathRequestManager* manager = instance.Get();
    if (!manager) {
        eng::Log::Warning("[PathRequestManager] no request manager in the scene; path request dropped");
        return;
    }
    manager->pathRequestQueue.push(PathRequest{pathStart, pathEnd, std::move(callback)});
    manager->TryProcessNext();
}

void PathRequestManager::TryProcessNext() {
    if (isProcessingPath || pathRequestQueue.empty()) return;
    Pathfinding* finder = FindPathfinding();
    // Requests wait while no search can run: its routine would never start, leaving the
    // queue marked busy for good.
    if (!finder || !finder->entity().activeInHierarchy()) return;
    currentPathRequest = std::move(pathRequestQueue.front());
    pathRequestQueue.pop();
    // Set before the search starts, so that a call to TryProcessNext from then on returns at once
    // and cannot overwrite currentPathRequest.
    isProcessingPath = true;
    finder->StartFindPath(currentPathRequest.pathStart, currentPathRequest.pathEnd);
}

void PathRequestManager::FinishedProcessingPath(const std::vector<eng::Vec3>& path, bool success) {
    // Moved out first: the callback may queue a request of its own.
    PathCallback callback = std::move(currentPathRequest.callback);
    currentPathRequest = PathRequest{};
    if (callback) callback(path, success);
    // Cleared only after the callback, so a request made inside it just joins the queue: with B
    // waiting, a C requested from A's callback runs after B.
    isProcessingPath = false;
    TryProcessNext();
}
