#include "platform/physics/layered_broadphase.h"

#include "platform/base/assert.h"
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
// A mover whose bounds stayed put for this many passes goes back to its tree.
constexpr uint32_t kRestPasses = 30;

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

// A trigger pair between two simple shapes, decided without the pair cache. Every shape but a
// compound body's is one (a collider's box, sphere or capsule, a body's stand-in point).
bool Direct(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    const uint32_t either = GroupOf(a) | GroupOf(b);
    if (!(either & kTriggerBit) || (either & kCompoundBit)) return false;
#ifndef NDEBUG
    ENG_ASSERT(SimpleShape(static_cast<const btCollisionObject*>(a->m_clientObject)->getCollisionShape()) &&
                   SimpleShape(static_cast<const btCollisionObject*>(b->m_clientObject)->getCollisionShape()),
               "a collider's shape is not one the overlap test decides");
#endif
    return true;
}

struct PairVisitor : btDbvt::ICollide {
    LayeredBroadphase* self;
    void (LayeredBroadphase::*found)(btBroadphaseProxy*, btBroadphaseProxy*);
    btBroadphaseProxy* mover = nullptr;  // set: leaves are paired with it
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        (self->*found)(static_cast<btBroadphaseProxy*>(na->data), static_cast<btBroadphaseProxy*>(nb->data));
    }
    void Process(const btDbvtNode* leaf) override {
        (self->*found)(static_cast<btBroadphaseProxy*>(leaf->data), mover);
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

struct LayeredBroadphase::Proxy : btBroadphaseProxy {
    btDbvtNode* leaf = nullptr;
    int tree = -1;
    int mover = -1;  // index in movers_ and moverStates_, or -1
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

// Triggers only: their pairs with simple shapes are decided here, in any order, while solid
// pairs go to the cache, whose order is the order the solver takes the contacts in; found
// tree with tree as before, they keep that order, and so the bodies' very moves.
bool LayeredBroadphase::Movable(const Proxy& p, int tree) {
    return tree != kCompoundTree && tree != kParkedTree && (GroupOf(&p) & kTriggerBit) &&
           MoverGrid::Fits(p.m_aabbMin, p.m_aabbMax);
}

void LayeredBroadphase::Unfile(Proxy& p) {
    if (p.leaf) trees_[p.tree].remove(p.leaf);
    p.leaf = nullptr;
    if (p.mover >= 0) {
        movers_[p.mover] = movers_.back();
        movers_[p.mover]->mover = p.mover;
        movers_.pop_back();
        moverStates_[p.mover] = moverStates_.back();
        moverStates_.pop_back();
        p.mover = -1;
        --moverCount_[p.tree];
        gridStale_[p.tree] = true;
    }
}

void LayeredBroadphase::File(Proxy& p, int tree, bool moving) {
    Unfile(p);
    p.tree = tree;
    // Parked proxies are met by nothing and looked for by no query: no tree needs them.
    if (tree == kParkedTree) return;
    if (moving && Movable(p, tree)) {
        p.mover = static_cast<int>(movers_.size());
        movers_.push_back(&p);
        moverStates_.push_back(StateOf(p, tree));
        if (!grids_[tree]) grids_[tree] = std::make_unique<MoverGrid>();
        ++moverCount_[tree];
        gridStale_[tree] = true;
        return;
    }
    btDbvtVolume fat = btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax);
    fat.Expand(btVector3(kFatMargin, kFatMargin, kFatMargin));
    p.leaf = trees_[tree].insert(fat, &p);
}

btDbvtVolume LayeredBroadphase::BoundsOf(const Proxy& p) {
    return p.leaf ? p.leaf->volume : btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax);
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
    p->m_uniqueId = nextId_++;
    p->leaf = nullptr;
    p->mover = -1;
    File(*p, TreeOf(p), false);
    return p;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    Unfile(*p);
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    free_.push_back(p);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
    auto* p = static_cast<Proxy*>(proxy);
    const bool moved = aabbMin != p->m_aabbMin || aabbMax != p->m_aabbMax;
    btVector3 lead = aabbMin - p->m_aabbMin;
    lead.setMax(btVector3(-kLongestLead, -kLongestLead, -kLongestLead));
    lead.setMin(btVector3(kLongestLead, kLongestLead, kLongestLead));
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    const int tree = TreeOf(p);
    if (tree != p->tree) {
        File(*p, tree, true);  // switched on, or changed kind or layer: most such move next
        return;
    }
    if (p->mover >= 0) {
        if (!Movable(*p, tree)) {
            File(*p, tree, false);
        } else {
            const uint32_t movedPass = moverStates_[p->mover].movedPass;
            moverStates_[p->mover] = StateOf(*p, tree);
            if (moved) {
                gridStale_[tree] = true;
            } else {
                moverStates_[p->mover].movedPass = movedPass;
            }
        }
        return;
    }
    if (!p->leaf) return;  // parked
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (p->leaf->volume.Contain(volume)) return;
    if (Movable(*p, tree)) {
        File(*p, tree, true);
        return;
    }
    trees_[tree].update(p->leaf, volume, lead, kFatMargin);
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
        trees_[t].rayTestInternal(trees_[t].m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                                  rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, stack_,
                                  visit);
    }
    // Movers: their bounds against the ray, as a tree's leaves are.
    for (const Proxy* p : movers_) {
        btVector3 bounds[2] = {p->m_aabbMin - aabbMax, p->m_aabbMax - aabbMin};
        btScalar tmin = 1;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin, 0,
                       rayCallback.m_lambda_max)) {
            rayCallback.process(p);
        }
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
    if (movers_.empty()) return;
    for (int t = 0; t < kTrees; ++t) want_[t] = moverCount_[t] > 0;
    FileGrids(want_);
    for (int t = 0; t < kTrees; ++t) {
        if (moverCount_[t] == 0) continue;
        grids_[t]->ForEachIn(aabbMin, aabbMax,
                             [&callback](const MoverGrid::Box& b) { callback.process(b.proxy); });
    }
}

