// The main window on the offscreen platform: its states, keys, focus, layout
// and error boxes. VELTRANO_TEST_SEPARATOR names the decimal separator that the
// locale of the run gives (ctest runs this file under C and German locales).
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "U_io.h"
#include "support/sample_states.h"
#include "platform/qt/edit.h"
#include "platform/qt/regional.h"

namespace {

QString separator() {
    const QByteArray s = qgetenv("VELTRANO_TEST_SEPARATOR");
    return s.isEmpty() ? QStringLiteral(".") : QString::fromUtf8(s);
}

// A message box as the user saw it; closed with the keyboard (Enter on OK).
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

// Watches for the next message box and closes it, recording what it showed.
class BoxCloser : public QObject {
  public:
    BoxCloser() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer_.stop();
            seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                            box->isModal()});
            QTest::keyClick(box->defaultButton() ? static_cast<QWidget*>(box->defaultButton()) : box,
                            Qt::Key_Return);
        });
    }
    void arm() { timer_.start(); }
    QList<SeenBox> seen;

  private:
    QTimer timer_;
};

Staff staffOf(std::vector<std::unique_ptr<TArbeiter>> workers) {
    Staff s;
    for (auto& w : workers) s.hire(std::move(w));
    return s;
}

std::unique_ptr<TArbeiter> overflowing() {  // 1e38 * 1e38 exceeds the six-byte range
    return std::make_unique<TZeitarbeiter>("Überlauf", 1e38_r48, 1e38_r48, 1e38_r48);
}

}  // namespace

class TForm1Test : public QObject {
    Q_OBJECT

  private slots:
    void states_data();
    void states();
    void separatorComesFromTheLocale();
    void typedTextIsOverwritten();
    void overflowWhileCreatingShowsBoxAndGoesOn();
    void overflowOnClickEmptiesPay();
    void elementOfAnotherClassShowsInvalidCast();
    void tabOrderAndSelection();
    void mouseClickDoesNotSelectAll();
    void activationSelectsAll();
    void enterAndSpacePressOnlyTheFocusedButton_data();
    void enterAndSpacePressOnlyTheFocusedButton();
    void scrollBarsBelowControlsExtent();
    void layoutAndCaptions();
};

void TForm1Test::states_data() {
    addSampleStateRows();
}

void TForm1Test::states() {
    QFETCH(int, clicks);
    QFETCH(QString, name);
    QFETCH(QString, pay);
    TForm1 form;
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(form.Edit2()->text(), name);
    QCOMPARE(form.Edit1()->text(), pay.replace(u'.', separator()));
}

void TForm1Test::separatorComesFromTheLocale() {
    QCOMPARE(QString::fromStdString(platform::decimalSeparator()), separator());
}

void TForm1Test::typedTextIsOverwritten() {
    TForm1 form;
    form.Edit1()->setText("typed");
    form.Edit2()->setText("typed");
    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Rusna"));
    QCOMPARE(form.Edit1()->text(), QStringLiteral("1553"));
}

void TForm1Test::overflowWhileCreatingShowsBoxAndGoesOn() {
    BoxCloser closer;
    closer.arm();
    TForm1 form([] {
        std::vector<std::unique_ptr<TArbeiter>> w;
        w.push_back(overflowing());
        return staffOf(std::move(w));
    });
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen[0].text, QStringLiteral("Floating point overflow."));
    QCOMPARE(closer.seen[0].title, QStringLiteral("U_io_test"));
    QCOMPARE(closer.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(closer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(closer.seen[0].modal);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Überlauf"));
    QCOMPARE(form.Edit1()->text(), QString());  // no stale pay beside the name

    form.show();  // the window is still shown and takes clicks
    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Kein weiterer Eintrag"));
    QCOMPARE(form.Edit1()->text(), QStringLiteral("0 DM"));
}

void TForm1Test::overflowOnClickEmptiesPay() {
    TForm1 form([] {
        std::vector<std::unique_ptr<TArbeiter>> w;
        w.push_back(std::make_unique<TFestarbeiter>("Rusna", 38_r48, 1553_r48, 40.5_r48));
        w.push_back(overflowing());
        w.push_back(std::make_unique<TFestarbeiter>("Danach", 38_r48, 100_r48, 40_r48));
        return staffOf(std::move(w));
    });
    BoxCloser closer;
    closer.arm();
    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen[0].text, QStringLiteral("Floating point overflow."));
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Überlauf"));
    QCOMPARE(form.Edit1()->text(), QString());

    QTest::mouseClick(form.Button1(), Qt::LeftButton);  // the overflowing head was removed
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Danach"));
    QCOMPARE(form.Edit1()->text(), QStringLiteral("100"));
}

