#pragma once
// Where each squad member runs: one formation point per member, point i for entry i of the
// registry's allPlayers. Circle rings around the rig while running, rows behind a target at
// the finish. Every change of size or arrangement rebuilds all points.
#include <string_view>
#include <vector>

#include "flow/game_enums.h"
#include "platform/base/types.h"
#include "platform/core/reflect.h"

class AngleRotate;

class Formation : public eng::Component {
  public:
    static eng::Ref<Formation> instance;

    // The largest squad the game is built for: no command or gate spawns more followers at once.
    static constexpr int kLargestSquad = 1000;

    int currentCount = 0;
    Formations currentFormation = Formations::Circle;
    eng::EntityRef OtherPointPrefab;  // one formation point; carries the turn's AngleRotate
    eng::EntityRef leaderPrefab;
    eng::EntityRef followerPrefab;  // held for the scene; followers come from the pool
    std::vector<eng::EntityRef> otherPoints;
    int firstLevelCircleMaxCount = 8;
    float eachLevelCircleLength = 0.5f;
    float circleAngleOffset = -30;  // radians, subtracted from every ring angle
    eng::EntityRef leaderPoint;
    int firstLevelSquareMaxCount = 8;
    float eachLevelSquareLength = 10;
    eng::EntityRef squareTarget;
    int appliedValue = 0;
    int currentPlayerCount = 0;
    int appliedPlayerValue = 0;
    eng::EntityRef leaderParent;  // the main player rig; circle points become its children
    bool isX = false;
    eng::Vec3 globalRot{0};

    static void Describe(eng::TypeBuilder<Formation>& t);

    // Followers a command or gate may spawn at once: `wanted`, but no more than the "Follower" pool
    // holds (more would only recycle followers already in the squad) nor kLargestSquad. A cut is
    // logged as a warning naming `who`.
    static long long CapFollowerSpawns(long long wanted, std::string_view who);

    void OnCreate() override;
    void OnDestroy() override;

    int CurrentCount() const { return currentCount; }
    void SetCurrentCount(int value);
    Formations CurrentFormation() const { return currentFormation; }
    void SetCurrentFormation(Formations value);

    // The leader from leaderPrefab, registered as entry 0 of allPlayers.
    void SpawnLeader(eng::Vec3 _initPos, eng::Vec3 _initRot);
    // One follower from the "Follower" pool.
    void SpawnFollower(eng::Vec3 _initPos, eng::Vec3 _initRot);
    // Kills up to UnspawnCount followers from the back; the leader always stays.
    void UnspawnFollower(int UnspawnCount);
    // Gives every member the point with its own index.
    void RegroupPlayers();
    // Pop-in of a new follower's model: 0 -> 0.6 -> 0.5.
    void ScaleUp(eng::Entity& obj);
    void Square();
    // One ring of count points at that radius around leaderParent.
    void SetCircleForamtion(int count, float spaceFromCenter);
    // One point of the square arrangement; P and c carry over between points.
    void SetSquareForamtion(eng::Vec3& P, int& c, int i, float s, int m, float x0);

    int pointCount() const { return static_cast<int>(otherPoints.size()); }

  private:
    void SetForamtion();
    void Circle();
    // A rebuild re-poses the points it already has instead of destroying and copying them all
    // again: a gate's burst of spawns rebuilds once per new member within one frame.
    void BeginBuild();
    eng::Entity* NextPoint();
    void EndBuild();
    // cos and sin of each angle of a ring of count points, kept: rebuilds ask for the same rings.
    const std::vector<eng::Vec2>& UnitRing(int count);

    // A ring as last built: rebuilt with the same key, its points stand where they stand, so a
    // burst of joins re-poses only the outer ring instead of every point each time.
    struct RingKey {
        const eng::Transform* frame = nullptr;
        eng::Vec3 framePosition{0};
        eng::Quat frameRotation{1, 0, 0, 0};
        eng::Vec3 frameScale{1};
        eng::Vec3 rotation{0};
        float radius = 0;
        float angleOffset = 0;
        int count = 0;
        size_t start = 0;  // index of its first point in otherPoints
        bool operator==(const RingKey&) const = default;
    };
    RingKey KeyFor(int count, float spaceFromCenter) const;
    bool ReuseRing(const RingKey& key);

    std::vector<RingKey> builtRings_, lastRings_;
    std::vector<uint64_t> pointStamps_, stockStamps_;  // each point's own transform stamp once posed
    // Each point's AngleRotate, found once: a rebuild sets every reused point's turn back to idle.
    std::vector<eng::Ref<AngleRotate>> pointTurns_, stockTurns_;
    eng::Ref<AngleRotate> lastTurn_;                  // that of the point NextPoint handed out last
    std::vector<eng::EntityRef> stock_;               // the previous build's points, reused in order
    Formations builtFormation_ = Formations::Circle;  // the arrangement of the last build
    size_t stockNext_ = 0;
    int squareRow_ = 0;                              // rows begun so far in the square build
    std::vector<std::vector<eng::Vec2>> unitRings_;  // by point count
    float ringOffset_ = 0;                           // the circleAngleOffset they were made with
    bool missingPrefabReported_ = false;
};
