// A plain window with the program's look: the same five controls, built in
// code, in the form's font (the program's own size rule: the desktop's UI
// font family at the character height that keeps the form's design, scaled
// for the screen's resolution and the desktop's text scaling, read as the
// program reads it before Qt starts) on the button-face colour, and
// nothing else. The font is set before the controls are made, as a plain
// program would.
#include <QApplication>
#include <QPalette>
#include <QScreen>

#include "bare_form.h"
#include "platform/qt/desktop/desktopfont.h"

int main(int argc, char* argv[]) {
    platform::readTextScalingBeforeStart(qEnvironmentVariable("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Plain");
    const QScreen* screen = window.screen();
    window.setFont(platform::formFont(13, screen ? qRound(screen->logicalDotsPerInch()) : 96));
    QPalette face = window.palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    window.setPalette(face);
    buildBareForm(window);
    window.show();
    return app.exec();
}
