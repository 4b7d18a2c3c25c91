/*
 * Converts sound clips between scene JSON and SoundClip, and turns a one-shot play into an entry
 * in the effects log. The entry carries the clip's name, the point, the volume and the world's
 * game time.
 */
#include "platform/presentation/sound_clip.h"

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/presentation/effects_log.h"

namespace eng {

ReadStatus FieldTraits<SoundClip>::Read(SoundClip& out, const Json& v, ReadContext&) {
    if (v.is_null()) {
        out = SoundClip();
        return std::nullopt;
    }
    if (v.is_string()) {
        out = SoundClip(v.get<std::string>());
        return std::nullopt;
    }
    if (!v.is_object()) return Mismatch(Expect(), v);
    // Filled aside, so out keeps its old value when a later key is wrong. A key left out keeps its
    // default: {"name": "shot"} gives a length of 1.
    SoundClip clip;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "name") {
            if (!it->is_string()) return FieldError{"/name", "expected a string, got " + JsonKind(*it)};
            clip.name = it->get<std::string>();
        } else if (it.key() == "length") {
            // Zero is a valid length; -0.5 is refused.
            if (!it->is_number() || it->get<double>() < 0)
                return FieldError{"/length",
                                  "expected a length in seconds (0 or more), got " + JsonKind(*it)};
            clip.length = it->get<float>();
        } else {
            return FieldError{"/" + it.key(), "unknown field of a sound clip (expected name, length)"};
        }
    }
    out = std::move(clip);
    return std::nullopt;
}

Json FieldTraits<SoundClip>::Write(const SoundClip& v) {
    if (v.name.empty()) return nullptr;
    return v.name;
}

void PlaySoundAt(World& world, const SoundClip& clip, Vec3 position, float volume) {
    if (!clip) return;
    EffectsLog::Record({EffectEventKind::SoundPlay, clip.name, position, world.time().time, volume, false});
}

}  // namespace eng
