// The sample staff: the six workers that the window starts with, in queue
// order. Each row names the worker's class and the values that its
// constructor takes (name, regular hours, the class's own values, hours
// worked); every number is the Real48 nearest to its decimal constant, and
// 312.7, 56.43, 39.2 and 58.8 are not exact.
//
// The window (ui/U_io) wraps each worker in a queue element and keeps the
// workers for the whole run.
#pragma once

#include <memory>
#include <vector>

#include "core/payroll.h"

struct StaffRow {
    // The four classes of the sample staff.
    enum class Kind {
        ZeitarbeiterUeberstunden,
        Festarbeiter,
        ZeitFestarbeiterUeberstunden,
        FestarbeiterUeberstunden,
    };

    const char* name;
    Kind kind;
    Real48 sollstunden, stundenlohn, festgehalt, ueberstundenlohn, stunden;  // 0 where not taken
};

// The six rows, in queue order; the constants are computed at compile time.
const std::vector<StaffRow>& sampleStaffRows();

// A new worker of the row's class, made from the row's values.
std::unique_ptr<TArbeiter> makeWorker(const StaffRow& row);

// The six workers, new ones on every call, in queue order.
std::vector<std::unique_ptr<TArbeiter>> sampleWorkers();
