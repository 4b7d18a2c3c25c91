/*
 * Holds the two process-wide slot tables, each built on first use, and captures an entity's slot
 * id for weak lookup.
 */
#include "platform/core/refs.h"

#include "platform/core/entity.h"

namespace eng {

SlotTable<Entity>& EntityTable() {
    static SlotTable<Entity> table;
    return table;
}

SlotTable<Component>& ComponentTable() {
    static SlotTable<Component> table;
    return table;
}

EntityRef::EntityRef(const Entity* entity) : id_(entity ? entity->slot() : SlotId{}) {}

}  // namespace eng
