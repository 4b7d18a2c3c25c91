#pragma once
// The figures of the run on this level, for the win and lose pages: game seconds since the start
// button, enemies killed, the largest the squad has been and the level played. Counting stops
// when the win or the lose page opens.
#include <vector>

#include "platform/core/reflect.h"

class Enemy_Base;

class RunRecord : public eng::Component {
  public:
    static eng::Ref<RunRecord> instance;

    static void Describe(eng::TypeBuilder<RunRecord>& t);

    void OnCreate() override;
    // After the frame's own steps, so kills and the win of this frame are seen in it.
    void OnLateFrame() override;

    float Seconds() const { return seconds_; }
    int Kills() const { return kills_; }
    int LargestSquad() const { return largestSquad_; }
    // The stored level when the run started; 0 before it has.
    int Level() const { return level_; }
    bool Finished() const { return finished_; }

  private:
    bool started_ = false, finished_ = false;
    float seconds_ = 0;
    int kills_ = 0, largestSquad_ = 0, level_ = 0;
    std::vector<eng::Ref<Enemy_Base>> aliveLastFrame_;
    // Enemies standing in the level from the start (titans): the registry lists only spawned ones.
    std::vector<eng::Ref<Enemy_Base>> placed_;
};
