#include "feed/RecordSnapshot.h"

#include "comm/PollEngine.h"
#include "record/EquipList.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

namespace {

// Byte for byte: a value that compares equal but is stored otherwise (a
// negative zero, say) is taken as changed, which only costs a copy.
template <typename T> bool SameBytes(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Byte for byte too, but for the alarm lists' unused ends: readers go no
// further than the counts, and the two lists are two thirds of a record,
// compared for every listed unit at every snapshot.
bool SameRecord(const TUpsInfoRec& a, const TUpsInfoRec& b) {
    static_assert(std::is_standard_layout_v<TUpsInfoRec>);
    if (a.AlarmCount != b.AlarmCount || a.LoggedAlarmCount != b.LoggedAlarmCount)
        return false;
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    const auto same = [&](std::size_t from, std::size_t to) {
        return std::memcmp(pa + from, pb + from, to - from) == 0;
    };
    const auto listEnd = [](std::size_t list, uint8_t count) {
        return list + std::min<std::size_t>(count, MaxAlarmCodes) * sizeof(int32_t);
    };
    constexpr std::size_t alarms = offsetof(TUpsInfoRec, AlarmCodes);
    constexpr std::size_t afterAlarms = offsetof(TUpsInfoRec, AlarmCount);
    constexpr std::size_t logged = offsetof(TUpsInfoRec, LoggedAlarmCodes);
    constexpr std::size_t afterLogged = offsetof(TUpsInfoRec, LoggedAlarmCount);
    return same(0, listEnd(alarms, a.AlarmCount)) &&
           same(afterAlarms, listEnd(logged, a.LoggedAlarmCount)) &&
           same(afterLogged, sizeof(TUpsInfoRec));
}

bool Unchanged(const TUnitSnapshot& before, const TEquipItem& item, const std::string& name,
               const TUpsInfoRec& rec, const TUnitHealth& health) {
    return before.Address == item.Address && before.Name == name &&
           SameRecord(before.Record, rec) && SameBytes(before.Health, health);
}

} // namespace

TRecordSnapshot TakeRecordSnapshot(const TPollEngine& engine, const TRecordSnapshot* previous) {
    TRecordSnapshot snapshot;
    snapshot.PortOpen = engine.IsCommOpen();
    snapshot.Units.reserve(EquipList.Count);
    std::optional<TUpsInfoRec> unheard;
    for (int pos = 1; pos <= EquipList.Count; ++pos) {
        const TEquipItem& item = EquipList.At(pos);
        const TUpsInfoRec* rec = RecordOf(item.Address);
        if (!rec)
            continue; // a damaged list names an address beyond the table
        // Closing the port clears a record's readings but keeps how the unit
        // last answered; a reader must not take a unit on a closed line for
        // one that still answers.
        if (!snapshot.PortOpen && rec->CommState != CommLost) {
            unheard = *rec;
            unheard->CommState = CommLost;
            rec = &*unheard;
        }
        const TUnitHealth& health = BusHealth.Units[item.Address];
        std::string name = ShownEquipName(item.Name);
        const std::size_t at = snapshot.Units.size();
        if (previous && at < previous->Units.size() &&
            Unchanged(previous->Units[at], item, name, *rec, health))
            snapshot.Units.PushShared(previous->Units, at);
        else
            snapshot.Units.push_back({item.Address, std::move(name), *rec, health});
    }
    snapshot.LastCycleMs = BusHealth.LastCycleMs;
    snapshot.CycleCount = BusHealth.CycleCount;
    return snapshot;
}
