// The window's accessible objects in screen pixels, on Qt's offscreen
// platform with a scale factor of 1.5 (VELTRANO_TEST_SCALE_FACTOR in
// qt_gtest_main.cpp), as under 144 dpi. The same widgets in a window that is not
// given to installWindowAccessibility keep the toolkit's interfaces: what
// both say is compared, all but the positions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <climits>
#include <cstring>
#include <string>

#include "platform/qt/accessiblefactory.h"
#include "platform/qt/edit.h"
#include "platform/qt/screenaccessible.h"
#include "platform/qt/screenpixels.h"
#include "support/qt_printers.h"

namespace {

// A window like the program's: a scroll area with a client that holds a
// label, its buddy field and a button.
struct Form {
    // Builds the same widgets with or without the program's accessibility, so a test can compare
    // the two. The client size decides about scroll bars: 300 x 120 fits into the window of 365 x
    // 157, while 600 x 400 exceeds it both ways and brings in both bars.
    explicit Form(bool programWindow, QSize client = QSize(300, 120)) {
        // Qt caches the interface an object gets at its first query, so this comes before anything
        // can ask for one.
        if (programWindow) platform::installWindowAccessibility(&window);
        // Odd numbers on purpose of the scale: times 1.5 they give halves, so rounding shows in
        // the expected pixels.
        window.setGeometry(201, 112, 365, 157);
        window.setWindowTitle(QStringLiteral("Veltrano"));
        area = new QScrollArea(&window);
        area->setGeometry(window.rect());
        area->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget;
        inner->setMinimumSize(client);
        area->setWidget(inner);
        // The client grows to fill the viewport but never shrinks below its minimum size.
        area->setWidgetResizable(true);
        label = new QLabel(QStringLiteral("&Name:"), inner);
        label->setGeometry(8, 15, 43, 16);
        field = new platform::Edit(QStringLiteral("Pelvo"), inner);
        field->setGeometry(75, 15, 226, 23);
        // Gives label and field a relation, which reading() then includes in the comparison.
        label->setBuddy(field);
        button = new QPushButton(QStringLiteral("Löschen"), inner);
        button->setGeometry(135, 90, 113, 31);
        window.show();
    }

    // Owns the widgets below, which are its children or further down; the pointers are valid as
    // long as the Form is.
    QWidget window;
    QScrollArea* area;
    QLabel* label;
    platform::Edit* field;
    QPushButton* button;
};

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    // Not FAIL, which returns without a value and so can't be used here. The null pointer is still
    // returned after the failure is recorded.
    if (!iface) ADD_FAILURE() << "no accessible interface";
    return iface;
}

// Everything a screen reader reads from the object and those below it, in
// child order; no positions.
std::string reading(QAccessibleInterface* iface, int depth = 0) {
    std::string out(2 * depth, ' ');
    // The role comes first and, at depth 0, without indentation. The test that swaps the window's
    // role relies on this.
    out += std::to_string(iface->role()) + " '" + iface->text(QAccessible::Name).toStdString() +
           "' '" + iface->text(QAccessible::Description).toStdString() + "' '" +
           iface->text(QAccessible::Accelerator).toStdString() + "' '" +
           iface->text(QAccessible::Value).toStdString() + "' '" +
           iface->text(QAccessible::Help).toStdString() + "' states ";
    const QAccessible::State state = iface->state();
    quint64 bits = 0;
    // The state is a struct of bit fields, so it is copied into an integer to list the bits that
    // are set. If its size ever differs from 64 bits, this stops the build instead of comparing
    // part of it.
    static_assert(sizeof(bits) == sizeof(state));
    std::memcpy(&bits, &state, sizeof(bits));
    for (int bit = 0; bit < 64; ++bit)
        if (bits >> bit & 1) out += std::to_string(bit) + ",";
    for (const auto& [other, relation] : iface->relations())
        out += " rel " + std::to_string(relation) + "->" +
               other->text(QAccessible::Name).toStdString();
    // The action, value and image interfaces are optional: an object without one returns null and
    // adds nothing to the text, so a missing interface shows as a difference.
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
        // child() and indexOfChild() must be inverses, or a client walking up and down the tree
        // would lose its place.
        EXPECT_EQ(iface->indexOfChild(child), i);
        out += reading(child, depth + 1);
    }
    return out;
}

