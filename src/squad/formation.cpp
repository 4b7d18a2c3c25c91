/*
 * Builds the points that squad members chase and pairs them with the members: rings around
 * leaderParent while running, rows at squareTarget at the finish. A change of count or formation
 * rebuilds the points between BeginBuild and EndBuild, reusing those of the previous build where
 * possible. A rebuild alone assigns no point to a member; RegroupPlayers then gives member i of
 * GameData's allPlayers point i. currentCount and allPlayers are separate, so spawning raises the
 * count, rebuilds, registers the member and regroups, in that order.
 */
#include "squad/formation.h"

#include <algorithm>
#include <cmath>

#include "flow/game_data.h"
#include "flow/object_pooler.h"
#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/base/portable_math.h"
#include "platform/core/describe.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/core/world.h"
#include "squad/player_base.h"
#include "track/angle_rotate.h"

eng::Ref<Formation> Formation::instance;

namespace {

// 2 pi as a single-precision value, so ring angles match the tuning made with it.
constexpr float kTwoPi = 6.2831855f;
constexpr const char* kFollowerPoolTag = "Follower";
constexpr float kPopScale = 0.6f;
constexpr float kRestScale = 0.5f;
constexpr float kPopSeconds = 0.2f;
constexpr float kSettleSeconds = 0.1f;

}  // namespace

void Formation::Describe(eng::TypeBuilder<Formation>& t) {
    t.Field("OtherPointPrefab", &Formation::OtherPointPrefab)
        .Doc("template of one formation point (it gets an AngleRotate)")
        .Field("leaderPrefab", &Formation::leaderPrefab)
        .Doc("template of the leader soldier")
        .Field("followerPrefab", &Formation::followerPrefab)
        .Doc("held for the scene: followers come from the \"Follower\" pool")
        .Field("firstLevelCircleMaxCount", &Formation::firstLevelCircleMaxCount)
        .Doc("points on the innermost ring; each further ring holds twice the one inside it")
        .Field("eachLevelCircleLength", &Formation::eachLevelCircleLength)
        .Doc("radius step between rings")
        .Field("circleAngleOffset", &Formation::circleAngleOffset)
        .Doc("angle subtracted from every ring angle, in radians")
        .Field("firstLevelSquareMaxCount", &Formation::firstLevelSquareMaxCount)
        .Doc("points per row at the finish line")
        .Field("eachLevelSquareLength", &Formation::eachLevelSquareLength)
        .Doc("spacing of the rows and of the points in a row")
        .Field("squareTarget", &Formation::squareTarget)
        .Doc("where the rows stand at the finish line")
        .Field("isX", &Formation::isX)
        .Doc("true: rows along x; false: along z, points turned -90 degrees")
        .Property("CurrentCount", &Formation::CurrentCount, &Formation::SetCurrentCount,
                  eng::Between(0, kLargestSquad))
        .Doc("members the points are built for; setting it rebuilds them")
        .Property("CurrentFormation", &Formation::CurrentFormation, &Formation::SetCurrentFormation)
        .Doc("Circle while running, Squad (rows) at the finish; setting it rebuilds the points")
        .Property("pointCount", &Formation::pointCount)
        .Doc("formation points built")
        .Method("SpawnLeader", &Formation::SpawnLeader)
        .Doc("makes the leader at the given position and Euler angles and registers it first")
        .Method("SpawnFollower", &Formation::SpawnFollower)
        .Doc("takes one follower from the pool at the given position and Euler angles")
        .Method("UnspawnFollower", &Formation::UnspawnFollower)
        .Doc("kills the given number of followers from the back; the leader stays")
        .Method("RegroupPlayers", &Formation::RegroupPlayers)
        .Doc("gives every member the point with its own index")
        .Method("Square", &Formation::Square)
        .Doc("lines the squad up in rows at the finish");
}

void Formation::OnCreate() {
    currentCount = 0;
    SetForamtion();
    instance = this;
}

void Formation::OnDestroy() {
    if (instance.Get() == this) instance = {};
}

// Rebuilds the points only; who stands on them is left to RegroupPlayers. A value of 0 or less
// builds no points.
void Formation::SetCurrentCount(int value) {
    currentCount = value;
    SetForamtion();
}

void Formation::SetCurrentFormation(Formations value) {
    currentFormation = value;
    SetForamtion();
}

void Formation::SetForamtion() {
    if (currentFormation == Formations::Circle)
        Circle();
    else
        Square();
}

