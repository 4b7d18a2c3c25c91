#pragma once
// The game's sounds, made here in code (no recorded or outside sound): each clip name the game
// plays ("shot-rifle", "gate-good", "kill", ...) is synthesised once from tones, noise and
// envelopes into mono float samples, and a quiet music loop is built from a few chords. Names
// it does not know get a short tone of their own pitch, so nothing the game plays is silent.
#include <map>
#include <string>
#include <vector>

namespace app {

struct SoundClipData {
    std::vector<float> samples;  // mono, within [-1, 1]
    float gain = 1;              // the clip's loudness in the mix
};

class ClipBank {
  public:
    explicit ClipBank(int rate = 44100) : rate_(rate) {}

    int rate() const { return rate_; }
    // The clip for a name the game plays (made on first use).
    const SoundClipData& Clip(const std::string& name);
    // The clip an effect the engine shows should sound like ("explosion" -> "blast"), or "" for none.
    static std::string ClipForEffect(const std::string& effectName);
    // The music loop (about eight seconds, ends where it starts).
    const SoundClipData& Music();
    // The names the bank makes on purpose.
    static const std::vector<std::string>& KnownNames();

  private:
    SoundClipData Make(const std::string& name) const;

    int rate_;
    std::map<std::string, SoundClipData> clips_;
    SoundClipData music_;
};

}  // namespace app
