// The window's accessible objects in screen pixels, on Qt's offscreen
// platform with a scale factor of 1.5 (QT_SCALE_FACTOR, set by ctest), as
// under 144 dpi. The same widgets in a window that is not given to
// installWindowAccessibility keep Qt's interfaces: what both say is
// compared, all but the positions.
#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "platform/qt/accessible/accessiblefactory.h"
#include "platform/qt/accessible/screenaccessible.h"
#include "platform/qt/base/screenpixels.h"
#include "platform/qt/widgets/edit.h"

namespace {

// A window like the program's: a scroll area with a client that holds a
// label, its buddy field and a button.
struct Form {
    explicit Form(bool programWindow, QSize client = QSize(300, 120)) {
        if (programWindow) platform::installWindowAccessibility(&window);
        window.setGeometry(201, 112, 365, 157);
        window.setWindowTitle(QStringLiteral("Veltrano"));
        area = new QScrollArea(&window);
        area->setGeometry(window.rect());
        area->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget;
        inner->setMinimumSize(client);
        area->setWidget(inner);
        area->setWidgetResizable(true);
        label = new QLabel(QStringLiteral("&Name:"), inner);
        label->setGeometry(8, 15, 43, 16);
        field = new platform::Edit(QStringLiteral("Pelvo"), inner);
        field->setGeometry(75, 15, 226, 23);
        label->setBuddy(field);
        button = new QPushButton(QStringLiteral("Löschen"), inner);
        button->setGeometry(135, 90, 113, 31);
        window.show();
    }

    QWidget window;
    QScrollArea* area;
    QLabel* label;
    platform::Edit* field;
    QPushButton* button;
};

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface) qFatal("no accessible interface for a %s", object->metaObject()->className());
    return iface;
}

// Compares the object's place with the widget's, in screen pixels; a failure
// names the widget's class. Goes on with the next widget either way.
void comparePlace(QWidget* w, const QRect& expected, const char* file, int line) {
    QTest::qCompare(accessible(w)->rect(), expected, w->metaObject()->className(), "expected", file,
                    line);
}

// Everything a screen reader reads from the object and those below it, in
// child order; no positions.
std::string reading(QAccessibleInterface* iface, int depth = 0) {
    std::string out(2 * depth, ' ');
    out += std::to_string(iface->role()) + " '" + iface->text(QAccessible::Name).toStdString() +
           "' '" + iface->text(QAccessible::Description).toStdString() + "' '" +
           iface->text(QAccessible::Accelerator).toStdString() + "' '" +
           iface->text(QAccessible::Value).toStdString() + "' '" +
           iface->text(QAccessible::Help).toStdString() + "' states ";
    const QAccessible::State state = iface->state();
    quint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(state));
    std::memcpy(&bits, &state, sizeof(bits));
    for (int bit = 0; bit < 64; ++bit)
        if (bits >> bit & 1) out += std::to_string(bit) + ",";
    for (const auto& [other, relation] : iface->relations())
        out += " rel " + std::to_string(relation) + "->" +
               other->text(QAccessible::Name).toStdString();
    if (QAccessibleActionInterface* actions = iface->actionInterface())
        for (const QString& name : actions->actionNames())
            out += " action " + name.toStdString() + "[" +
                   actions->keyBindingsForAction(name).join(QLatin1Char('|')).toStdString() + "]";
    if (QAccessibleValueInterface* value = iface->valueInterface())
        out += " value " + value->currentValue().toString().toStdString() + " in " +
               value->minimumValue().toString().toStdString() + ".." +
               value->maximumValue().toString().toStdString() + " by " +
               value->minimumStepSize().toString().toStdString();
    if (QAccessibleImageInterface* image = iface->imageInterface())
        out += " image '" + image->imageDescription().toStdString() + "'";
    out += "\n";
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        QTest::qCompare(iface->indexOfChild(child), i, "indexOfChild(child(i))", "i", __FILE__,
                        __LINE__);
        out += reading(child, depth + 1);
    }
    return out;
}

// The deepest object at the pixel, as the AT-SPI bridge looks for it.
QAccessibleInterface* deepestAt(QAccessibleInterface* iface, QPoint pixel) {
    while (QAccessibleInterface* child = iface->childAt(pixel.x(), pixel.y())) iface = child;
    return iface;
}

// The program's error box (a plain QMessageBox: its icon, text, button row
// and button) likewise. A subclass keeps Qt's interfaces.
class ToolkitBox : public QMessageBox {
    Q_OBJECT
  public:
    using QMessageBox::QMessageBox;
};

}  // namespace

class ScreenAccessibleTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        const QWidget probe;
        QVERIFY2(qFuzzyCompare(probe.devicePixelRatioF(), 1.5), "QT_SCALE_FACTOR=1.5 expected");
    }

    // The program's form and Qt's, made for each case.
    void init() {
        ours = std::make_unique<Form>(true);
        toolkits = std::make_unique<Form>(false);
    }
    void cleanup() {
        ours.reset();
        toolkits.reset();
    }

    void readsAsTheToolkitsInterfacesRead() {
        QCOMPARE(accessible(&ours->window)->role(), QAccessible::Window);
        QCOMPARE(accessible(&toolkits->window)->role(), QAccessible::Client);
        // The window's role is the one difference.
        const std::string window = std::to_string(QAccessible::Window);
        const std::string client = std::to_string(QAccessible::Client);
        std::string expected = reading(accessible(&toolkits->window));
        expected.replace(0, client.size(), window);
        QCOMPARE(reading(accessible(&ours->window)), expected);
    }

    void scrollBarsJoinTheAreasChildrenAsTheToolkitsDo() {
        Form small(true, QSize(600, 400));
        Form toolkitSmall(false, QSize(600, 400));
        QCOMPARE(accessible(small.area)->childCount(), 3);  // viewport and both scroll bars
        QCOMPARE(reading(accessible(small.area)), reading(accessible(toolkitSmall.area)));
    }

    void everyObjectIsPlacedInScreenPixels() {
        QWidget* client = ours->area->widget();
        for (QWidget* w : {&ours->window, static_cast<QWidget*>(ours->area), ours->area->viewport(),
                           client, static_cast<QWidget*>(ours->label),
                           static_cast<QWidget*>(ours->field), static_cast<QWidget*>(ours->button)})
            comparePlace(w, platform::screenRect(w, w->rect()), __FILE__, __LINE__);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(accessible(&ours->window)->rect(), QRect(302, 168, 548, 236));
        QCOMPARE(accessible(ours->field)->rect(), QRect(415, 191, 339, 34));
        // Another window's label stays in device-independent pixels.
        QCOMPARE(accessible(toolkits->label)->rect(),
                 QRect(toolkits->label->mapToGlobal(QPoint(0, 0)), toolkits->label->size()));
    }

    void theObjectAtAControlsPixelsIsThatControl_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("label") << "label";
        QTest::newRow("field") << "field";
        QTest::newRow("button") << "button";
    }
    void theObjectAtAControlsPixelsIsThatControl() {
        QFETCH(QString, control);
        QWidget* w = control == "label"   ? static_cast<QWidget*>(ours->label)
                     : control == "field" ? static_cast<QWidget*>(ours->field)
                                          : static_cast<QWidget*>(ours->button);
        QAccessibleInterface* window = accessible(&ours->window);
        const QRect box = accessible(w)->rect();
        QCOMPARE(deepestAt(window, box.topLeft())->object(), w);
        QCOMPARE(deepestAt(window, box.center())->object(), w);
        QCOMPARE(deepestAt(window, box.bottomRight())->object(), w);
        QVERIFY(deepestAt(window, box.bottomRight() + QPoint(1, 1))->object() != w);
    }

    void aHiddenControlIsNowhere() {
        QAccessibleInterface* window = accessible(&ours->window);
        ours->button->hide();
        const QRect shown = platform::screenRect(ours->button, ours->button->rect());
        QCOMPARE(deepestAt(window, shown.center())->object(), ours->area->widget());
        QCOMPARE(accessible(ours->button)->rect(), QRect());  // nowhere, not where it was
        QCOMPARE(window->childAt(0, 0), nullptr);             // beside the window
        QCOMPARE(window->childAt(INT_MIN, INT_MIN), nullptr);
        QCOMPARE(window->childAt(INT_MAX, INT_MAX), nullptr);
    }

    // The scroll bars and their containers are in screen pixels too, and read
    // as Qt's interfaces read them; setting a bar's value scrolls,
    // held within the bar's range.
    void scrollBarsAreInScreenPixels() {
        Form small(true, QSize(600, 400));
        Form toolkitSmall(false, QSize(600, 400));
        small.area->verticalScrollBar()->setValue(30);
        toolkitSmall.area->verticalScrollBar()->setValue(30);
        QCOMPARE(reading(accessible(small.area)), reading(accessible(toolkitSmall.area)));
        for (QScrollBar* bar :
             {small.area->horizontalScrollBar(), small.area->verticalScrollBar()}) {
            for (QWidget* w : {static_cast<QWidget*>(bar), bar->parentWidget()}) {
                comparePlace(w, platform::screenRect(w, w->rect()), __FILE__, __LINE__);
                QVERIFY2(accessible(w)->rect() != QRect(w->mapToGlobal(QPoint(0, 0)), w->size()),
                         w->metaObject()->className());
            }
        }
        if (QTest::currentTestFailed()) return;
        QAccessibleValueInterface* value =
            accessible(small.area->verticalScrollBar())->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue(), QVariant(30));
        value->setCurrentValue(INT_MAX);
        QCOMPARE(small.area->verticalScrollBar()->value(),
                 small.area->verticalScrollBar()->maximum());
    }

    void theErrorBoxIsInScreenPixels() {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Veltrano"),
                        QStringLiteral("Gleitkommaüberlauf."), QMessageBox::Ok);
        ToolkitBox toolkitBox(QMessageBox::Critical, QStringLiteral("Veltrano"),
                              QStringLiteral("Gleitkommaüberlauf."), QMessageBox::Ok);
        box.show();
        toolkitBox.show();
        QCOMPARE(accessible(&box)->role(), QAccessible::AlertMessage);
        QCOMPARE(reading(accessible(&box)), reading(accessible(&toolkitBox)));
        QList<QWidget*> widgets{&box};
        for (QWidget* w : box.findChildren<QWidget*>())
            if (w->isVisible()) widgets.append(w);
        QVERIFY(widgets.size() >= 5);  // box, icon, text, button row, button
        for (QWidget* w : widgets)
            comparePlace(w, platform::screenRect(w, w->rect()), __FILE__, __LINE__);
        if (QTest::currentTestFailed()) return;
        auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        QVERIFY(icon);
        QAccessibleImageInterface* image = accessible(icon)->imageInterface();
        QVERIFY(image);
        QCOMPARE(QRect(image->imagePosition(), image->imageSize()),
                 platform::screenRect(
                     icon, QRect(QPoint(0, 0), icon->pixmap().deviceIndependentSize().toSize())));
    }

  private:
    std::unique_ptr<Form> ours;
    std::unique_ptr<Form> toolkits;
};

QTEST_MAIN(ScreenAccessibleTest)
#include "screenaccessible_test.moc"
