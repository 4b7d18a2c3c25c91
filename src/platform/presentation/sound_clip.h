#pragma once
// A sound clip, known by name; the viewer maps names to sound files. Headless, a clip only
// has a length, which says how long a source stays playing (1 s when the scene gives none).
// In a scene: "shot" or {"name": "shot", "length": 0.4}; null or "" for no clip.
#include <string>

#include "platform/core/field_traits.h"

namespace eng {

class World;

struct SoundClip {
    std::string name;
    float length = 1;  // seconds

    SoundClip() = default;
    SoundClip(std::string clipName, float seconds = 1)
        : name(std::move(clipName)), length(seconds) {}                  // NOLINT
    SoundClip(const char* clipName) : name(clipName ? clipName : "") {}  // NOLINT
    // Set: the clip has a name.
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const SoundClip&, const SoundClip&) = default;
};

template <>
struct FieldTraits<SoundClip> : PlainTraits<SoundClip> {
    static const char* Expect() { return "a sound clip name or {\"name\": ..., \"length\": seconds}"; }
    static ReadStatus Read(SoundClip& out, const Json& v, ReadContext&);
    static Json Write(const SoundClip& v);
};

// Plays a clip once at a world point (recorded in the effects log). An unset clip does nothing.
void PlaySoundAt(World& world, const SoundClip& clip, Vec3 position, float volume = 1);

}  // namespace eng
