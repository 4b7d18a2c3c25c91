#include "squad/formation.h"

eng::Ref<Formation> Formation::instance;

void Formation::Describe(eng::TypeBuilder<Formation>& t) {
    t.Field("OtherPointPrefab", &Formation::OtherPointPrefab)
        .Field("leaderPrefab", &Formation::leaderPrefab)
        .Field("followerPrefab", &Formation::followerPrefab)
        .Field("firstLevelCircleMaxCount", &Formation::firstLevelCircleMaxCount)
        .Field("eachLevelCircleLength", &Formation::eachLevelCircleLength)
        .Field("circleAngleOffset", &Formation::circleAngleOffset)
        .Field("firstLevelSquareMaxCount", &Formation::firstLevelSquareMaxCount)
        .Field("eachLevelSquareLength", &Formation::eachLevelSquareLength)
        .Field("squareTarget", &Formation::squareTarget)
        .Field("isX", &Formation::isX)
        .Property("CurrentCount", &Formation::CurrentCount, &Formation::SetCurrentCount)
        .Property("CurrentFormation", &Formation::CurrentFormation, &Formation::SetCurrentFormation)
        .Property("pointCount", &Formation::pointCount)
        .Method("SpawnLeader", &Formation::SpawnLeader)
        .Method("SpawnFollower", &Formation::SpawnFollower)
        .Method("UnspawnFollower", &Formation::UnspawnFollower)
        .Method("RegroupPlayers", &Formation::RegroupPlayers)
        .Method("Square", &Formation::Square);
}

void Formation::OnCreate() {}
void Formation::OnDestroy() {}
void Formation::SetCurrentCount(int value) {
    currentCount = value;
}
void Formation::SetCurrentFormation(Formations value) {
    currentFormation = value;
}
void Formation::SpawnLeader(eng::Vec3, eng::Vec3) {}
void Formation::SpawnFollower(eng::Vec3, eng::Vec3) {}
void Formation::UnspawnFollower(int) {}
void Formation::RegroupPlayers() {}
void Formation::ScaleUp(eng::Entity&) {}
void Formation::Square() {}
void Formation::SetCircleForamtion(int, float) {}
void Formation::SetSquareForamtion(eng::Vec3&, int&, int, float, int, float) {}
void Formation::SetForamtion() {}
void Formation::Circle() {}
void Formation::DestroyPoints() {}
