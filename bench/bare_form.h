// The floor for Qt: the same five controls as the window, built in
// code and nothing else.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

inline void buildBareForm(QWidget& window) {
    window.setGeometry(200, 99, 367, 173);
    (new QLabel("Gehalt:", &window))->setGeometry(8, 56, 46, 16);
    (new QLabel("Name:", &window))->setGeometry(8, 16, 42, 16);
    (new QLineEdit("660.625", &window))->setGeometry(80, 56, 241, 24);
    (new QLineEdit("Pelvo", &window))->setGeometry(80, 16, 241, 24);
    (new QPushButton("Löschen", &window))->setGeometry(144, 96, 121, 33);
}
