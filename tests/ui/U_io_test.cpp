// The main window on the offscreen platform: its states, keys, focus, layout
// and what it is on the desktop (U_io_faults_test.cpp has its error boxes).
// VELTRANO_TEST_SEPARATOR names the decimal separator that the locale of the
// run gives (ctest runs this file under C and German locales).
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMoveEvent>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <limits>
#include <memory>

#include "U_io.h"
#include "platform/qt/base/title.h"
#include "platform/qt/desktop/colourscheme.h"
#include "platform/qt/desktop/formscaling.h"
#include "platform/qt/widgets/edit.h"
#include "support/sample_states.h"
#include "support/separator_and_accessible.h"
#include "support/window_return.h"

// The window with the sample staff, made, shown and active for each test.
class TForm1Test : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void states_data();
    void states();
    void separatorComesFromTheLocale();
    void typedTextIsOverwritten();
    void tabOrderAndSelection();
    void mouseClickDoesNotSelectAll();
    void activationSelectsAll();
    void contextMenuKeepsTheSelection();
    void enterAndSpacePressOnlyTheFocusedButton_data();
    void enterAndSpacePressOnlyTheFocusedButton();
    void scrollBarsBelowControlsExtent();
    void labelsAreSizedToTheirCaptions_data();
    void labelsAreSizedToTheirCaptions();
    void frameAndFont();
    void everyControlIsInTheFormsFont_data();
    void everyControlIsInTheFormsFont();
    void faceFollowsTheApplicationPalette_data();
    void faceFollowsTheApplicationPalette();
    void focusedControlComesIntoView_data();
    void focusedControlComesIntoView();
    void altF4Closes();
    void minimisedLabelIsTheTitle();

  private:
    std::unique_ptr<TForm1> form;
    QPalette startPalette;
};

void TForm1Test::init() {
    startPalette = QApplication::palette();
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TForm1Test::cleanup() {
    form.reset();
    QApplication::setPalette(startPalette);
}

void TForm1Test::states_data() { addSampleStateRows(); }

void TForm1Test::states() {
    QFETCH(int, clicks);
    QFETCH(QString, name);
    QFETCH(QString, pay);
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(form->Button1(), Qt::LeftButton);
    QCOMPARE(form->Edit2()->text(), name);
    QCOMPARE(form->Edit1()->text(), pay.replace(u'.', separator()));
}

void TForm1Test::separatorComesFromTheLocale() { compareSeparatorWithTheLocale(); }

void TForm1Test::typedTextIsOverwritten() {
    form->Edit1()->setText("typed");
    form->Edit2()->setText("typed");
    QTest::mouseClick(form->Button1(), Qt::LeftButton);
    QCOMPARE(form->Edit2()->text(), QStringLiteral("Rusna"));
    QCOMPARE(form->Edit1()->text(), QStringLiteral("1553"));
}

void TForm1Test::tabOrderAndSelection() {
    QTRY_COMPARE(QApplication::focusWidget(), form->Edit1());
    QCOMPARE(form->Edit1()->selectedText(), form->Edit1()->text());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Edit2());
    QCOMPARE(form->Edit2()->selectedText(), QStringLiteral("Pelvo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Button1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Edit1());
    QCOMPARE(form->Edit1()->selectedText(), QStringLiteral("660.625").replace(u'.', separator()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form->Button1());
}

void TForm1Test::mouseClickDoesNotSelectAll() {
    QTest::mouseClick(form->Edit2(), Qt::LeftButton, {}, QPoint(5, form->Edit2()->height() / 2));
    QCOMPARE(QApplication::focusWidget(), form->Edit2());
    QCOMPARE(form->Edit2()->selectedText(), QString());
}

void TForm1Test::activationSelectsAll() {
    QTest::mouseClick(form->Edit2(), Qt::LeftButton, {}, QPoint(5, form->Edit2()->height() / 2));
    QCOMPARE(form->Edit2()->selectedText(), QString());

    QVERIFY(leaveAndReturn(form.get()));
    QTRY_COMPARE(form->Edit2()->selectedText(), QStringLiteral("Pelvo"));
}

void TForm1Test::contextMenuKeepsTheSelection() {
    platform::Edit* edit = form->Edit2();
    const QPoint inEdit(5, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, inEdit);
    edit->setSelection(1, 2);  // "el" of "Pelvo"
    QCOMPARE(edit->selectedText(), QStringLiteral("el"));

    // A right click through the window, as the platform delivers it, opens
    // the edit's own menu; Escape closes it and the focus comes back.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, edit->mapTo(form.get(), inEdit));
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), QStringLiteral("el"));
}

void TForm1Test::enterAndSpacePressOnlyTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TForm1Test::enterAndSpacePressOnlyTheFocusedButton() {
    QFETCH(int, key);
    QVERIFY(!form->Button1()->isDefault());
    QSignalSpy clicks(form->Button1(), &QPushButton::clicked);
    for (QWidget* edit :
         {static_cast<QWidget*>(form->Edit1()), static_cast<QWidget*>(form->Edit2())}) {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key(key));
    }
    QCOMPARE(clicks.count(), 0);
    form->Button1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Button1(), Qt::Key(key));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(form->Edit2()->text(), QStringLiteral("Rusna"));
}