// ------------------------------------------------------------------ building points

void Formation::BeginBuild() {
    if (currentFormation != builtFormation_) {
        // Re-posing the old points would send every member to its new place before anyone
        // regrouped the squad: the old points go and the new arrangement starts from fresh ones,
        // so members run on until the next regroup hands the new points out.
        for (eng::EntityRef& point : otherPoints)
            if (eng::Entity* e = point.Get(); e && !e->destroyPending()) world().Destroy(*e);
        otherPoints.clear();
        pointStamps_.clear();
        pointTurns_.clear();
        builtFormation_ = currentFormation;
    }
    // The points of the last build become the stock for this one, with their stamps and
    // AngleRotates at the same indices in parallel lists. Swapping instead of copying keeps the
    // allocated storage for later rebuilds.
    stock_.swap(otherPoints);
    otherPoints.clear();
    stockStamps_.swap(pointStamps_);
    pointStamps_.clear();
    stockTurns_.swap(pointTurns_);
    pointTurns_.clear();
    lastRings_.swap(builtRings_);
    builtRings_.clear();
    stockNext_ = 0;
}

// Hands out stock points in their old order, so point i tends to stay the same object across
// rebuilds; destroyed ones are skipped, and a new copy is made only once the stock is used up.
// lastTurn_ carries the point's AngleRotate back to SetCircleForamtion. Null means that the
// template is missing.
eng::Entity* Formation::NextPoint() {
    while (stockNext_ < stock_.size()) {
        const size_t index = stockNext_++;
        eng::Entity* point = stock_[index].Get();
        if (point && !point->destroyPending()) {
            AngleRotate* turn = index < stockTurns_.size() ? stockTurns_[index].Get() : nullptr;
            if (!turn) turn = point->Get<AngleRotate>();
            // A fresh point would stand idle: a turn under way on the old one ends here.
            if (turn) {
                turn->doReturn = true;
                turn->currentTime = 0;
            }
            lastTurn_ = turn;
            return point;
        }
    }
    const eng::Entity* prefab = OtherPointPrefab.Get();
    if (!prefab) {
        if (!missingPrefabReported_) eng::Log::Error("Formation: OtherPointPrefab is not set");
        missingPrefabReported_ = true;
        return nullptr;
    }
    eng::Entity& point = world().Copy(*prefab);
    // The player turn trigger drives every point through its AngleRotate.
    AngleRotate* turn = point.Get<AngleRotate>();
    lastTurn_ = turn ? turn : &point.Add<AngleRotate>();
    return &point;
}

void Formation::EndBuild() {
    // Whatever the build did not take is surplus: going from 10 points to 7 destroys the last 3.
    for (size_t i = stockNext_; i < stock_.size(); ++i)
        if (eng::Entity* point = stock_[i].Get()) world().Destroy(*point);
    stock_.clear();
    // Only circle builds record their rings; anything else starts the next one afresh.
    if (pointStamps_.size() != otherPoints.size() || pointTurns_.size() != otherPoints.size()) {
        builtRings_.clear();
        pointStamps_.clear();
        pointTurns_.clear();
    }
    stockNext_ = 0;
}

// Fills rings from the inside out, each with room for twice the points of the one before. With
// firstLevelCircleMaxCount 6 and a count of 20 the rings hold 6, 12 and 2 points, at one, two and
// three times eachLevelCircleLength.
void Formation::Circle() {
    BeginBuild();
    appliedValue = currentCount;
    int remaining = currentCount;
    int capacity = firstLevelCircleMaxCount;
    // Without the capacity test a first ring of 0 points would leave remaining unchanged and the
    // loop would never end.
    for (int ring = 1; remaining > 0 && capacity > 0; ++ring) {
        const int n = std::min(capacity, remaining);
        SetCircleForamtion(n, eachLevelCircleLength * static_cast<float>(ring));
        remaining -= n;
        capacity = 2 * n;
    }
    EndBuild();
}

// Collects everything that decides where a ring's points stand. ReuseRing compares these keys, so
// a new setting that affects the poses belongs in the key too, or old positions would be kept.
Formation::RingKey Formation::KeyFor(int count, float spaceFromCenter) const {
    RingKey key;
    if (const eng::Entity* parent = leaderParent.Get()) {
        const eng::Transform& frame = parent->transform();
        key.frame = &frame;
        key.framePosition = frame.position();
        key.frameRotation = frame.rotation();
        key.frameScale = frame.lossyScale();
    }
    key.rotation = globalRot;
    key.radius = spaceFromCenter;
    key.angleOffset = circleAngleOffset;
    key.count = count;
    key.start = otherPoints.size();
    return key;
}

