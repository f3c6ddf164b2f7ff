// The event relay's state for one field, on a plain line edit that keeps a
// RelayedField and calls it where the program's edit field does: what a
// reader is told of the field after each step, on the offscreen platform with
// Qt Test's accessibility recorder behind the relay.
#include <QtTest/qtestaccessible.h>
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <memory>

#include "platform/qt/accessible/accessibleevents.h"

using platform::RelayedField;

namespace {

// A window with the field "78" and a second field to take the focus away.
struct Fixture {
    QWidget window;
    QLineEdit* field = new QLineEdit(QStringLiteral("78"));
    QLineEdit* other = new QLineEdit;
    RelayedField relayed{field};

    Fixture() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        QObject::connect(field, &QLineEdit::textChanged,
                         [this](const QString& text) { relayed.textChanged(text); });
        window.show();
        window.activateWindow();
    }
    // The focus comes from the keyboard (Qt selects the whole text) and the
    // field holds its events as it arrives, as the program's field does.
    void tabIn() {
        relayed.holdUntilFocusTold();
        field->setFocus(Qt::TabFocusReason);
    }
    void undo() {
        const RelayedField::HeldSelection held(relayed);
        field->undo();
    }
    void redo() {
        const RelayedField::HeldSelection held(relayed);
        field->redo();
    }
    void type(const QString& text) { QTest::keyClicks(field, text); }
};

using Steps = std::function<void(Fixture&)>;

void setReaderListening(bool listening) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(listening);
}

void forgetEvents() {
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

// The events told of the object, one line each: "focus", "caret 3",
// "selection 0 2", "inserted 2 \"9\"", "removed 2 \"9\"", "updated 0 \"78\"
// \"1553\"" (a text event's caret after it).
QStringList toldOf(const QObject* object) {
    QStringList told;
    for (QAccessibleEvent* e : QTestAccessibility::events()) {
        if (e->object() != object) continue;
        const auto caret = [&] {
            return QStringLiteral(" caret %1")
                .arg(static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition());
        };
        switch (e->type()) {
            case QAccessible::Focus: told << QStringLiteral("focus"); break;
            case QAccessible::TextCaretMoved: told << caret().mid(1); break;
            case QAccessible::TextSelectionChanged: {
                auto* s = static_cast<QAccessibleTextSelectionEvent*>(e);
                told << QStringLiteral("selection %1 %2")
                            .arg(s->selectionStart())
                            .arg(s->selectionEnd());
                break;
            }
            case QAccessible::TextInserted: {
                auto* i = static_cast<QAccessibleTextInsertEvent*>(e);
                told << QStringLiteral("inserted %1 \"%2\"")
                                .arg(i->changePosition())
                                .arg(i->textInserted()) +
                            caret();
                break;
            }
            case QAccessible::TextRemoved: {
                auto* r = static_cast<QAccessibleTextRemoveEvent*>(e);
                told << QStringLiteral("removed %1 \"%2\"")
                                .arg(r->changePosition())
                                .arg(r->textRemoved()) +
                            caret();
                break;
            }
            case QAccessible::TextUpdated: {
                auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
                told << QStringLiteral("updated %1 \"%2\" \"%3\"")
                                .arg(u->changePosition())
                                .arg(u->textRemoved(), u->textInserted()) +
                            caret();
                break;
            }
            default: break;
        }
    }
    return told;
}

}  // namespace

Q_DECLARE_METATYPE(Steps)

class AccessibleEventsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Before the first field: the relay sits in front of the recorder as
        // it sits in front of the bridge.
        QTestAccessibility::initialize();
        setReaderListening(true);
    }
    void cleanup() {
        setReaderListening(true);
        forgetEvents();
    }

    // Each row: the steps before the events are recorded (the field has the
    // focus, from the mouse: the caret at the end, nothing selected), the
    // steps recorded, and what the field tells in them.
    void told_data() {
        QTest::addColumn<Steps>("before");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("told");
        const Steps nothing = [](Fixture&) {};
        const Steps typeNine = [](Fixture& f) { f.type(QStringLiteral("9")); };
        const Steps setText = [](Fixture& f) { f.field->setText(QStringLiteral("1553")); };

        // Told by Qt before its signal: nothing more at the signal.
        QTest::newRow("typing_told_by_qt")
            << nothing << typeNine << QStringList{"inserted 2 \"9\" caret 3", "caret 3"};
        QTest::newRow("backspace_told_by_qt")
            << nothing << Steps([](Fixture& f) { QTest::keyClick(f.field, Qt::Key_Backspace); })
            << QStringList{"removed 1 \"8\" caret 1", "caret 1"};
        // Told by Qt after its signal, once; and its telling counts for that
        // change alone: the typing after it is told once too.
        QTest::newRow("set_text_told_once")
            << nothing << setText << QStringList{"caret 4", "updated 0 \"78\" \"1553\" caret 4"};
        QTest::newRow("typing_after_a_set_text")
            << setText << typeNine << QStringList{"inserted 4 \"9\" caret 5", "caret 5"};
        // A text set while no reader listens is told to none: nothing is
        // left awaited for the typing that a reader hears later.
        QTest::newRow("typing_after_a_text_set_unheard") << Steps([](Fixture& f) {
            setReaderListening(false);
            f.field->setText(QStringLiteral("1553"));
            setReaderListening(true);
        }) << typeNine << QStringList{"inserted 4 \"9\" caret 5", "caret 5"};
        // Untold by Qt: told at the signal as what they change, before the
        // selection and caret they leave.
        QTest::newRow("undo_told_as_the_text_it_takes_away")
            << typeNine << Steps([](Fixture& f) { f.undo(); })
            << QStringList{"removed 2 \"9\" caret 2", "selection -1 -1", "caret 2"};
        QTest::newRow("redo_told_as_the_text_it_brings_back") << Steps([](Fixture& f) {
            f.type(QStringLiteral("9"));
            f.field->undo();
        }) << Steps([](Fixture& f) {
            f.redo();
        }) << QStringList{"inserted 2 \"9\" caret 3", "selection -1 -1", "caret 3"};
        QTest::newRow("undo_of_typing_over_a_selection") << Steps([](Fixture& f) {
            f.field->selectAll();
            f.type(QStringLiteral("5"));
        }) << Steps([](Fixture& f) { f.undo(); }) << QStringList{"updated 0 \"5\" \"78\" caret 2"};
        // The selection Qt makes as the focus arrives is told after the
        // focus, once.
        QTest::newRow("held_selection_released_on_focus")
            << Steps([](Fixture& f) { f.other->setFocus(); })
            << Steps([](Fixture& f) { f.tabIn(); })
            << QStringList{"focus", "selection 0 2", "caret 2"};
        // The field the focus leaves says nothing, nor anything done to it
        // while it is without the focus but its text.
        QTest::newRow("nothing_after_the_focus_left")
            << Steps([](Fixture& f) { f.field->selectAll(); }) << Steps([](Fixture& f) {
                   f.other->setFocus(Qt::TabFocusReason);
                   f.field->setSelection(0, 1);
                   f.field->setCursorPosition(1);
               })
            << QStringList{};
    }
    void told() {
        QFETCH(Steps, before);
        QFETCH(Steps, steps);
        QFETCH(QStringList, told);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.field->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), f.field);
        before(f);
        QCoreApplication::processEvents();
        forgetEvents();

        steps(f);
        QCoreApplication::processEvents();  // a hold's end when no focus event comes
        QCOMPARE(toldOf(f.field), told);
    }

    // A hold as the focus arrives that no focus event ends (the focus set
    // while the window is inactive, or a field made to take it by other
    // means) ends when control returns to the event loop: its events told
    // then, as the field is.
    void holdWithoutAFocusEventEnds() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.field->setFocus(Qt::MouseFocusReason);
        forgetEvents();
        f.relayed.holdUntilFocusTold();
        f.field->selectAll();
        QCOMPARE(toldOf(f.field), QStringList{});
        QCoreApplication::processEvents();
        QCOMPARE(toldOf(f.field), (QStringList{"selection 0 2", "caret 2"}));
    }
};

QTEST_MAIN(AccessibleEventsTest)
#include "accessibleevents_test.moc"
