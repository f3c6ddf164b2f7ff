// The floor for Qt: a bare Qt Widgets program that shows the same
// five controls, built in code, and nothing else.
#include <QApplication>

#include "bare_form.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    buildBareForm(window);
    window.show();
    return app.exec();
}
