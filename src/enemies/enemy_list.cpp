/*
 * Appends to and erases from one static list without checking for duplicates. An enemy subscribed
 * twice counts as two and needs two Unsubscribe calls, and handles of destroyed enemies stay
 * counted until removed.
 */
#include "enemies/enemy_list.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "platform/base/log.h"

std::vector<eng::Ref<Enemy_Base>> EnemyList::enemyList;

void EnemyList::OnCreate() {
    enemyList.clear();
}

void EnemyList::Subscribe(Enemy_Base* enemy) {
    enemyList.emplace_back(enemy);
}

void EnemyList::Unsubscribe(Enemy_Base* enemy) {
    auto it = std::find(enemyList.begin(), enemyList.end(), enemy);
    if (it == enemyList.end()) {
        eng::Log::Error("[EnemyList] this enemy doesn't contains in the list");
        return;
    }
    enemyList.erase(it);
}

int EnemyList::GetCount() {
    return static_cast<int>(enemyList.size());
}