// The ring's points from the last build, in order, each untouched since it was posed.
bool Formation::ReuseRing(const RingKey& key) {
    // Takes a whole ring over without computing any pose, or refuses it and leaves all state
    // untouched, so that the caller can build it point by point.
    const size_t ring = builtRings_.size();
    // stockNext_ runs ahead of key.start when an earlier ring skipped destroyed points; the stored
    // indices then no longer line up.
    if (ring >= lastRings_.size() || !(lastRings_[ring] == key) || stockNext_ != key.start) return false;
    const size_t end = key.start + static_cast<size_t>(key.count);
    if (end > stock_.size() || end > stockStamps_.size() || end > stockTurns_.size()) return false;
    // All points are checked before the first is handed out; a failure halfway would otherwise
    // leave part of the ring in otherPoints.
    for (size_t i = key.start; i < end; ++i) {
        const eng::Entity* point = stock_[i].Get();
        if (!point || point->destroyPending() || point->transform().stamp() != stockStamps_[i]) return false;
    }
    for (size_t i = key.start; i < end; ++i) {
        // As NextPoint does for every point it hands out again.
        if (AngleRotate* turn = stockTurns_[i].Get()) {
            turn->doReturn = true;
            turn->currentTime = 0;
        }
        otherPoints.push_back(stock_[i]);
        pointStamps_.push_back(stockStamps_[i]);
        pointTurns_.push_back(stockTurns_[i]);
    }
    if (key.start == 0) leaderPoint = stock_[0];
    stockNext_ = end;
    return true;
}

void Formation::SetCircleForamtion(int count, float spaceFromCenter) {
    const RingKey key = KeyFor(count, spaceFromCenter);
    const bool reused = ReuseRing(key);
    // Recorded for reused rings as well, since the next build compares ring by ring at the same
    // index.
    builtRings_.push_back(key);
    if (reused) return;
    eng::Entity* parent = leaderParent.Get();
    eng::Transform* frame = parent ? &parent->transform() : nullptr;
    const eng::Vec3 q = frame ? frame->position() : eng::Vec3(0);
    const eng::Quat rotation = eng::QuatFromEuler(globalRot);
    // The local pose each point takes under the rig, worked out once per ring. A rig at the root
    // (as the game has it) is inverted here exactly as the engine would for every point.
    const bool rootFrame = frame && !frame->parent();
    const eng::Quat unrotate = frame ? glm::inverse(frame->localRotation()) : eng::Quat(1, 0, 0, 0);
    // What the engine stores for a world rotation set under the rig: normalised, as here.
    const eng::Quat rawRotation = frame ? glm::inverse(frame->rotation()) * rotation : rotation;
    const eng::Quat localRotation = glm::normalize(rawRotation);
    const std::vector<eng::Vec2>& ring = UnitRing(count);
    for (int i = 0; i < count; ++i) {
        eng::Entity* point = NextPoint();
        if (!point) return;
        // Offsets along the world axes, whatever the rig's heading.
        const eng::Vec3 at(q.x + ring[i].x * spaceFromCenter, q.y, q.z + ring[i].y * spaceFromCenter);
        eng::Transform& t = point->transform();
        // Parent first: the local position and rotation set below are relative to it.
        if (t.parent() != frame) t.SetParent(frame, true);
        eng::Vec3 local = at;
        if (rootFrame) {
            // Undoes the rig's translation, rotation and scale in turn. With an unrotated rig at x
            // = 10 and scale 2, a point at x = 13 gets local x 1.5. A zero scale has no inverse,
            // so that axis is set to 0.
            const eng::Vec3 s = frame->localScale();
            const eng::Vec3 unrot = unrotate * (at - frame->localPosition());
            local = eng::Vec3(s.x != 0 ? unrot.x / s.x : 0, s.y != 0 ? unrot.y / s.y : 0,
                              s.z != 0 ? unrot.z / s.z : 0);
        } else if (frame) {
            local = frame->InverseTransformPoint(at);
        }
        // Most points of a rebuild stand where they stood: only the outer ring moves.
        if (t.localPosition() != local) t.SetLocalPosition(local);
        // Compared in normalised form, the form the transform holds; the raw product could differ
        // in the last digits and cause a needless write.
        if (t.localRotation() != localRotation) t.SetLocalRotation(rawRotation);
        otherPoints.emplace_back(point);
        // Taken after the last write to the pose, or ReuseRing would find a mismatch on the next
        // build.
        pointStamps_.push_back(t.stamp());
        pointTurns_.push_back(lastTurn_);
        if (i == 0) leaderPoint = point;
    }
}

