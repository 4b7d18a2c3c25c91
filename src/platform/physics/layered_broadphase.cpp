/*
 * Finds collider pairs by walking bounding-volume trees against each other, and answers ray and
 * box queries from the same trees. Proxies are filed by their filter words on creation and at each
 * bounds update, so a changed word takes effect at the next setAabb. A pass collects the trees
 * that hold something, walks the combinations that can report, sends simple trigger pairs to a
 * list and the rest to the pair cache, then prunes the cache. Tree nodes carry slack while proxies
 * hold exact bounds, so overlapping nodes are just candidates.
 */
#include "platform/physics/layered_broadphase.h"

#include "platform/base/prefetch.h"

#include "platform/physics/physics_filter.h"
#include "platform/physics/trigger_overlap.h"

namespace eng::physics {

namespace {

// These values are the remainder in a tree's index (layer * kKinds + kind), so they must run from
// 0 to kKinds - 1.
enum Kind : int { kSolidBare, kSolidKinematic, kSolidDynamic, kTriggerBare, kTriggerBody };

constexpr btScalar kFatMargin = 0.05f;  // bounds moved less than this keep their tree node
// A node filed again for a move reaches one more such move ahead, so a bullet or a runner
// keeps it for about two steps instead of one: half the tree updates, for nodes a little
// longer (pairs are still decided on the exact bounds). A jump counts as a move of at most
// this much per axis, so a teleported object does not keep a node across the level.
constexpr btScalar kLongestLead = 2;

bool IsTrigger(int kind) {
    return kind == kTriggerBare || kind == kTriggerBody;
}
bool HasBody(int kind) {
    return kind == kSolidKinematic || kind == kSolidDynamic || kind == kTriggerBody;
}
// Has to admit whatever PairAllowed could, since two trees that fail here are not walked. A bare
// trigger against a kinematic solid passes because one side has a body; a kinematic against a bare
// solid fails for want of a dynamic side.
bool KindsReport(int a, int b) {
    if (IsTrigger(a) || IsTrigger(b)) return HasBody(a) || HasBody(b);
    return a == kSolidDynamic || b == kSolidDynamic;
}

// A trigger pair between two simple shapes, decided without the pair cache.
bool Direct(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    const uint32_t either = GroupOf(a) | GroupOf(b);
    return (either & kTriggerBit) && !(either & kCompoundBit) &&
           SimpleShape(static_cast<const btCollisionObject*>(a->m_clientObject)->getCollisionShape()) &&
           SimpleShape(static_cast<const btCollisionObject*>(b->m_clientObject)->getCollisionShape());
}

struct PairAdder : btDbvt::ICollide {
    btOverlappingPairCache* cache;
    std::vector<LayeredBroadphase::ObjectPair>* overlaps;
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        auto* a = static_cast<btBroadphaseProxy*>(na->data);
        auto* b = static_cast<btBroadphaseProxy*>(nb->data);
        if (!Direct(a, b)) {
            // Adding a pair the cache already holds keeps the existing entry, so its contact state
            // survives from pass to pass.
            cache->addOverlappingPair(a, b);
            return;
        }
        // These pairs bypass the cache and its filter, so the rule and the exact bounds are
        // checked here, before the costlier shape test.
        if (!PairAllowed(a, b) || !BoundsOverlap(a, b)) return;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        if (ShapesOverlap(oa->getCollisionShape(), oa->getWorldTransform(), ob->getCollisionShape(),
                          ob->getWorldTransform())) {
            overlaps->emplace_back(oa, ob);
        }
    }
};

struct AabbVisitor : btDbvt::ICollide {
    btBroadphaseAabbCallback* callback;
    void Process(const btDbvtNode* leaf) override {
        callback->process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

struct RayVisitor : btDbvt::ICollide {
    btBroadphaseRayCallback* callback;
    void Process(const btDbvtNode* leaf) override {
        callback->process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

}  // namespace

// A null leaf means the proxy is in no tree. While leaf is set, `tree` names the tree that owns
// it.
struct LayeredBroadphase::Proxy : btBroadphaseProxy {
    btDbvtNode* leaf = nullptr;
    int tree = -1;
};

// The matrix is held by reference and must outlive the broadphase.
LayeredBroadphase::LayeredBroadphase(const LayerMatrix& layers, int pairs) : layers_(layers) {
    triggerOverlaps_.reserve(static_cast<size_t>(pairs));
}

// Defined here because destroying the unique_ptrs needs the complete Proxy type.
LayeredBroadphase::~LayeredBroadphase() = default;

void LayeredBroadphase::PrefetchNode(const btBroadphaseProxy* proxy) {
    if (proxy) Prefetch(static_cast<const Proxy*>(proxy)->leaf);
}

// A dynamic solid on layer 3 gives 3 * 5 + 2 = 17, which TreesMeet takes apart as 17 / 5 = 3 and
// 17 % 5 = 2. Parked is tested before compound, so a parked compound is in no tree either.
int LayeredBroadphase::TreeOf(const btBroadphaseProxy* proxy) {
    const uint32_t g = GroupOf(proxy);
    if (g & kParkedBit) return kParkedTree;
    if (g & kCompoundBit) return kCompoundTree;
    int kind;
    if (g & kTriggerBit) {
        kind = (g & kBodyBit) ? kTriggerBody : kTriggerBare;
    } else if (g & kDynamicBit) {
        kind = kSolidDynamic;
    } else {
        kind = (g & kBodyBit) ? kSolidKinematic : kSolidBare;
    }
    return static_cast<int>(g & kLayerField) * kKinds + kind;
}

bool LayeredBroadphase::TreesMeet(int a, int b) const {
    // This has to come first: 160 / 5 would give layer 32, one past the last.
    if (a == kCompoundTree || b == kCompoundTree) return true;
    return layers_.Interacts(a / kKinds, b / kKinds) && KindsReport(a % kKinds, b % kKinds);
}

void LayeredBroadphase::File(Proxy& p, int tree) {
    const btDbvtVolume fat = btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax);
    btDbvtVolume grown = fat;
    grown.Expand(btVector3(kFatMargin, kFatMargin, kFatMargin));
    // Done before p.tree changes, as the node must come out of the tree that holds it. The leaf
    // test also keeps kParkedTree, one past the array, from being used as an index.
    if (p.leaf) trees_[p.tree].remove(p.leaf);
    p.tree = tree;
    // Parked proxies are met by nothing and looked for by no query: no tree needs them.
    p.leaf = tree == kParkedTree ? nullptr : trees_[tree].insert(grown, &p);
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                  void* userPtr, int group, int mask, btDispatcher*) {
    Proxy* p;
    if (free_.empty()) {
        proxies_.push_back(std::make_unique<Proxy>());
        p = proxies_.back().get();
    } else {
        p = free_.back();
        free_.pop_back();
    }
    p->m_clientObject = userPtr;
    p->m_collisionFilterGroup = group;
    p->m_collisionFilterMask = mask;
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    // A recycled proxy gets a fresh id too, since Bullet's pair cache hashes and orders pairs by
    // it.
    p->m_uniqueId = nextId_++;
    p->leaf = nullptr;
    File(*p, TreeOf(p));
    return p;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    if (p->leaf) trees_[p->tree].remove(p->leaf);
    p->leaf = nullptr;
    // Cached pairs point at this proxy, so they must go before it can be handed out again.
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    free_.push_back(p);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
    auto* p = static_cast<Proxy*>(proxy);
    // Taken before the stored bounds are overwritten. A jump of 50 along x is cut to 2, while a
    // move of -0.3 stays as it is.
    btVector3 lead = aabbMin - p->m_aabbMin;
    lead.setMax(btVector3(-kLongestLead, -kLongestLead, -kLongestLead));
    lead.setMin(btVector3(kLongestLead, kLongestLead, kLongestLead));
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    const int tree = TreeOf(p);
    // A changed layer, kind or parked state shows up as another tree; File then makes a new node
    // with the margin but no lead.
    if (tree != p->tree) {
        File(*p, tree);
        return;
    }
    if (!p->leaf) return;  // parked
    // When the node no longer contains this volume, Bullet grows the volume by the margin on each
    // side and by the lead on the side it moves towards.
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    trees_[tree].update(p->leaf, volume, lead, kFatMargin);  // only if it left its node
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    RayVisitor visit;
    visit.callback = &rayCallback;
    for (int t = 0; t < kTrees; ++t) {
        if (trees_[t].empty()) continue;
        // stack_ is working space shared with aabbTest, so a callback must not start another query
        // on this broadphase.
        trees_[t].rayTestInternal(trees_[t].m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                                  rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, stack_,
                                  visit);
    }
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    AabbVisitor visit;
    visit.callback = &callback;
    const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (int t = 0; t < kTrees; ++t) {
        if (trees_[t].empty()) continue;
        trees_[t].collideTVNoStackAlloc(trees_[t].m_root, volume, stack_, visit);
    }
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    live_.clear();
    for (int t = 0; t < kTrees; ++t) {
        if (!trees_[t].empty()) live_.push_back(t);
    }
    triggerOverlaps_.clear();
    PairAdder add;
    add.cache = &pairs_;
    add.overlaps = &triggerOverlaps_;
    // Starting j at i takes each tree against itself once and each two different trees once;
    // Bullet does not report a node paired with itself.
    for (size_t i = 0; i < live_.size(); ++i) {
        for (size_t j = i; j < live_.size(); ++j) {
            const int a = live_[i], b = live_[j];
            if (!TreesMeet(a, b)) continue;
            trees_[a].collideTTpersistentStack(trees_[a].m_root, trees_[b].m_root, add);
        }
    }
    // What no longer overlaps, is no longer admitted, or became a trigger pair decided above
    // goes (from the back: a removal moves the last pair into the freed place).
    btBroadphasePairArray& all = pairs_.getOverlappingPairArray();
    for (int i = all.size() - 1; i >= 0; --i) {
        btBroadphasePair& pair = all[i];
        // Node bounds are compared, slack included, so a pair at the edge of contact is not
        // dropped and made again each step; NearCallback applies the exact bounds.
        const auto* a = static_cast<const Proxy*>(pair.m_pProxy0);
        const auto* b = static_cast<const Proxy*>(pair.m_pProxy1);
        // A parked side fails the filter, before its missing tree node is looked at.
        if (!PairAllowed(a, b) || !Intersect(a->leaf->volume, b->leaf->volume) || Direct(a, b)) {
            pairs_.removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        }
    }
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtVolume bounds;
    bool any = false;
    for (int t = 0; t < kTrees; ++t) {
        if (trees_[t].empty()) continue;
        if (any) {
            Merge(bounds, trees_[t].m_root->volume, bounds);
        } else {
            bounds = trees_[t].m_root->volume;
            any = true;
        }
    }
    // With nothing filed, the result is a zero-size box at the origin.
    if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

}  // namespace eng::physics