// The deepest object at the pixel, as the AT-SPI bridge looks for it.
QAccessibleInterface* deepestAt(QAccessibleInterface* iface, QPoint pixel) {
    while (QAccessibleInterface* child = iface->childAt(pixel.x(), pixel.y())) iface = child;
    // If no child lies at the pixel, this is the object the search started from, not null.
    return iface;
}

class ScreenAccessible : public ::testing::Test {
  protected:
    // Every pixel value below assumes this factor. A failed ASSERT here keeps the test body from
    // running, so a wrong setup gives one clear message.
    void SetUp() override {
        ASSERT_DOUBLE_EQ(ours.window.devicePixelRatioF(), 1.5) << "a scale factor of 1.5 expected";
    }

    // Both forms are built anew for each test, so hiding a button or scrolling doesn't carry over.
    Form ours{true};
    Form toolkits{false};
};

TEST_F(ScreenAccessible, ReadsAsTheToolkitsInterfacesRead) {
    EXPECT_EQ(accessible(&ours.window)->role(), QAccessible::Window);
    EXPECT_EQ(accessible(&toolkits.window)->role(), QAccessible::Client);
    // The window's role is the one difference.
    const std::string window = std::to_string(QAccessible::Window);
    const std::string client = std::to_string(QAccessible::Client);
    std::string expected = reading(accessible(&toolkits.window));
    // Replaces only the role number at the start of the root's line; the rest, children included,
    // must match as it is.
    expected.replace(0, client.size(), window);
    EXPECT_EQ(reading(accessible(&ours.window)), expected);
}

TEST_F(ScreenAccessible, ScrollBarsJoinTheAreasChildrenAsTheToolkitsDo) {
    Form small(true, QSize(600, 400));
    Form toolkitSmall(false, QSize(600, 400));
    // Each bar counts through the container widget it sits in.
    EXPECT_EQ(accessible(small.area)->childCount(), 3);  // viewport and both scroll bars
    EXPECT_EQ(reading(accessible(small.area)), reading(accessible(toolkitSmall.area)));
}

TEST_F(ScreenAccessible, EveryObjectIsPlacedInScreenPixels) {
    QWidget* client = ours.area->widget();
    for (QWidget* w : {&ours.window, static_cast<QWidget*>(ours.area), ours.area->viewport(),
                       client, static_cast<QWidget*>(ours.label), static_cast<QWidget*>(ours.field),
                       static_cast<QWidget*>(ours.button)}) {
        SCOPED_TRACE(w->metaObject()->className());
        // w->rect() is in the widget's own coordinates; screenRect turns it into screen pixels, so
        // the check is the same at each depth of nesting.
        EXPECT_EQ(accessible(w)->rect(), platform::screenRect(w, w->rect()));
    }
    // 201 * 1.5 is 301.5 -> 302, and the width 365 gives 547.5 -> 548.
    EXPECT_EQ(accessible(&ours.window)->rect(), QRect(302, 168, 548, 236));
    // Edges are rounded relative to the window and then added to its origin: left 75 -> 112.5 ->
    // 113, plus 302 is 415. Top 15 -> 22.5 -> 23 and bottom 38 -> 57 leave a height of 34, where
    // scaling 23 itself would give 34.5 -> 35.
    EXPECT_EQ(accessible(ours.field)->rect(), QRect(415, 191, 339, 34));
    // Another window's label stays in device-independent pixels.
    EXPECT_EQ(accessible(toolkits.label)->rect(),
              QRect(toolkits.label->mapToGlobal(QPoint(0, 0)), toolkits.label->size()));
}

TEST_F(ScreenAccessible, TheObjectAtAControlsPixelsIsThatControl) {
    QAccessibleInterface* window = accessible(&ours.window);
    for (QWidget* w : {static_cast<QWidget*>(ours.label), static_cast<QWidget*>(ours.field),
                       static_cast<QWidget*>(ours.button)}) {
        SCOPED_TRACE(w->metaObject()->className());
        const QRect box = accessible(w)->rect();
        // QRect's bottomRight is the last pixel inside, so these points test both ends of the box
        // inclusively. One pixel further on must already belong to something else.
        for (QPoint p : {box.topLeft(), box.center(), box.bottomRight()})
            EXPECT_EQ(deepestAt(window, p)->object(), w);
        EXPECT_NE(deepestAt(window, box.bottomRight() + QPoint(1, 1))->object(), w);
    }
    ours.button->hide();
    // Computed from the widget's geometry, because the accessible rectangle is empty once the
    // button is hidden. The pixel it used to cover now has to find the client beneath.
    const QRect shown = platform::screenRect(ours.button, ours.button->rect());
    EXPECT_EQ(deepestAt(window, shown.center())->object(), ours.area->widget());
    EXPECT_EQ(accessible(ours.button)->rect(), QRect()) << "hidden: nowhere, not where it was";
    EXPECT_EQ(window->childAt(0, 0), nullptr);  // beside the window
    // Extreme coordinates must count as outside; arithmetic that wrapped around on them could land
    // inside the window.
    EXPECT_EQ(window->childAt(INT_MIN, INT_MIN), nullptr);
    EXPECT_EQ(window->childAt(INT_MAX, INT_MAX), nullptr);
}

