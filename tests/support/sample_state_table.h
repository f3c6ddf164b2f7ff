// The window's states after a number of clicks on "Löschen", the one table of
// them: the test row's name, the clicks, the name (Edit2) and the pay text
// with "." (Edit1). The first six rows are the sample staff in queue order,
// one click apart. No Qt here: the window's tests (sample_states.h), the
// window benchmark and the e2e tests (tests/e2e/sample_states.py, which reads
// the rows out of this file) share it, so each row keeps the form
// {"row", clicks, "name", "pay"}.
#pragma once

struct SampleState {
    const char* row;
    int clicks;
    const char* name;
    const char* pay;
};

inline constexpr SampleState kSampleStates[] = {
    {"start", 0, "Pelvo", "660.625"},
    {"fixed salary", 1, "Rusna", "1553"},
    {"six-byte error shows", 2, "Tivok", "659.950000000186"},
    {"lower overtime rate", 3, "Gumel", "687.950000000186"},
    {"rounded down neighbour", 4, "Sorvi", "1640.28999999911"},
    {"last worker", 5, "Nodka", "1911"},
    {"empty", 6, "Kein weiterer Eintrag", "0 DM"},
    {"click while empty", 9, "Kein weiterer Eintrag", "0 DM"},
};
