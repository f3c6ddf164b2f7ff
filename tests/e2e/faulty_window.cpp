// The program's window with a staff whose pay overflows, for tests that
// watch the error box as a user meets it: with VELTRANO_TEST_FAULT=at-start
// the pay overflows while the window is created, otherwise on the first press
// of "Löschen". Built as tests/e2e/faulty/Veltrano, so that the box is captioned
// with the program's own title. In all else it is the program's window: its
// behaviour on the desktop, Alt+F4 included, comes with the form.
#include <cstdlib>
#include <cstring>

#include "U_io.h"
#include "platform/qt/app/application.h"
#include "support/fault_scenarios.h"

int main(int argc, char* argv[]) {
    platform::Application app(argc, argv);
    const char* fault = std::getenv("VELTRANO_TEST_FAULT");
    const bool atStart = fault && std::strcmp(fault, "at-start") == 0;
    TForm1 form(atStart ? TForm1::StaffSource(overflowWhileCreating)
                        : TForm1::StaffSource(overflowOnClick));
    Form1 = &form;
    form.show();
    return app.exec();
}