void TForm1Test::scrollBarsBelowControlsExtent() {
    auto* area = form->findChild<QScrollArea*>("ClientArea");
    QVERIFY(area);
    const QSize extent = area->widget()->minimumSize();
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());

    form->resize(extent.width() - 20, extent.height() + 20);
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    form->resize(extent.width() + 40, extent.height() - 20);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    form->resize(extent + QSize(60, 60));
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible() &&
                !area->verticalScrollBar()->isVisible());
}

void TForm1Test::labelsAreSizedToTheirCaptions_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::newRow("name_label") << "Label2"
                                << "Name:";
    QTest::newRow("pay_label") << "Label1"
                               << "Gehalt:";
}

void TForm1Test::labelsAreSizedToTheirCaptions() {
    QFETCH(QString, label);
    QFETCH(QString, caption);
    auto* widget = form->findChild<QLabel*>(label);
    QVERIFY(widget);
    QCOMPARE(widget->text(), caption);
    QCOMPARE(widget->size(), widget->sizeHint());
}

void TForm1Test::frameAndFont() {
    // The outer frame, once the window is framed (as a window manager's move
    // does it), is where the form description puts it.
    QMoveEvent framed(form->pos(), form->pos());
    QApplication::sendEvent(form.get(), &framed);
    QTRY_COMPARE(form->frameGeometry(), QRect(200, 99, 367, 173));
    QCOMPARE(form->Edit1()->maxLength(), std::numeric_limits<int>::max());
    QCOMPARE(form->Edit2()->maxLength(), std::numeric_limits<int>::max());
    // At 96 dpi the form's font, in whatever family, has the design's text
    // height, and the controls keep the design's bounds.
    QCOMPARE(platform::textHeight(form->font()), platform::kDesignTextHeight);
    QCOMPARE(form->Edit1()->geometry(), QRect(80, 56, 241, 24));
    QCOMPARE(form->Edit2()->geometry(), QRect(80, 16, 241, 24));
    QCOMPARE(form->Button1()->geometry(), QRect(144, 96, 121, 33));
}

// All five controls draw in the form's font, also where the platform theme
// gives labels, buttons and fields fonts of their own (as qt6ct does, once
// the event loop runs: after the window is made).
void TForm1Test::everyControlIsInTheFormsFont_data() {
    QTest::addColumn<bool>("classFonts");
    QTest::newRow("application_font_only") << false;
    QTest::newRow("class_fonts_of_a_theme") << true;
}

