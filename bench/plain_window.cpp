// A plain window with the program's look: the same five controls, built in
// code, in the form's font (13 pixels character height in the desktop's UI
// font family, scaled for the screen's resolution) on the button-face colour,
// and nothing else. The font is set before the controls are made, as a plain
// program would.
#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>

#include "bare_form.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Plain");
    const QScreen* screen = window.screen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setPixelSize(dpi == 96 ? 13 : (13 * dpi + 48) / 96);
    window.setFont(font);
    QPalette face = window.palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    window.setPalette(face);
    buildBareForm(window);
    window.show();
    return app.exec();
}
