#pragma once

// Enumerations shared across the runner's subsystems. Values are the ones stored in scene files.

#include "platform/core/field_traits.h"

// Gun kinds; Min is the mine gun.
enum class GunType { Pistol = 0, Rifle = 1, Uzi = 2, Bazooka = 3, Min = 4 };
ENG_ENUM(GunType, {{"Pistol", 0}, {"Rifle", 1}, {"Uzi", 2}, {"Bazooka", 3}, {"Min", 4}});

// Parkour moves a squad member can play at an obstacle.
enum class ParkourObstacles { RunningSlide = 0, BigJump = 1, Vault = 2, JogJump = 3 };
ENG_ENUM(ParkourObstacles, {{"RunningSlide", 0}, {"BigJump", 1}, {"Vault", 2}, {"JogJump", 3}});

// Arrangements of the formation points around the rig.
enum class Formations { Circle = 0, Squad = 1 };
ENG_ENUM(Formations, {{"Circle", 0}, {"Squad", 1}});

// Axis along which a spawner scatters its spawns.
enum class AxisRandom { x = 0, z = 1 };
ENG_ENUM(AxisRandom, {{"x", 0}, {"z", 1}});

// Direction of travel along a straight.
enum class MoveDirections { Forward = 1, Backward = -1 };
ENG_ENUM(MoveDirections, {{"Forward", 1}, {"Backward", -1}});

// The super power currently armed or running.
enum class SuperPowerState {
    None = 0,
    WeightDrop = 1,
    TimberDrop = 2,
    Missile = 3,
    HellBlade = 4,
    Bazooka = 5
};
ENG_ENUM(
    SuperPowerState,
    {{"None", 0}, {"WeightDrop", 1}, {"TimberDrop", 2}, {"Missile", 3}, {"HellBlade", 4}, {"Bazooka", 5}});

// What a gate does to the squad's size.
enum class GateActionTypes { Sum = 0, Multiple = 1, Divide = 2, Subtract = 3 };
ENG_ENUM(GateActionTypes, {{"Sum", 0}, {"Multiple", 1}, {"Divide", 2}, {"Subtract", 3}});

// World axis the rig travels along after a corner.
enum class AfterTurnAxis { X = 0, Z = 1 };
ENG_ENUM(AfterTurnAxis, {{"X", 0}, {"Z", 1}});

// Side a corner turns to.
enum class HorizontalJahat { Left = 0, Right = 1 };
ENG_ENUM(HorizontalJahat, {{"Left", 0}, {"Right", 1}});

// Axis and sign along which the spawn manager places its active spawn point.
enum class SpawnAxis { nX = 0, X = 1, nZ = 2, Z = 3 };
ENG_ENUM(SpawnAxis, {{"nX", 0}, {"X", 1}, {"nZ", 2}, {"Z", 3}});
