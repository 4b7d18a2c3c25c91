/*
 * Events are found by comparing the run's state at the end of each frame with what was remembered
 * from the frame before, not by being told of them. OnLateFrame works out the squad's middle and
 * then runs the Watch steps in a fixed order: track objects, squad, enemies, pages. Each step
 * turns a difference into a Cue, mostly with a sound, and hands it to Post, which numbers it and
 * puts it in the shared list that readers poll through Since. NoteHarm is the one input from
 * outside; LossCause matches its notes to the leader.
 */
#include "ui/run_cues.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/base/ring_queue.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/sound_clip.h"
#include "platform/ui/ui_text_label.h"
#include "squad/player_base.h"
#include "track/shield_upgrade.h"
#include "track/upgrade_gate.h"
#include "ui/lose_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"

eng::Ref<RunCues> RunCues::instance;

namespace {

constexpr size_t kKept = 256;
// Hits come many to the second: one sound for a burst of them.
constexpr double kHitSoundGap = 0.07;

// A ring: a run posts cues every frame, and dropping the oldest reuses its place.
eng::RingQueue<Cue>& Kept() {
    static eng::RingQueue<Cue> cues = [] {
        eng::RingQueue<Cue> q;
        // One place more than is kept, because Post adds the new cue before it drops the oldest.
        q.reserve(kKept + 1);
        return q;
    }();
    return cues;
}
// One counter for the whole process: a new level doesn't restart it, so a reader can keep its last
// number across levels.
uint64_t& Sequence() {
    static uint64_t sequence = 0;
    return sequence;
}

const char* GunName(GunType gun) {
    switch (gun) {
        case GunType::Pistol:
            return "PISTOL";
        case GunType::Rifle:
            return "RIFLE";
        case GunType::Uzi:
            return "UZI";
        case GunType::Bazooka:
            return "BAZOOKA";
        case GunType::Min:
            return "MINES";
    }
    return "GUN";
}

// The text of the first label under a track object, "" when it has none.
std::string LabelOf(const eng::Entity& e) {
    const eng::TextLabel* label = e.GetInChildren<eng::TextLabel>(true);
    return label ? label->text : std::string();
}

// In the registry of the live squad (a member's own alive flag is set only for pooled ones).
bool InSquad(const eng::Entity& e) {
    const GameData* data = GameData::instance.Get();
    if (!data) return false;
    return std::any_of(data->allPlayers.begin(), data->allPlayers.end(),
                       [&](const eng::Ref<Player_Base>& p) { return p.Get() && &p->entity() == &e; });
}

}  // namespace

void RunCues::Describe(eng::TypeBuilder<RunCues>& t) {
    t.Property("lossCause", &RunCues::LossCause).Doc("what ended the run; empty until the leader dies");
}

void RunCues::OnCreate() {
    instance = this;
}

std::string RunCues::GateText(GateActionTypes kind, int factor) {
    const std::string n = std::to_string(factor);
    switch (kind) {
        case GateActionTypes::Sum:
            return "+" + n;
        case GateActionTypes::Multiple:
            return "x" + n;
        case GateActionTypes::Divide:
            return "/" + n;
        case GateActionTypes::Subtract:
            return "-" + n;
    }
    return n;
}

void RunCues::NoteHarm(const Player_Base& member, const std::string& cause) {
    RunCues* cues = instance.Get();
    // A note is dropped when no watcher exists or the member belongs to another world than the
    // watcher's.
    if (!cues || &cues->world() != &member.world()) return;
    eng::EntityRef who(&member.entity());
    // One entry per member, overwritten in place, so the latest cause wins.
    for (auto& [ref, text] : cues->harm_)
        if (ref == who) {
            text = cause;
            return;
        }
    // Entries whose member no longer exists are cleared whenever a new one is added, which keeps
    // the list from growing through the run.
    std::erase_if(cues->harm_, [](const auto& h) { return !h.first.Get(); });
    cues->harm_.emplace_back(who, cause);
}

std::string RunCues::LossCause() const {
    const eng::Entity* e = leader_.Get();
    // leader_ still points at the last leader seen, so a leader missing from the registry has
    // fallen. Once its object no longer exists, the answer is empty again.
    if (!e || InSquad(*e)) return {};
    for (const auto& [ref, text] : harm_)
        if (ref == leader_) return text;
    return {};
}

std::vector<Cue> RunCues::Since(uint64_t after) {
    std::vector<Cue> out;
    // The numbers rise by one, so a reader passes the last one it handled. After 300 cues,
    // Since(0) gives 45 to 300, the 256 still kept.
    for (const Cue& c : Kept())
        if (c.sequence > after) out.push_back(c);
    return out;
}

uint64_t RunCues::LastSequence() {
    return Sequence();
}

void RunCues::Post(Cue cue) {
    cue.time = world().time().time;
    cue.sequence = ++Sequence();
    eng::RingQueue<Cue>& kept = Kept();
    kept.push_back(std::move(cue));
    while (kept.size() > kKept) kept.pop_front();
}