// Caches the unit circle for each count. The reference holds only until the next call, which may
// resize or clear unitRings_.
const std::vector<eng::Vec2>& Formation::UnitRing(int count) {
    if (ringOffset_ != circleAngleOffset) {
        unitRings_.clear();
        ringOffset_ = circleAngleOffset;
    }
    if (unitRings_.size() <= static_cast<size_t>(count)) unitRings_.resize(count + 1);
    std::vector<eng::Vec2>& ring = unitRings_[count];
    if (ring.empty()) {
        ring.reserve(count);
        for (int i = 0; i < count; ++i) {
            // With a count of 4 and no offset the angles are 0, 90, 180 and 270 degrees, giving
            // (1, 0), (0, 1), (-1, 0) and (0, -1) up to rounding; the caller uses x along world x
            // and y along world z.
            const float angle =
                (kTwoPi / static_cast<float>(count)) * static_cast<float>(i) - circleAngleOffset;
            ring.emplace_back(eng::Cos(angle), eng::Sin(angle));
        }
    }
    return ring;
}

void Formation::Square() {
    BeginBuild();
    appliedValue = currentCount;
    const eng::Entity* target = squareTarget.Get();
    if (!target) {
        if (appliedValue >= 1) eng::Log::Error("Formation: squareTarget is not set");
        EndBuild();
        return;
    }
    eng::Vec3 p = target->transform().position();
    int c = 0;
    squareRow_ = 0;
    const float s = eachLevelSquareLength;
    const int m = firstLevelSquareMaxCount;
    const float x0 = isX ? target->transform().position().x : target->transform().position().x + s;
    for (int i = 0; i < appliedValue; ++i) SetSquareForamtion(p, c, i, s, m, x0);
    EndBuild();
}

void Formation::SetSquareForamtion(eng::Vec3& P, int& c, int i, float s, int m, float x0) {
    eng::Entity* target = squareTarget.Get();
    eng::Entity* point = NextPoint();
    if (!target || !point) return;
    const eng::Vec3 anchor = target->transform().position();
    // The row is full, so this point opens a new one. For rows along x, with spacing 2 and the
    // target at z = 30, the rows lie at z 30, 28 and 26.
    if (c == m) {
        c = 0;
        P.x = x0;
        P.z = P.z - s;
        // Rows standing along z would all fall on the second row's line from the third on:
        // each further row steps one more spacing along x instead.
        ++squareRow_;
        if (!isX) P.x = anchor.x + static_cast<float>(squareRow_) * s;
    }
    const float base = isX ? anchor.x : anchor.z;
    // Slots fan out from the middle: with m = 4 each row gets j = 0, 1, -1, 2.
    const int j = (i % 2 != 0) ? (c + 1) / 2 : -(c / 2);
    if (isX)
        P.x = base + static_cast<float>(j) * s;
    else
        P.z = base + static_cast<float>(j) * s;
    c += 1;

    eng::Transform& t = point->transform();
    // A reused point takes the pose a fresh copy of the template would have.
    if (const eng::Entity* prefab = OtherPointPrefab.Get())
        t.SetRotation(prefab->transform().localRotation());
    // The -90 degrees below are relative to the parent, so the parent has to be set before them.
    if (t.parent() != &target->transform()) t.SetParent(&target->transform(), true);
    t.SetPosition(P);
    if (!isX) t.SetLocalEulerAngles(eng::Vec3(0, -90, 0));
    otherPoints.emplace_back(point);
    if (i == 0) leaderPoint = point;
}

// ------------------------------------------------------------------ the squad

void Formation::RegroupPlayers() {
    GameData* data = GameData::instance.Get();
    if (!data) return;
    // The two counts can differ; a member beyond the last point keeps the moveTarget it had.
    const size_t n = std::min(otherPoints.size(), data->allPlayers.size());
    for (size_t i = 0; i < n; ++i)
        if (Player_Base* member = data->allPlayers[i].Get()) member->moveTarget = otherPoints[i];
}

