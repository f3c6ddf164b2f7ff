/*
 * Turns a fixed table of constants into worker objects. sampleWorkers walks the rows of
 * sampleStaffRows in order and hands each to makeWorker, which picks the class from the row's
 * kind. The rows are built once and shared, while the workers belong to the caller.
 */
#include "core/staff.h"

#include <iterator>

const std::vector<StaffRow>& sampleStaffRows() {
    using K = StaffRow::Kind;
    // name, class, Sollstunden, Stundenlohn, Festgehalt, Ueberstundenlohn, Stunden
    // The constants are computed by the compiler.
    static constexpr StaffRow kRows[] = {
        // Gehalt 660.625
        {"Pelvo", K::ZeitarbeiterUeberstunden, 35.5_r48, 17.5_r48, {}, 17.5_r48, 37.75_r48},
        // 1553
        {"Rusna", K::Festarbeiter, 38_r48, {}, 1553_r48, {}, 40.5_r48},
        // 659.950000000186264514923095703125
        {"Tivok", K::ZeitFestarbeiterUeberstunden, 36_r48, 9.5_r48, 312.7_r48, 10.5_r48, 36.5_r48},
        // 687.950000000186264514923095703125
        {"Gumel", K::ZeitFestarbeiterUeberstunden, 36_r48, 9.5_r48, 312.7_r48, 9.5_r48, 39.5_r48},
        // 1640.289999999105930328369140625
        {"Sorvi", K::FestarbeiterUeberstunden, 25_r48, {}, 1471_r48, 56.43_r48, 28_r48},
        // 1911
        {"Nodka", K::ZeitarbeiterUeberstunden, 37.5_r48, 39.2_r48, {}, 58.8_r48, 45_r48},
    };
    // Filled from kRows on the first call only; later calls return the same vector, so the
    // reference stays valid until static destruction.
    static const std::vector<StaffRow> rows(std::begin(kRows), std::end(kRows));
    return rows;
}

// The values are all Real48, so two swapped arguments would still compile: each call must follow
// its constructor's order, with stunden last. Values the class doesn't take, such as stundenlohn
// for Festarbeiter, are not passed.
std::unique_ptr<TArbeiter> makeWorker(const StaffRow& r) {
    switch (r.kind) {
        case StaffRow::Kind::ZeitarbeiterUeberstunden:
            return std::make_unique<TZeitarbeiterUeberstunden>(r.name, r.sollstunden, r.stundenlohn,
                                                               r.ueberstundenlohn, r.stunden);
        case StaffRow::Kind::Festarbeiter:
            return std::make_unique<TFestarbeiter>(r.name, r.sollstunden, r.festgehalt, r.stunden);
        case StaffRow::Kind::ZeitFestarbeiterUeberstunden:
            return std::make_unique<TZeitFestarbeiterUeberstunden>(
                r.name, r.sollstunden, r.stundenlohn, r.festgehalt, r.ueberstundenlohn, r.stunden);
        case StaffRow::Kind::FestarbeiterUeberstunden:
            return std::make_unique<TFestarbeiterUeberstunden>(r.name, r.sollstunden, r.festgehalt,
                                                               r.ueberstundenlohn, r.stunden);
    }
    return nullptr;  // not reached: every kind has its case
}

std::vector<std::unique_ptr<TArbeiter>> sampleWorkers() {
    std::vector<std::unique_ptr<TArbeiter>> workers;
    for (const StaffRow& row : sampleStaffRows()) workers.push_back(makeWorker(row));
    return workers;
}
