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

}  // namespace app
