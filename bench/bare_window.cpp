// The floor for this toolkit: a bare Qt Widgets program that shows the same
// five controls, built in code, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.setGeometry(200, 99, 367, 173);
    (new QLabel("Gehalt:", &window))->setGeometry(8, 56, 46, 16);
    (new QLabel("Name:", &window))->setGeometry(8, 16, 42, 16);
    (new QLineEdit("660.625", &window))->setGeometry(80, 56, 241, 24);
    (new QLineEdit("Pelvo", &window))->setGeometry(80, 16, 241, 24);
    (new QPushButton("Löschen", &window))->setGeometry(144, 96, 121, 33);
    window.show();
    return app.exec();
}