void TForm1Test::everyControlIsInTheFormsFont() {
    QFETCH(bool, classFonts);
    const QFont application = QApplication::font();
    const QList<const char*> classes{"QLabel", "QPushButton", "QLineEdit"};
    QFont theme(QStringLiteral("DejaVu Serif"));
    theme.setPixelSize(16);
    theme.setBold(true);
    TForm1 themed;
    if (classFonts) {
        for (const char* name : classes) QApplication::setFont(theme, name);
    }
    themed.show();
    QVERIFY(QTest::qWaitForWindowActive(&themed));
    const QList<QWidget*> controls{themed.Label1(), themed.Label2(), themed.Edit1(), themed.Edit2(),
                                   themed.Button1()};
    QList<QFont> fonts;
    for (QWidget* control : controls) fonts.push_back(control->font());
    if (classFonts) {
        for (const char* name : classes) QApplication::setFont(application, name);
    }
    for (const QFont& font : fonts) QCOMPARE(font, themed.font());
}

// The window's own colour, the button face behind the controls, follows the
// application's palette when the desktop's colours change while it is open;
// the controls take the new palette as well.
void TForm1Test::faceFollowsTheApplicationPalette_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("dark") << platform::darkPalette();
    QTest::newRow("high_contrast") << platform::highContrastPalette();
    QTest::newRow("inverse_high_contrast") << platform::highContrastInversePalette();
    // A button face unlike the window's, as a desktop's palette may have.
    QPalette twoTone = platform::darkPalette();
    twoTone.setColor(QPalette::Button, QColor(0x50, 0x20, 0x20));
    QTest::newRow("button_face_not_the_window") << twoTone;
}

void TForm1Test::faceFollowsTheApplicationPalette() {
    QFETCH(QPalette, palette);
    for (const QPalette& p : {palette, startPalette}) {  // there and back
        QApplication::setPalette(p);
        const QColor face = p.color(QPalette::Button);
        QTRY_COMPARE(form->palette().color(QPalette::Window), face);
        for (QWidget* control :
             {static_cast<QWidget*>(form->Label1()), static_cast<QWidget*>(form->Edit1()),
              static_cast<QWidget*>(form->Button1())}) {
            QCOMPARE(control->palette().color(QPalette::Window), face);
            QCOMPARE(control->palette().color(QPalette::WindowText), p.color(QPalette::WindowText));
        }
        QCOMPARE(form->Edit1()->palette().color(QPalette::Base), p.color(QPalette::Base));
    }
}

// A control that gets the focus where the window is too small for the
// controls comes into view, when the focus arrives without a key (as the
// window's activation gives it at start): shown whole, or its top-left part
// where it is larger than the view.
void TForm1Test::focusedControlComesIntoView_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("fromTheEnd");  // scrolled to the far end before, else to the start
    QTest::newRow("pay_field") << "Edit1" << true;
    QTest::newRow("name_field") << "Edit2" << true;
    QTest::newRow("button") << "Button1" << false;
}

void TForm1Test::focusedControlComesIntoView() {
    QFETCH(QString, control);
    QFETCH(bool, fromTheEnd);
    auto* area = form->findChild<QScrollArea*>("ClientArea");
    auto* focused = form->findChild<QWidget*>(control);
    QVERIFY(area && focused);
    QMoveEvent framed(form->pos(), form->pos());  // fitted to its frame first, then shrunk
    QApplication::sendEvent(form.get(), &framed);
    QTRY_COMPARE(form->frameGeometry(), QRect(200, 99, 367, 173));
    form->resize(120, 60);
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible() && area->verticalScrollBar()->isVisible());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    focused->setFocus(Qt::OtherFocusReason);  // the window's focus once it is active again
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        bar->setValue(fromTheEnd ? bar->maximum() : bar->minimum());
    const QRect bounds(focused->pos(), focused->size());
    const QSize view = area->viewport()->size();
    const auto shown = [&] {
        return QRect(
                   QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()),
                   view)
            .intersected(bounds);
    };
    QVERIFY2(shown() != bounds, "the control is in view before it gets the focus");

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(shown(), bounds.intersected(QRect(bounds.topLeft(), view)));
}

// Also where no window manager takes the key (closekey.h has the keys).
void TForm1Test::altF4Closes() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!form->isVisible());
}

void TForm1Test::minimisedLabelIsTheTitle() {
    QCOMPARE(form->windowIconText(), platform::applicationTitle());
}

QTEST_MAIN(TForm1Test)
#include "U_io_test.moc"
