/*
 * Builds the overview's tiles from the equipment list, the unit records and the bus health, then
 * filters, sorts and words them. CollectTiles makes one through TileOf for each listed unit that
 * has a record, and ArrangeTiles puts them in the chosen order. TileSinceStep reduces the age of
 * the last reply to a unit and a count, and TileSinceText words that same step, so the text
 * changes only when the step or the language does.
 */
#include "overview/OverviewTile.h"

#include "comm/BusHealth.h"
#include "comm/BusHealthText.h"
#include "record/EquipList.h"

#include <algorithm>
#include <cctype>

namespace {

bool NameBefore(const std::string& a, const std::string& b) {
    // Taken as unsigned char because tolower is undefined for negative values, which bytes of
    // UTF-8 names could otherwise be.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

} // namespace

TOverviewTile TileOf(const TEquipItem& item, const TUpsInfoRec& rec, const TUnitHealth& health,
                     bool portOpen) {
    TOverviewTile tile;
    tile.Address = item.Address;
    tile.Name = ShownEquipName(item.Name);
    // Closing the port clears the readings but leaves each unit's answering
    // state as it was, so the record alone would read "normal".
    tile.Condition = portOpen ? UnitConditionOf(rec) : TUnitCondition::NotCommunicating;
    // All three must hold; otherwise the figures keep their defaults and HasReading tells callers
    // not to show them.
    tile.HasReading = portOpen && rec.CommState != CommLost && rec.DataValid != 0;
    if (tile.HasReading) {
        // The highest of the three stands for the unit: 20, 45 and 30 give 45.
        tile.LoadPct = std::max({rec.LoadPctA, rec.LoadPctB, rec.LoadPctC});
        tile.BattCapacity = rec.BattCapacity;
        tile.InputVolt = rec.InputVoltA;
        tile.OutputVolt = rec.OutputVoltA;
    }
    tile.LastGoodAt = health.LastGoodAt;
    return tile;
}

std::vector<TOverviewTile> CollectTiles(bool portOpen) {
    std::vector<TOverviewTile> tiles;
    tiles.reserve(EquipList.Count);
    // Positions in the list count from 1, so Count itself is included.
    for (int pos = 1; pos <= EquipList.Count; ++pos) {
        const TEquipItem& item = EquipList.At(pos);
        const TUpsInfoRec* rec = RecordOf(item.Address);
        if (rec != nullptr)
            tiles.push_back(TileOf(item, *rec, BusHealth.Units[item.Address], portOpen));
    }
    return tiles;
}

void ArrangeTiles(std::vector<TOverviewTile>& tiles, TOverviewOrder order, bool attentionOnly) {
    if (attentionOnly)
        std::erase_if(tiles, [](const TOverviewTile& t) { return !NeedsAttention(t); });
    const auto byAddress = [](const TOverviewTile& a, const TOverviewTile& b) {
        return a.Address < b.Address;
    };
    switch (order) {
    case TOverviewOrder::Address:
        std::stable_sort(tiles.begin(), tiles.end(), byAddress);
        break;
    case TOverviewOrder::Name:
        std::stable_sort(tiles.begin(), tiles.end(), [&](const auto& a, const auto& b) {
            // If neither name comes before the other they are equal but for case, as "Rack" and
            // "rack", and the address decides.
            if (NameBefore(a.Name, b.Name) || NameBefore(b.Name, a.Name))
                return NameBefore(a.Name, b.Name);
            return byAddress(a, b);
        });
        break;
    case TOverviewOrder::State:
        std::stable_sort(tiles.begin(), tiles.end(), [&](const auto& a, const auto& b) {
            // Higher condition values come first, and units in the same condition follow by
            // address.
            if (a.Condition != b.Condition)
                return a.Condition > b.Condition;
            return byAddress(a, b);
        });
        break;
    }
}

std::string TileAccessibleName(const TOverviewTile& tile, uint8_t language) {
    const std::string condition = PickText(UnitConditionText(tile.Condition), language);
    const std::string address = std::to_string(tile.Address);
    if (language == 1)
        return tile.Name + "，地址 " + address + "，" + condition;
    return tile.Name + ", address " + address + ", " + condition;
}

TSinceStep TileSinceStep(const TOverviewTile& tile, int64_t now) {
    // A negative time means no good reply yet; the default step stands for that.
    if (tile.LastGoodAt < 0)
        return {};
    // A reply time later than now counts as 0 seconds, not as a negative age.
    const int64_t s = std::max<int64_t>(0, now - tile.LastGoodAt) / 1000;
    if (s < 60)
        return {TSinceStep::UnderAMinute, 0};
    if (s < 3600)
        return {TSinceStep::Minutes, s / 60};
    if (s < 86400)
        return {TSinceStep::Hours, s / 3600};
    // Whole units, rounded down: 3599 s is 59 minutes, 5400 s is 1 hour, 90000 s is 1 day.
    return {TSinceStep::Days, s / 86400};
}

std::string TileSinceText(const TOverviewTile& tile, int64_t now, uint8_t language) {
    const TSinceStep step = TileSinceStep(tile, now);
    const std::string count = std::to_string(step.Count);
    const bool zh = language == 1;
    switch (step.Unit) {
    case TSinceStep::None:
        return PickText(HealthNoneText, language);
    case TSinceStep::UnderAMinute:
        return zh ? "< 1 分钟" : "< 1 min";
    case TSinceStep::Minutes:
        return count + (zh ? " 分钟" : " min");
    case TSinceStep::Hours:
        return count + (zh ? " 小时" : " h");
    case TSinceStep::Days:
        return count + (zh ? " 天" : " d");
    }
    // Reached only if Unit holds none of the values above.
    return {};
}
