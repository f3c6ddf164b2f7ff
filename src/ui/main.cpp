// Veltrano: the program body.
#include "U_io.h"
#include "platform/qt/app/application.h"
#include "platform/qt/start/commandline.h"

#include <optional>

int main(int argc, char* argv[]) {
    // An environment the window cannot open in: refused before Qt starts.
    if (const std::optional<int> status = platform::Application::refusal(argc, argv))
        return *status;
    // No display to open: one line, and the constructor ends the program with status 1.
    platform::Application app(argc, argv);
    // --help, --version, an unknown option or an argument: answered on the terminal.
    if (const std::optional<int> status = platform::answerCommandLine()) return *status;
    TForm1 form;  // runs FormCreate before the window is shown
    Form1 = &form;
    form.show();
    return app.exec();
}