// The member is appended to allPlayers, so this has to run before any SpawnFollower for the leader
// to get index 0 and with it leaderPoint. The rotation argument is not used; globalRot decides.
void Formation::SpawnLeader(eng::Vec3 _initPos, eng::Vec3 /*_initRot*/) {
    currentCount += 1;
    SetForamtion();
    const eng::Entity* prefab = leaderPrefab.Get();
    if (!prefab) {
        eng::Log::Error("Formation: leaderPrefab is not set");
        return;
    }
    eng::Entity& leader = world().Copy(*prefab, _initPos, eng::QuatFromEuler(globalRot));
    if (Player_Base* member = leader.GetInChildren<Player_Base>(true)) {
        member->isLeader = true;
        if (GameData* data = GameData::instance.Get()) data->allPlayers.emplace_back(member);
    }
    RegroupPlayers();
}

void Formation::SpawnFollower(eng::Vec3 _initPos, eng::Vec3 /*_initRot*/) {
    currentCount += 1;
    // Built before the member is registered, so that RegroupPlayers has a point for it.
    SetForamtion();
    ObjectPooler* pooler = ObjectPooler::instance.Get();
    eng::Entity* follower =
        pooler ? pooler->SpawnFromPool(kFollowerPoolTag, _initPos, eng::Quat(1, 0, 0, 0)) : nullptr;
    if (!follower) {
        // Nothing to add: keep the points matching the squad.
        currentCount -= 1;
        SetForamtion();
        return;
    }
    follower->transform().SetParent(nullptr, true);
    if (follower->childCount() > 0) ScaleUp(*follower->Child(0));
    follower->transform().SetPosition(_initPos);
    follower->transform().SetEulerAngles(globalRot);
    if (Player_Base* member = follower->GetInChildren<Player_Base>(true))
        if (GameData* data = GameData::instance.Get()) data->allPlayers.emplace_back(member);
    RegroupPlayers();
}

// Limits a request to the smaller of kLargestSquad and the size of the follower pool: with a pool
// of 40, below kLargestSquad, a request for 100 returns 40. The present squad is not subtracted,
// and a negative pool size counts as 0.
long long Formation::CapFollowerSpawns(long long wanted, std::string_view who) {
    long long cap = kLargestSquad;
    if (const ObjectPooler* pooler = ObjectPooler::instance.Get())
        for (const ObjectPooler::Pool& pool : pooler->pools)
            if (pool.tag == kFollowerPoolTag) cap = std::min<long long>(cap, std::max(pool.size, 0));
    if (wanted <= cap) return wanted;
    eng::Log::Warning(std::string(who) + " asks for " + std::to_string(wanted) + " followers; spawning " +
                      std::to_string(cap) + ", as many as the pool \"" + kFollowerPoolTag +
                      "\" holds (the largest squad is " + std::to_string(kLargestSquad) + ")");
    return cap;
}

// Kills from the back of allPlayers. With 10 members and a count of 3, lowest is 7 and members 9,
// 8 and 7 die; a count of 50 is clamped to a lowest of 1, which spares the leader at index 0, and
// a negative count kills nobody.
void Formation::UnspawnFollower(int UnspawnCount) {
    GameData* data = GameData::instance.Get();
    if (!data) return;
    const int n = static_cast<int>(data->allPlayers.size());
    // Wide arithmetic: a count of INT_MIN must not wrap round.
    const int lowest = static_cast<int>(
        std::clamp(static_cast<long long>(n) - UnspawnCount, 1LL, static_cast<long long>(n)));
    for (int j = n - 1; j >= lowest; --j) {
        // Die takes members out of allPlayers while the loop runs, so the size is read again for
        // each index.
        if (j >= static_cast<int>(data->allPlayers.size())) continue;
        if (Player_Base* member = data->allPlayers[j].Get()) member->Die();
    }
}

// Pops the model in: scale 0 to 0.6 in 0.2 seconds, then back to 0.5 in 0.1. The callback holds a
// reference and resolves it again, because the object may be gone before the first tween ends.
void Formation::ScaleUp(eng::Entity& obj) {
    obj.transform().SetLocalScale(eng::Vec3(0));
    eng::EntityRef model = obj.ref();
    eng::TweenScale(obj.transform(), eng::Vec3(kPopScale), kPopSeconds).OnComplete([model] {
        if (eng::Entity* e = model.Get())
            eng::TweenScale(e->transform(), eng::Vec3(kRestScale), kSettleSeconds);
    });
}