void RunCues::OnLateFrame() {
    GameManager* game = GameManager::instance.Get();
    GameData* data = GameData::instance.Get();
    // A run that has started and then stopped still gets its squad and pages watched on each
    // frame, until WatchPages finds an end page open and sets ended_.
    if (ended_ || !game || !data || !game->gameStarted) {
        if (started_ && !ended_ && data) {
            // The frame the leader fell: the loss is shown where it happened, then the run ends.
            WatchSquad(lastSquad_);
            WatchPages(lastSquad_);
        }
        return;
    }
    eng::Vec3 squad(0);
    int n = 0;
    for (const eng::Ref<Player_Base>& ref : data->allPlayers)
        if (const Player_Base* p = ref.Get()) {
            squad += p->transform().position();
            ++n;
        }
    // With nobody in the squad the middle stays at the origin, and no division by zero takes
    // place.
    if (n) squad /= float(n);
    lastSquad_ = squad;
    if (!started_) {
        started_ = true;
        // Enemies standing in the level from the start: the registry lists only spawned ones.
        std::vector<Enemy_Base*> placed;
        world().FindAll(placed);
        for (Enemy_Base* e : placed)
            if (e->IsAlive() && !e->Spawned()) enemies_.emplace_back(e, e->currentHealth);
        // Strikes counted before watching began are taken as seen, so they bring no cue.
        strikesSeen_ = game->StrikesLaunched();
    }
    // Cleared before WatchTrackObjects, which may set it, and read by WatchSquad afterwards. The
    // order of these calls matters: with the squad first, members taken by a gate would be shown
    // as hits.
    gateThisFrame_ = false;
    // Several strikes launched within one frame give a single cue.
    if (game->StrikesLaunched() != strikesSeen_) {
        strikesSeen_ = game->StrikesLaunched();
        Cue strike;
        strike.kind = CueKind::Strike;
        strike.at = strike.squad = squad;
        Post(std::move(strike));
    }
    WatchTrackObjects(squad);
    WatchSquad(squad);
    WatchEnemies(squad);
    WatchPages(squad);
}

void RunCues::WatchTrackObjects(eng::Vec3 squad) {
    // Gates and pickups are used up by being destroyed at the end of the frame that used them.
    std::vector<UpgradeGate*> gates;
    std::vector<GunData*> guns;
    std::vector<GunUpgrade*> upgrades;
    std::vector<ShieldUpgrade*> shields;
    // The track is listed once, on the first watched frame; gates and pickups created later are
    // not followed.
    if (!watched_) {
        watched_ = true;
        world().FindAll(gates);
        world().FindAll(guns);
        world().FindAll(upgrades);
        world().FindAll(shields);
        for (auto* g : gates) track_.push_back(&g->entity());
        for (auto* g : guns) track_.push_back(&g->entity());
        for (auto* g : upgrades) track_.push_back(&g->entity());
        for (auto* g : shields) track_.push_back(&g->entity());
    }
    for (eng::EntityRef& ref : track_) {
        eng::Entity* e = ref.Get();
        // An object awaiting destruction can still be read here, so its position, kind and label
        // are taken now.
        if (!e || !e->destroyPending()) continue;
        // Emptied at once, so the object is reported a single time.
        ref = {};
        Cue cue;
        cue.at = e->transform().position();
        cue.squad = squad;
        const char* sound = "pickup";
        if (const UpgradeGate* gate = e->Get<UpgradeGate>()) {
            bool good = gate->gateActionTypes == GateActionTypes::Sum ||
                        gate->gateActionTypes == GateActionTypes::Multiple;
            cue.kind = good ? CueKind::GateGood : CueKind::GateBad;
            cue.text = GateText(gate->gateActionTypes, gate->gateFactor);
            sound = good ? "gate-good" : "gate-bad";
            gateThisFrame_ = true;
        } else {
            cue.kind = CueKind::Pickup;
            if (const GunData* gun = e->Get<GunData>())
                cue.text = GunName(gun->gun);
            else {
                // The label the player sees on the object is preferred; the fixed words stand in
                // when it has no text.
                cue.text = LabelOf(*e);
                if (cue.text.empty()) cue.text = e->Get<ShieldUpgrade>() ? "SHIELD" : "UPGRADE";
            }
        }
        // Played before Post, because the cue is moved away there.
        eng::PlaySoundAt(world(), eng::SoundClip(sound, 0.5f), cue.at);
        Post(std::move(cue));
    }
}

