// Failures inside events, on a real X server with a window manager: the error
// box appears over the window with the right text and caption, is closed with
// the keyboard through the X server (xdotool), and the window goes on.
#include <QtTest>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "U_io.h"
#include "platform/qt/edit.h"

namespace {

struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Waits for the next message box to be the active window, records it and
// presses Enter on the X server's keyboard.
class KeyboardBoxCloser : public QObject {
  public:
    KeyboardBoxCloser() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow()) return;
            timer_.stop();
            seen.push_back({box->text(), box->windowTitle(), box->icon()});
            xdotool_.start("xdotool", {"key", "Return"});
        });
        timer_.start();
    }
    ~KeyboardBoxCloser() override { xdotool_.waitForFinished(5000); }
    QList<SeenBox> seen;

  private:
    QTimer timer_;
    QProcess xdotool_;
};

std::unique_ptr<TArbeiter> overflowing() {
    return std::make_unique<TZeitarbeiter>("Überlauf", 1e38_r48, 1e38_r48, 1e38_r48);
}

void clickAndWait(TForm1& form) {
    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

}  // namespace

class FaultsOnX : public QObject {
    Q_OBJECT
  private slots:
    void overflowWhileCreating();
    void foreignElementOnClick();
};

void FaultsOnX::overflowWhileCreating() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    std::unique_ptr<TForm1> form;
    {
        KeyboardBoxCloser closer;
        form = std::make_unique<TForm1>([] {
            Staff s;
            s.hire(overflowing());
            s.hire(std::make_unique<TFestarbeiter>("Rusna", 38_r48, 1553_r48, 40.5_r48));
            return s;
        });
        QCOMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen[0].text, QStringLiteral("Floating point overflow."));
        QCOMPARE(closer.seen[0].title, QStringLiteral("Faults_test"));
        QCOMPARE(closer.seen[0].icon, QMessageBox::Critical);
    }
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->Edit2()->text(), QStringLiteral("Überlauf"));
    QCOMPARE(form->Edit1()->text(), QString());
    clickAndWait(*form);
    QCOMPARE(form->Edit2()->text(), QStringLiteral("Rusna"));
    QCOMPARE(form->Edit1()->text(), QStringLiteral("1553"));
}

void FaultsOnX::foreignElementOnClick() {
    TForm1 form([] {
        Staff s;
        s.hire(std::make_unique<TFestarbeiter>("Rusna", 38_r48, 1553_r48, 40.5_r48));
        s.elements.push_back(std::make_unique<TElement>());
        s.hire(overflowing());
        return s;
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    {
        KeyboardBoxCloser closer;
        clickAndWait(form);
        QCOMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen[0].text, QStringLiteral("Invalid class typecast."));
    }
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Rusna"));
    {
        KeyboardBoxCloser closer;
        clickAndWait(form);
        QCOMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen[0].text, QStringLiteral("Floating point overflow."));
    }
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Überlauf"));
    QCOMPARE(form.Edit1()->text(), QString());
    clickAndWait(form);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Kein weiterer Eintrag"));
    QCOMPARE(form.Edit1()->text(), QStringLiteral("0 DM"));
}

QTEST_MAIN(FaultsOnX)
#include "faults_test.moc"