void LayeredBroadphase::FileGrids(const std::array<bool, kTrees>& want) {
    bool any = false;
    for (int t = 0; t < kTrees; ++t) {
        if (!want[t] || !gridStale_[t]) continue;
        grids_[t]->Begin();
        any = true;
    }
    if (!any) return;
    // One pass over the dense states for every grid filed; each grid's boxes in the movers' order.
    for (size_t i = 0; i < movers_.size(); ++i) {
        const MoverState& m = moverStates_[i];
        if (want[m.tree] && gridStale_[m.tree])
            grids_[m.tree]->Add(movers_[i], m.tree, static_cast<uint32_t>(i), m.min, m.max);
    }
    for (int t = 0; t < kTrees; ++t) {
        if (!want[t] || !gridStale_[t]) continue;
        gridStale_[t] = false;
        grids_[t]->Finish([this](int a, int b) { return TreesMeet(a, b); });
    }
}

void LayeredBroadphase::MoverPairs() {
    moverTrees_.clear();
    for (int t = 0; t < kTrees; ++t)
        if (moverCount_[t] > 0) moverTrees_.push_back(t);
    // Of two trees that meet, one's movers look in the other's grid: one filed already, else
    // the one with fewer movers (then the lower tree). Either way each pair is looked at once.
    auto filed = [this](int a, int b) {
        if (gridStale_[a] != gridStale_[b]) return gridStale_[a] ? b : a;
        if (moverCount_[a] != moverCount_[b]) return moverCount_[a] < moverCount_[b] ? a : b;
        return std::min(a, b);
    };
    want_.fill(false);
    probes_.clear();
    for (int p : moverTrees_) {
        probesFrom_[p] = static_cast<int>(probes_.size());
        for (int f : moverTrees_) {
            if (f == p) {
                if (TreesMeet(p, p)) want_[p] = true;
            } else if (TreesMeet(p, f) && filed(p, f) == f) {
                probes_.push_back(f);
                want_[f] = true;
            }
        }
        probesTo_[p] = static_cast<int>(probes_.size());
    }
    FileGrids(want_);
    for (int t : moverTrees_) {
        if (!TreesMeet(t, t)) continue;
        grids_[t]->ForEachPair(
            [this](const MoverGrid::Box& a, const MoverGrid::Box& b) { FoundMovers(a.index, b.index); });
    }
    if (probes_.empty()) return;
    for (size_t i = 0; i < movers_.size(); ++i) {
        const MoverState& m = moverStates_[i];
        const auto self = static_cast<uint32_t>(i);
        for (int k = probesFrom_[m.tree]; k < probesTo_[m.tree]; ++k) {
            // The one filed first goes first, as when both stood in one grid.
            grids_[probes_[k]]->ForEachIn(m.min, m.max, [this, self](const MoverGrid::Box& b) {
                FoundMovers(std::min(self, b.index), std::max(self, b.index));
            });
        }
    }
}

LayeredBroadphase::MoverState LayeredBroadphase::StateOf(const Proxy& p, int tree) const {
    MoverState s;
    s.min = p.m_aabbMin;
    s.max = p.m_aabbMax;
    s.object = static_cast<const btCollisionObject*>(p.m_clientObject);
    s.movedPass = pass_;
    s.tree = tree;
    s.group = GroupOf(&p);
    s.mask = MaskOf(&p);
    const btCollisionShape* shape = s.object->getCollisionShape();
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        s.center = s.object->getWorldTransform().getOrigin();
        s.radius = static_cast<const btSphereShape*>(shape)->getRadius();
    } else {
        s.center.setZero();
        s.radius = -1;
    }
    return s;
}