// The scroll bars and their containers are in screen pixels too, and read as
// the toolkit's interfaces read them; setting a bar's value scrolls, held
// within the bar's range.
TEST_F(ScreenAccessible, ScrollBarsAreInScreenPixels) {
    Form small(true, QSize(600, 400));
    Form toolkitSmall(false, QSize(600, 400));
    // Both bars get the same value because reading() includes it.
    small.area->verticalScrollBar()->setValue(30);
    toolkitSmall.area->verticalScrollBar()->setValue(30);
    EXPECT_EQ(reading(accessible(small.area)), reading(accessible(toolkitSmall.area)));
    for (QScrollBar* bar : {small.area->horizontalScrollBar(), small.area->verticalScrollBar()}) {
        // The bar's parent is the container the scroll area puts around it, an accessible object
        // of its own.
        for (QWidget* w : {static_cast<QWidget*>(bar), bar->parentWidget()}) {
            SCOPED_TRACE(w->metaObject()->className());
            EXPECT_EQ(accessible(w)->rect(), platform::screenRect(w, w->rect()));
            // Makes sure that the two results above don't agree merely because neither was scaled.
            EXPECT_NE(accessible(w)->rect(), QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        }
    }
    QAccessibleValueInterface* value =
        accessible(small.area->verticalScrollBar())->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue(), QVariant(30));
    // Far beyond the range, so the value must stop at the maximum.
    value->setCurrentValue(INT_MAX);
    EXPECT_EQ(small.area->verticalScrollBar()->value(), small.area->verticalScrollBar()->maximum());
}

// The program's error box (a plain QMessageBox: its icon, text, button row
// and button) likewise. A subclass keeps the toolkit's interfaces.
class ToolkitBox : public QMessageBox {
    Q_OBJECT
  public:
    using QMessageBox::QMessageBox;
};

TEST_F(ScreenAccessible, TheErrorBoxIsInScreenPixels) {
    // Both boxes have the same icon, title, text and button, so their readings can differ only
    // through the interfaces.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Veltrano"),
                    QStringLiteral("Gleitkommaüberlauf."), QMessageBox::Ok);
    ToolkitBox toolkitBox(QMessageBox::Critical, QStringLiteral("Veltrano"),
                          QStringLiteral("Gleitkommaüberlauf."), QMessageBox::Ok);
    box.show();
    toolkitBox.show();
    EXPECT_EQ(accessible(&box)->role(), QAccessible::AlertMessage);
    EXPECT_EQ(reading(accessible(&box)), reading(accessible(&toolkitBox)));
    QList<QWidget*> widgets{&box};
    // findChildren also returns hidden widgets, and those have no place on the screen to compare.
    for (QWidget* w : box.findChildren<QWidget*>())
        if (w->isVisible()) widgets.append(w);
    // Keeps the loop from passing on a box whose parts weren't found.
    ASSERT_GE(widgets.size(), 5);  // box, icon, text, button row, button
    for (QWidget* w : widgets) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(accessible(w)->rect(), platform::screenRect(w, w->rect()));
    }
    // The object name is the one Qt gives the icon's label inside a message box.
    auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    ASSERT_NE(icon, nullptr);
    QAccessibleImageInterface* image = accessible(icon)->imageInterface();
    ASSERT_NE(image, nullptr);
    // The image is expected at the label's top left corner. A pixmap's own size is in device
    // pixels, so it is first brought to device-independent units; otherwise screenRect would scale
    // it a second time.
    EXPECT_EQ(QRect(image->imagePosition(), image->imageSize()),
              platform::screenRect(
                  icon, QRect(QPoint(0, 0), icon->pixmap().deviceIndependentSize().toSize())));
}

}  // namespace

#include "screenaccessible_test.moc"
