// Closes the error boxes that a test provokes. From its construction on, it
// waits for a message box to be the active window, records what the box
// showed and presses Enter on it: through Qt Test's keyboard, or, where the
// test runs on a real X server, through the server's keyboard (xdotool).
// One box per closer.
#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

// A message box as the user saw it.
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

class BoxCloser {
  public:
    enum class Keyboard { QtTest, XServer };

    explicit BoxCloser(Keyboard keyboard = Keyboard::QtTest) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, keyboard] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow()) return;
            timer_.stop();
            seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                            box->isModal()});
            if (keyboard == Keyboard::XServer) {
                xdotool_.start("xdotool", {"key", "Return"});
            } else {
                QWidget* target = box->defaultButton();
                QTest::keyClick(target ? target : box, Qt::Key_Return);
            }
        });
        timer_.start();
    }
    ~BoxCloser() { xdotool_.waitForFinished(5000); }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    QList<SeenBox> seen;

  private:
    QTimer timer_;
    QProcess xdotool_;
};
