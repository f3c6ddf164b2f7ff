// Veltrano: the program body.
#include "U_io.h"
#include "platform/qt/app/application.h"
#include "platform/qt/start/commandline.h"

#include <optional>

int main(int argc, char* argv[]) {
    platform::Application app(argc, argv);
    if (const std::optional<int> status = platform::answerCommandLine()) return *status;
    TForm1 form;  // runs FormCreate before the window is shown
    Form1 = &form;
    form.show();
    return app.exec();
}