void RunCues::WatchSquad(eng::Vec3 squad) {
    const GameData* data = GameData::instance.Get();
    std::vector<const eng::Entity*>& now = squadScratch_;
    now.clear();
    for (const eng::Ref<Player_Base>& ref : data->allPlayers)
        if (const Player_Base* p = ref.Get()) now.push_back(&p->entity());
    // Sorted by address for the binary search below, which spares a full scan of the squad for
    // each remembered member.
    std::sort(now.begin(), now.end());
    int lost = 0;
    for (const auto& [ref, where] : members_) {
        const eng::Entity* e = ref.Get();
        // A member is lost when its object is gone or when it has left the registry, even if the
        // object still exists.
        if (e && std::binary_search(now.begin(), now.end(), e)) continue;
        ++lost;
        if (gateThisFrame_) continue;  // the gate's own popup says what it took
        Cue hit;
        hit.kind = CueKind::MemberHit;
        hit.at = where;
        hit.squad = squad;
        Post(std::move(hit));
    }
    // Three members lost give three MemberHit cues, each where that member stood last frame, and
    // one "-3" at the squad. On a frame with a gate neither kind is posted.
    if (lost > 0 && !gateThisFrame_) {
        Cue loss;
        loss.kind = CueKind::Loss;
        loss.text = "-" + std::to_string(lost);
        loss.at = loss.squad = squad;
        eng::PlaySoundAt(world(), eng::SoundClip("loss", 0.5f), squad);
        Post(std::move(loss));
    }
    // Rebuilt only after the comparison, as the list for the next frame.
    members_.clear();
    for (const eng::Ref<Player_Base>& ref : data->allPlayers)
        if (const Player_Base* p = ref.Get()) {
            members_.emplace_back(&p->entity(), p->transform().position());
            // Not cleared when there is no leader, since LossCause needs the last one after its
            // death.
            if (p->isLeader) leader_ = &p->entity();
        }
}

void RunCues::WatchEnemies(eng::Vec3 squad) {
    const GameData* data = GameData::instance.Get();
    std::vector<const Enemy_Base*>& known = enemyScratch_;
    known.clear();
    for (const auto& k : enemies_) known.push_back(k.first.Get());
    std::sort(known.begin(), known.end());
    for (const eng::Ref<Enemy_Base>& ref : data->allEnemies) {
        const Enemy_Base* e = ref.Get();
        // New living enemies join with the health they have now, so damage taken before they were
        // first seen brings no cue.
        if (!e || !e->isAlive || std::binary_search(known.begin(), known.end(), e)) continue;
        enemies_.emplace_back(ref, e->currentHealth);
    }
    const double now = world().time().time;
    bool hitSound = false;
    for (auto& [ref, health] : enemies_) {
        const Enemy_Base* e = ref.Get();
        // An enemy removed from the scene without dying ends here, with no cue, and is erased
        // below.
        if (!e) continue;
        eng::Vec3 at = e->transform().position();
        // Tested before the health, so the blow that kills gives a Kill cue and no EnemyHit beside
        // it.
        if (!e->isAlive) {
            Cue kill;
            kill.kind = CueKind::Kill;
            kill.at = at;
            kill.squad = squad;
            kill.subject = &e->entity();
            eng::PlaySoundAt(world(), eng::SoundClip(e->isTitan ? "titan-down" : "kill", 0.4f), at);
            Post(std::move(kill));
            // Emptied so the erase below drops it. If the same enemy is later alive in the
            // registry again, it is picked up as a new one.
            ref = {};
            continue;
        }
        if (e->currentHealth < health) {
            Cue hit;
            hit.kind = CueKind::EnemyHit;
            hit.at = at;
            hit.squad = squad;
            hit.subject = &e->entity();
            Post(std::move(hit));
            if (e->isTitan) eng::PlaySoundAt(world(), eng::SoundClip("titan-hit", 0.3f), at);
            hitSound = true;
        }
        // Stored even when health rose, so the next hit is measured from the healed value.
        health = e->currentHealth;
    }
    std::erase_if(enemies_, [](const auto& k) { return !k.first.Get(); });
    // After a sound at 1.00 s, hits at 1.05 stay silent and one at 1.08 is heard. lastHitSound_
    // starts at -1 so that a hit at time 0 passes too.
    if (hitSound && now - lastHitSound_ >= kHitSoundGap) {
        lastHitSound_ = now;
        eng::PlaySoundAt(world(), eng::SoundClip("hit", 0.15f), squad);
    }
}

void RunCues::WatchPages(eng::Vec3 squad) {
    const KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get();
    if (!ui) return;
    auto open = [](const eng::Component* page) { return page && page->entity().activeInHierarchy(); };
    bool won = open(ui->GetPageOfType<WinPage>()), lost = open(ui->GetPageOfType<LosePage>());
    if (!won && !lost) return;
    // Closes the watch for good, so the end is announced once. Should both pages be open, it
    // counts as a win.
    ended_ = true;
    Cue end;
    end.kind = won ? CueKind::Win : CueKind::Lose;
    end.at = end.squad = squad;
    end.text = won ? "" : LossCause();
    eng::PlaySoundAt(world(), eng::SoundClip(won ? "win" : "lose", 2), squad);
    Post(std::move(end));
}