void TForm1Test::elementOfAnotherClassShowsInvalidCast() {
    TForm1 form([] {
        Staff s;
        s.hire(std::make_unique<TFestarbeiter>("Rusna", 38_r48, 1553_r48, 40.5_r48));
        s.elements.push_back(std::make_unique<TElement>());  // carries no worker
        s.hire(std::make_unique<TFestarbeiter>("Danach", 38_r48, 100_r48, 40_r48));
        return s;
    });
    BoxCloser closer;
    closer.arm();
    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen[0].text, QStringLiteral("Invalid class typecast."));
    QCOMPARE(closer.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Rusna"));  // nothing written yet
    QCOMPARE(form.Edit1()->text(), QStringLiteral("1553"));

    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Danach"));
}

void TForm1Test::tabOrderAndSelection() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), form.Edit1());
    QCOMPARE(form.Edit1()->selectedText(), form.Edit1()->text());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Edit2());
    QCOMPARE(form.Edit2()->selectedText(), QStringLiteral("Pelvo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Button1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Edit1());
    QCOMPARE(form.Edit1()->selectedText(), QStringLiteral("660.625").replace(u'.', separator()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.Button1());
}

void TForm1Test::mouseClickDoesNotSelectAll() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(form.Edit2(), Qt::LeftButton, {}, QPoint(5, form.Edit2()->height() / 2));
    QCOMPARE(QApplication::focusWidget(), form.Edit2());
    QCOMPARE(form.Edit2()->selectedText(), QString());
}

void TForm1Test::activationSelectsAll() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(form.Edit2(), Qt::LeftButton, {}, QPoint(5, form.Edit2()->height() / 2));
    QCOMPARE(form.Edit2()->selectedText(), QString());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(form.Edit2()->selectedText(), QStringLiteral("Pelvo"));
}

void TForm1Test::enterAndSpacePressOnlyTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TForm1Test::enterAndSpacePressOnlyTheFocusedButton() {
    QFETCH(int, key);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!form.Button1()->isDefault());
    QSignalSpy clicks(form.Button1(), &QPushButton::clicked);
    for (QWidget* edit : {static_cast<QWidget*>(form.Edit1()), static_cast<QWidget*>(form.Edit2())}) {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key(key));
    }
    QCOMPARE(clicks.count(), 0);
    form.Button1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.Button1(), Qt::Key(key));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Rusna"));
}

void TForm1Test::scrollBarsBelowControlsExtent() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* area = form.findChild<QScrollArea*>("ClientArea");
    QVERIFY(area);
    const QSize extent = area->widget()->minimumSize();
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());

    form.resize(extent.width() - 20, extent.height() + 20);
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    form.resize(extent.width() + 40, extent.height() - 20);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    form.resize(extent + QSize(60, 60));
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible());
}

void TForm1Test::layoutAndCaptions() {
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Veltrano"));
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.geometry(), QRect(200, 99, 367, 173));  // no frame on this platform
    QCOMPARE(form.Label1()->text(), QStringLiteral("Gehalt:"));
    QCOMPARE(form.Label2()->text(), QStringLiteral("Name:"));
    QCOMPARE(form.Button1()->text(), QStringLiteral("Löschen"));
    QCOMPARE(form.Edit1()->maxLength(), std::numeric_limits<int>::max());
    QCOMPARE(form.Label2()->size(), form.Label2()->sizeHint());  // sized to its caption
    QCOMPARE(form.Edit1()->font().pixelSize(), 13 * qRound(form.screen()->logicalDotsPerInch()) / 96);
    QVERIFY(!form.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
}

QTEST_MAIN(TForm1Test)
#include "U_io_test.moc"
