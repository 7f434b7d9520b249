/*
 * Keeps one process-wide set of tolerance tables and fills it with fixed limits in mm. SETTOLTAB
 * writes through the reference that toleranceTables returns, so until it has run a reader finds
 * zeros, which mean no tolerance.
 */
#include "listing/tolerance_tables.h"

#include <initializer_list>

namespace zelo {

ToleranceTables& toleranceTables() {
    static ToleranceTables block;
    return block;
}

namespace {
// Sets levels 2 to 5 of the given categories.
void setLevels(ToleranceTables::Table& t, std::initializer_list<int> categories, float l2, float l3, float l4,
               float l5) {
    for (int c : categories) {
        const auto ci = static_cast<std::size_t>(c);
        t[2][ci] = l2;
        t[3][ci] = l3;
        t[4][ci] = l4;
        t[5][ci] = l5;
    }
}
}  // namespace

void SETTOLTAB() {
    ToleranceTables& t = toleranceTables();
    // Clears everything first, so levels 1 and 6 and the categories not named below stay 0. Class
    // code 34, category 3 at level 4, then finds 300 in planReliability.
    t = ToleranceTables{};
    setLevels(t.planReliability, {2, 3}, 120, 120, 300, 300);
    setLevels(t.altiReliability, {2, 3}, 180, 180, 450, 450);
    setLevels(t.altiReliability, {5}, 15, 15, 0, 0);
    setLevels(t.altiReliability, {6}, 15, 0, 0, 0);
    setLevels(t.planAccuracy, {2, 3}, 40, 40, 100, 100);
    setLevels(t.planAccuracy, {5, 6}, 100, 200, 500, 1000);
    setLevels(t.altiAccuracy, {2, 3}, 60, 60, 150, 150);
    setLevels(t.altiAccuracy, {5}, 5, 5, 0, 0);
    setLevels(t.altiAccuracy, {6}, 5, 0, 0, 0);
}

}  // namespace zelo
