#pragma once
// The reset of an object that the object pooler hands out again and again.

class IPooledObject {
  public:
    virtual ~IPooledObject() = default;
    // Runs each time the pooler hands the object out, after it is active and placed.
    virtual void OnObjectSpawn() = 0;
};
