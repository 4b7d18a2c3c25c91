#pragma once
// The content rules, one function each; the table in content_check.cpp names and orders them.
namespace app {

class RuleContext;

void Pools(RuleContext& c);
void Sight(RuleContext& c);
void Levels(RuleContext& c);
void Pages(RuleContext& c);
void Guns(RuleContext& c);
void Turners(RuleContext& c);
void SpawnPoints(RuleContext& c);
void PoolSizes(RuleContext& c);
void Steering(RuleContext& c);
void Corners(RuleContext& c);
void Reach(RuleContext& c);
void Sightlines(RuleContext& c);
void FinishLine(RuleContext& c);
void MainCamera(RuleContext& c);
void SaveManager(RuleContext& c);
void AlongTheTrack(RuleContext& c);
void Health(RuleContext& c);
void Speeds(RuleContext& c);
void Gates(RuleContext& c);

}  // namespace app