void LayeredBroadphase::FoundMovers(uint32_t i, uint32_t j) {
    const MoverState& a = moverStates_[i];
    const MoverState& b = moverStates_[j];
    if (a.radius < 0 || b.radius < 0) {
        Found(movers_[i], movers_[j]);
        return;
    }
    // Two spheres, both triggers of no compound: the words, the bounds and the overlap test
    // Found would read from the proxies, objects and shapes.
    if (!WordsAllowed(a.group, a.mask, b.group)) return;
    if (!(a.min.x() <= b.max.x() && b.min.x() <= a.max.x() && a.min.y() <= b.max.y() &&
          b.min.y() <= a.max.y() && a.min.z() <= b.max.z() && b.min.z() <= a.max.z()))
        return;
    const btScalar reach = a.radius + b.radius;
    if ((a.center - b.center).length2() <= reach * reach) triggerOverlaps_.emplace_back(a.object, b.object);
}

void LayeredBroadphase::Found(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    if (!Direct(a, b)) {
        pairs_.addOverlappingPair(a, b);
        return;
    }
    if (!PairAllowed(a, b) || !BoundsOverlap(a, b)) return;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (ShapesOverlap(oa->getCollisionShape(), oa->getWorldTransform(), ob->getCollisionShape(),
                      ob->getWorldTransform())) {
        triggerOverlaps_.emplace_back(oa, ob);
    }
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    ++pass_;
    // Movers at rest for a while go back to their trees (from the back: a removal moves the
    // last mover into the freed place).
    for (size_t i = movers_.size(); i-- > 0;) {
        if (pass_ - moverStates_[i].movedPass > kRestPasses) File(*movers_[i], movers_[i]->tree, false);
    }
    live_.clear();
    for (int t = 0; t < kTrees; ++t) {
        if (!trees_[t].empty()) live_.push_back(t);
    }
    triggerOverlaps_.clear();
    PairVisitor visit;
    visit.self = this;
    visit.found = &LayeredBroadphase::Found;
    for (size_t i = 0; i < live_.size(); ++i) {
        for (size_t j = i; j < live_.size(); ++j) {
            const int a = live_[i], b = live_[j];
            if (!TreesMeet(a, b)) continue;
            trees_[a].collideTTpersistentStack(trees_[a].m_root, trees_[b].m_root, visit);
        }
    }
    MoverPairs();
    // Each mover against the live trees its own tree meets (worked out once per tree a pass).
    meets_.clear();
    for (size_t i = 0; i < movers_.size(); ++i) {
        const MoverState& box = moverStates_[i];
        const int tree = box.tree;
        if (meetsPass_[tree] != pass_) {
            meetsPass_[tree] = pass_;
            meetsFrom_[tree] = static_cast<int>(meets_.size());
            for (int t : live_)
                if (TreesMeet(tree, t)) meets_.push_back(t);
            meetsTo_[tree] = static_cast<int>(meets_.size());
        }
        if (meetsFrom_[tree] == meetsTo_[tree]) continue;
        visit.mover = movers_[i];
        const btDbvtVolume volume = btDbvtVolume::FromMM(box.min, box.max);
        for (int k = meetsFrom_[tree]; k < meetsTo_[tree]; ++k) {
            const btDbvt& t = trees_[meets_[k]];
            t.collideTVNoStackAlloc(t.m_root, volume, stack_, visit);
        }
    }
    // What no longer overlaps, is no longer admitted, or became a trigger pair decided above
    // goes (from the back: a removal moves the last pair into the freed place).
    btBroadphasePairArray& all = pairs_.getOverlappingPairArray();
    for (int i = all.size() - 1; i >= 0; --i) {
        btBroadphasePair& pair = all[i];
        const auto* a = static_cast<const Proxy*>(pair.m_pProxy0);
        const auto* b = static_cast<const Proxy*>(pair.m_pProxy1);
        // A parked side fails the filter, before its bounds are looked at.
        if (!PairAllowed(a, b) || !Intersect(BoundsOf(*a), BoundsOf(*b)) || Direct(a, b)) {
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
    for (const Proxy* p : movers_) {
        const btDbvtVolume v = BoundsOf(*p);
        if (any) {
            Merge(bounds, v, bounds);
        } else {
            bounds = v;
            any = true;
        }
    }
    if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

}  // namespace eng::physics
