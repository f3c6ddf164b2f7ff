// The main window as a screen reader sees it, through Qt's accessibility
// interfaces on the offscreen platform: what each control is called, what it
// is, what it says after each click, that its press action works, and the
// events a reader is told: the notice after a press, a field's focus before
// its selection, nothing as the focus leaves, undo and redo. The events are
// recorded by Qt Test's accessibility recorder, with the platform's
// accessibility switched on as a screen reader would. VELTRANO_TEST_SEPARATOR
// names the decimal separator that the locale gives.
#include <QtTest/qtestaccessible.h>
#include <QtTest>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

#include "U_io.h"
#include "platform/qt/widgets/edit.h"
#include "support/sample_states.h"
#include "support/separator_and_accessible.h"
#include "support/window_return.h"

namespace {

// Forgets the events recorded so far (the recorder's own clearEvents() keeps
// the copies it made).
void forgetEvents() {
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

// The events told of the object, by type, in order.
QList<QAccessible::Event> eventsOf(const QObject* object) {
    QList<QAccessible::Event> types;
    for (const QAccessibleEvent* e : QTestAccessibility::events())
        if (e->object() == object) types.push_back(e->type());
    return types;
}

// The whole text that the interface offers to be read out.
QString readOut(QAccessibleInterface* iface) {
    QAccessibleTextInterface* text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

QList<QObject*> related(QAccessibleInterface* iface, QAccessible::Relation relation) {
    QList<QObject*> objects;
    for (const auto& [other, rel] : iface->relations(relation)) objects.push_back(other->object());
    return objects;
}

// The notice a reader finds in the notification: the one text inside it, a
// label that labels nothing and is shown ("" before the first press).
QString noticeIn(QAccessibleInterface* notification) {
    if (notification->childCount() != 1)
        return QStringLiteral("<%1 children>").arg(notification->childCount());
    QAccessibleInterface* text = notification->child(0);
    if (text->role() != QAccessible::StaticText || !text->relations().isEmpty())
        return QStringLiteral("<not an unrelated label>");
    if (notification->state().invisible) return QString();
    return text->state().invisible ? QStringLiteral("<hidden>") : text->text(QAccessible::Name);
}

}  // namespace

// The window with the sample staff, made and shown for each test.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void labelsNameTheirFields();
    void fieldsReadOutEachState_data();
    void fieldsReadOutEachState();
    void pressActionShowsNextWorker();
    void pressAnnouncesTheShownWorker_data();
    void pressAnnouncesTheShownWorker();
    void aNoticeHoldsItsTextWhenItShows();
    void arrivalTellsFocusThenSelection_data();
    void arrivalTellsFocusThenSelection();
    void aTextSetAfterTypingIsToldOnce_data();
    void aTextSetAfterTypingIsToldOnce();
    void textChangesAreToldOnce_data();
    void textChangesAreToldOnce();
    void undoAndRedoTellWhatTheyChange_data();
    void undoAndRedoTellWhatTheyChange();
    void windowIsDescribedOnTheFirstVisit();
    void startShowsNothingThatVanishes();
    void aChangeAfterASetTextIsToldOnce_data();
    void aChangeAfterASetTextIsToldOnce();
    void eventPositionsCountCharacters_data();
    void eventPositionsCountCharacters();

  private:
    std::unique_ptr<TForm1> form;
};

void AccessibilityTest::initTestCase() {
    // Before the first field is made: the program's relay sits in front of
    // the recorder as it sits in front of the bridge.
    QTestAccessibility::initialize();
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
}

void AccessibilityTest::init() {
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void AccessibilityTest::cleanup() {
    form.reset();
    forgetEvents();
}

void AccessibilityTest::controls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("window")
        << "Form1" << int(QAccessible::Window) << "Veltrano"
        << "Zeigt die Belegschaft, einen Mitarbeiter nach dem anderen, mit seinem Gehalt";
    QTest::newRow("name_label") << "Label2" << int(QAccessible::StaticText) << "Name:"
                                << "";
    QTest::newRow("pay_label") << "Label1" << int(QAccessible::StaticText) << "Gehalt:"
                               << "";
    QTest::newRow("name_field") << "Edit2" << int(QAccessible::EditableText) << "Name"
                                << "Name des angezeigten Mitarbeiters";
    QTest::newRow("pay_field") << "Edit1" << int(QAccessible::EditableText) << "Gehalt"
                               << "Gehalt des angezeigten Mitarbeiters";
    QTest::newRow("button") << "Button1" << int(QAccessible::Button) << "Löschen"
                            << "Entfernt den angezeigten Mitarbeiter und zeigt den nächsten";
}

void AccessibilityTest::controls() {
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget* widget =
        control == form->objectName() ? form.get() : form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* iface = accessible(widget);
    QVERIFY(iface->isValid());
    QCOMPARE(iface->role(), QAccessible::Role(role));
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
    QCOMPARE(iface->text(QAccessible::Accelerator), QString());  // no shortcut was added
    QVERIFY(!iface->state().invisible);
    if (widget == form.get()) QCOMPARE(iface->text(QAccessible::Name), form->windowTitle());
}

void AccessibilityTest::labelsNameTheirFields() {
    const QList<std::pair<QLabel*, QWidget*>> pairs = {{form->Label2(), form->Edit2()},
                                                       {form->Label1(), form->Edit1()}};
    for (const auto& [label, field] : pairs) {
        QCOMPARE(label->buddy(), field);
        QCOMPARE(related(accessible(field), QAccessible::Label), QList<QObject*>{label});
        QCOMPARE(related(accessible(label), QAccessible::Labelled), QList<QObject*>{field});
    }
    QCOMPARE(related(accessible(form->Button1()), QAccessible::Label), QList<QObject*>{});
}

void AccessibilityTest::fieldsReadOutEachState_data() { addSampleStateRows(); }

void AccessibilityTest::fieldsReadOutEachState() {
    QFETCH(int, clicks);
    QFETCH(QString, name);
    QFETCH(QString, pay);
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(form->Button1(), Qt::LeftButton);
    QAccessibleInterface* nameField = accessible(form->Edit2());
    QAccessibleInterface* payField = accessible(form->Edit1());
    QCOMPARE(readOut(nameField), name);
    pay.replace(u'.', separator());
    QCOMPARE(readOut(payField), pay);
    QCOMPARE(nameField->text(QAccessible::Value), name);
    QCOMPARE(payField->text(QAccessible::Value), pay);
    QCOMPARE(nameField->text(QAccessible::Name), QStringLiteral("Name"));  // the name stays put
}

void AccessibilityTest::pressActionShowsNextWorker() {
    QAccessibleActionInterface* button = accessible(form->Button1())->actionInterface();
    QVERIFY(button);
    QVERIFY(button->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy clicks(form->Button1(), &QPushButton::clicked);

    button->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicks.count(), 1);
    QCOMPARE(readOut(accessible(form->Edit2())), QStringLiteral("Rusna"));
    QCOMPARE(readOut(accessible(form->Edit1())), QStringLiteral("1553"));
    QCOMPARE(noticeIn(accessible(form->findChild<QWidget*>("Announcement"))),
             QStringLiteral("Rusna, 1553"));

    for (int k = 2; k <= 7; ++k) {  // on to the empty queue, and once past it
        button->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicks.count(), k);
    }
    QCOMPARE(readOut(accessible(form->Edit2())), QStringLiteral("Kein weiterer Eintrag"));
    QCOMPARE(readOut(accessible(form->Edit1())), QStringLiteral("0 DM"));
}

void AccessibilityTest::pressAnnouncesTheShownWorker_data() { addSampleStateRows(); }

// After each press the notice names the worker now shown, name then pay, and
// is shown anew (a reader speaks a notification as it shows), also when the
// queue was empty already; the focus stays on the button.
void AccessibilityTest::pressAnnouncesTheShownWorker() {
    QFETCH(int, clicks);
    QFETCH(QString, name);
    QFETCH(QString, pay);
    form->Button1()->setFocus(Qt::TabFocusReason);
    QWidget* announcement = form->findChild<QWidget*>("Announcement");
    QVERIFY(announcement);
    QAccessibleInterface* notice = accessible(announcement);
    QCOMPARE(notice->role(), QAccessible::Notification);
    QVERIFY(notice->rect().isEmpty());  // nothing of it is drawn
    for (int i = 0; i < clicks; ++i) {
        forgetEvents();
        QTest::keyClick(form->Button1(), Qt::Key_Space);
        QCOMPARE(eventsOf(announcement).last(), QAccessible::ObjectShow);
        QCOMPARE(eventsOf(announcement).size(), i == 0 ? 1 : 2);  // hidden again before
    }
    QCOMPARE(noticeIn(notice),
             clicks ? name + QStringLiteral(", ") + pay.replace(u'.', separator()) : QString());
    // The notification itself has neither name nor description: a reader
    // would leave out a text of it that its name already holds.
    QCOMPARE(notice->text(QAccessible::Name), QString());
    QCOMPARE(notice->text(QAccessible::Description), QString());
    QCOMPARE(QApplication::focusWidget(), form->Button1());
}

// A reader reads the notice as the notification shows: the label's new text
// is told before the notification or the label is shown, not after.
void AccessibilityTest::aNoticeHoldsItsTextWhenItShows() {
    QWidget* announcement = form->findChild<QWidget*>("Announcement");
    QVERIFY(announcement);
    const QObject* label = announcement->findChild<QLabel*>();
    QVERIFY(label);
    form->Button1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Button1(), Qt::Key_Space);
    forgetEvents();
    QTest::keyClick(form->Button1(), Qt::Key_Space);  // a notice other than the first
    QStringList told;  // the label's new text and each showing, in order
    for (const QAccessibleEvent* e : QTestAccessibility::events()) {
        const QString who = e->object() == label          ? QStringLiteral("label")
                            : e->object() == announcement ? QStringLiteral("notification")
                                                          : QString();
        if (who.isEmpty()) continue;
        if (e->type() == QAccessible::NameChanged) told << who + QStringLiteral(" named");
        if (e->type() == QAccessible::ObjectShow) told << who + QStringLiteral(" shown");
    }
    QCOMPARE(told.value(0), QStringLiteral("label named"));
    QStringList shown = told.mid(1);
    shown.sort();  // in either order
    QCOMPARE(shown, QStringList({"label shown", "notification shown"}));
}

void AccessibilityTest::arrivalTellsFocusThenSelection_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("tab_to_the_name_field") << "Edit1" << int(Qt::Key_Tab) << "Edit2";
    QTest::newRow("tab_round_to_the_pay_field") << "Button1" << int(Qt::Key_Tab) << "Edit1";
    QTest::newRow("backtab_to_the_name_field") << "Button1" << int(Qt::Key_Backtab) << "Edit2";
}

// A field the focus arrives at tells its focus, then the selection it made
// and the caret: a reader reads it once, with its selection. The field the
// focus leaves tells nothing of the selection it drops.
void AccessibilityTest::arrivalTellsFocusThenSelection() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    auto* left = form->findChild<QWidget*>(from);
    auto* field = form->findChild<platform::Edit*>(to);
    left->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    forgetEvents();

    QTest::keyClick(left, Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->selectedText(), field->text());
    QCOMPARE(eventsOf(field),
             (QList<QAccessible::Event>{QAccessible::Focus, QAccessible::TextSelectionChanged,
                                        QAccessible::TextCaretMoved}));
    QAccessibleTextSelectionEvent selection(field, 0, int(field->text().size()));
    selection.setCursorPosition(int(field->text().size()));
    QVERIFY(QTestAccessibility::containsEvent(&selection));
    QCOMPARE(eventsOf(left), QList<QAccessible::Event>{});
}

void AccessibilityTest::textChangesAreToldOnce_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("event");
    // From "78" typed over the selected "660.625".
    QTest::newRow("typing_told_by_the_toolkit")
        << QKeySequence(Qt::Key_9) << "789" << int(QAccessible::TextInserted);
    QTest::newRow("backspace_told_by_the_toolkit")
        << QKeySequence(Qt::Key_Backspace) << "7" << int(QAccessible::TextRemoved);
}

// Typing and BackSpace are told once, as Qt tells them.
void AccessibilityTest::textChangesAreToldOnce() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, text);
    QFETCH(int, event);
    platform::Edit* pay = form->Edit1();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    pay->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), pay);
    QTest::keyClicks(pay, QStringLiteral("78"));
    forgetEvents();

    QTest::keySequence(pay, keys);
    QCOMPARE(pay->text(), text);
    const QList<QAccessible::Event> told = eventsOf(pay);
    const auto textEvents = std::count_if(told.begin(), told.end(), [](QAccessible::Event e) {
        return e == QAccessible::TextInserted || e == QAccessible::TextRemoved ||
               e == QAccessible::TextUpdated;
    });
    QCOMPARE(textEvents, 1);
    QVERIFY(told.contains(QAccessible::Event(event)));
}

// Undo and redo, which Qt leaves untold, are told once each, as the
// text they take away and bring back where the change is (in characters),
// the text before the selection and the caret they leave (if Qt
// tells those at all). In the name field:
// the start text set, the units [from, to) replaced by the typed text (none
// typed: BackSpace at `from`), then `undos` undos before the keys.
void AccessibilityTest::undoAndRedoTellWhatTheyChange_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");
    const QKeySequence undo(QKeySequence::Undo);
    const QKeySequence redo(QKeySequence::Redo);
    QTest::newRow("undo_of_typing_over_all")
        << "660.625" << 0 << 7 << "78" << 0 << undo << 0 << "78"
        << "660.625";
    QTest::newRow("redo_of_typing_over_all")
        << "660.625" << 0 << 7 << "78" << 1 << redo << 0 << "660.625"
        << "78";
    QTest::newRow("undo_of_backspace") << "78" << 2 << 2 << "" << 0 << undo << 1 << ""
                                       << "8";
    QTest::newRow("redo_of_backspace") << "78" << 2 << 2 << "" << 1 << redo << 1 << "8"
                                       << "";
    QTest::newRow("undo_within_the_text") << "660.625" << 3 << 3 << "9" << 0 << undo << 3 << "9"
                                          << "";
    // An emoji replaced by one that shares its first unit, or its last: the
    // change takes the whole character.
    const QString emoji = QStringLiteral("\U0001F642");
    QTest::newRow("emoji_sharing_the_first_unit")
        << "a" + emoji + "b" << 1 << 3 << QStringLiteral("\U0001F643") << 0 << undo << 1
        << QStringLiteral("\U0001F643") << emoji;
    QTest::newRow("emoji_sharing_the_last_unit")
        << "a" + emoji + "b" << 1 << 3 << QStringLiteral("\U00010642") << 0 << undo << 1
        << QStringLiteral("\U00010642") << emoji;
}
void AccessibilityTest::undoAndRedoTellWhatTheyChange() {
    QFETCH(QString, start);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typed);
    QFETCH(int, undos);
    QFETCH(QKeySequence, keys);
    QFETCH(int, at);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);
    platform::Edit* name = form->Edit2();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    name->setFocus(Qt::TabFocusReason);
    name->setText(start);
    name->setSelection(from, to - from);
    if (typed.isEmpty())
        QTest::keyClick(name, Qt::Key_Backspace);
    else
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, typed, Qt::NoModifier);
    for (int i = 0; i < undos; ++i) QTest::keySequence(name, QKeySequence::Undo);
    const QString before = name->text();
    forgetEvents();

    QTest::keySequence(name, keys);
    QVERIFY(name->text() != before);
    std::unique_ptr<QAccessibleTextCursorEvent> expected;
    QAccessible::Event type = QAccessible::TextUpdated;
    if (removed.isEmpty()) {
        expected = std::make_unique<QAccessibleTextInsertEvent>(name, at, inserted);
        type = QAccessible::TextInserted;
    } else if (inserted.isEmpty()) {
        expected = std::make_unique<QAccessibleTextRemoveEvent>(name, at, removed);
        type = QAccessible::TextRemoved;
    } else {
        expected = std::make_unique<QAccessibleTextUpdateEvent>(name, at, removed, inserted);
    }
    expected->setCursorPosition(at + int(inserted.toUcs4().size()));
    QVERIFY(QTestAccessibility::containsEvent(expected.get()));
    const QList<QAccessible::Event> told = eventsOf(name);
    QCOMPARE(told.first(), type);  // before any selection or caret
    QCOMPARE(told.count(QAccessible::TextInserted) + told.count(QAccessible::TextRemoved) +
                 told.count(QAccessible::TextUpdated),
             1);
}

// A text the program sets is told once, as Qt tells it, also in a
// field the user has typed in (Qt signals such a change before it
// tells it, and a typed field has undo behind it).
void AccessibilityTest::aTextSetAfterTypingIsToldOnce_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("after_typing") << true;
    QTest::newRow("without_typing") << false;
}
void AccessibilityTest::aTextSetAfterTypingIsToldOnce() {
    QFETCH(bool, typed);
    platform::Edit* pay = form->Edit1();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    pay->setFocus(Qt::TabFocusReason);
    if (typed) QTest::keyClicks(pay, QStringLiteral("7"));
    form->Button1()->setFocus(Qt::TabFocusReason);
    for (const QString& next : {QStringLiteral("1553"), QStringLiteral("659.950000000186")}) {
        forgetEvents();
        QTest::keyClick(form->Button1(), Qt::Key_Space);
        const QString shown = QString(next).replace(u'.', separator());
        QCOMPARE(pay->text(), shown);
        QCOMPARE(eventsOf(pay).count(QAccessible::TextUpdated), 1);
    }
    // The count starts anew: an undo after typing is told, once.
    pay->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(pay, QStringLiteral("8"));
    forgetEvents();
    QTest::keySequence(pay, QKeySequence::Undo);
    QCOMPARE(eventsOf(pay).count(QAccessible::TextUpdated), 1);
}

// A change after a text the program set is told once: Qt's own
// update of the set text counts for that text alone. A press sets the pay
// field's text, in a field typed in before or not (Qt tells a set
// text after it signals it, and the field notes it otherwise after typing);
// then the caret stands at the end, nothing selected.
void AccessibilityTest::aChangeAfterASetTextIsToldOnce_data() {
    QTest::addColumn<bool>("typedBefore");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("event");
    QTest::newRow("typing") << false << QKeySequence(Qt::Key_9) << int(QAccessible::TextInserted);
    QTest::newRow("backspace") << false << QKeySequence(Qt::Key_Backspace)
                               << int(QAccessible::TextRemoved);
    QTest::newRow("typing_in_a_typed_field")
        << true << QKeySequence(Qt::Key_9) << int(QAccessible::TextInserted);
    QTest::newRow("backspace_in_a_typed_field")
        << true << QKeySequence(Qt::Key_Backspace) << int(QAccessible::TextRemoved);
}
void AccessibilityTest::aChangeAfterASetTextIsToldOnce() {
    QFETCH(bool, typedBefore);
    QFETCH(QKeySequence, keys);
    QFETCH(int, event);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    platform::Edit* pay = form->Edit1();
    if (typedBefore) {
        pay->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(pay, QStringLiteral("7"));
    }
    form->Button1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Button1(), Qt::Key_Space);
    pay->setFocus(Qt::MouseFocusReason);  // nothing selected
    pay->end(false);
    const QString set = pay->text();
    forgetEvents();

    QTest::keySequence(pay, keys);
    QVERIFY(pay->text() != set);
    const QList<QAccessible::Event> told = eventsOf(pay);
    QCOMPARE(told.count(QAccessible::Event(event)), 1);
    QCOMPARE(told.count(QAccessible::TextUpdated), 0);
}

// The window's description is read on the first visit; once the window has
// been left, a return reads its name alone.
void AccessibilityTest::windowIsDescribedOnTheFirstVisit() {
    const QString description = QStringLiteral(
        "Zeigt die Belegschaft, einen Mitarbeiter nach dem anderen, mit seinem Gehalt");
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(accessible(form.get())->text(QAccessible::Description), description);

    QVERIFY(leaveAndReturn(form.get()));
    QCOMPARE(accessible(form.get())->text(QAccessible::Description), QString());
    QCOMPARE(accessible(form.get())->text(QAccessible::Name), QStringLiteral("Veltrano"));
}

// From the window's making to its first frame a reader is told of no control
// that appears and vanishes again: the scroll bars, which the first layout of
// the client area could show and hide, are never told. The recorder listens
// from before the window is made, as a reader attached from the first moment.
void AccessibilityTest::startShowsNothingThatVanishes() {
    QStringList told;
    for (const QAccessibleEvent* e : QTestAccessibility::events()) {
        const auto* widget = qobject_cast<const QWidget*>(e->object());
        const bool showing = e->type() == QAccessible::ObjectShow ||
                             e->type() == QAccessible::ObjectHide ||
                             e->type() == QAccessible::StateChanged;
        if (showing && widget && !widget->isVisible())
            told << QStringLiteral("%1 %2 0x%3")
                        .arg(widget->metaObject()->className(), widget->objectName())
                        .arg(e->type(), 0, 16);
    }
    QVERIFY2(told.isEmpty(), qPrintable(told.join(u", ")));
    const auto* area = form->findChild<QAbstractScrollArea*>("ClientArea");
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
}

// A field's events place the change and the caret in characters, as a screen
// reader counts them, the emoji one character of two UTF-16 units: in "a🙂b"
// a "c" typed at the end is inserted at 3 with the caret after it at 4, and
// BackSpace there removes the "b" at 2, the caret at 2; an emoji typed into
// "ab" is inserted at 2, the caret at 3.
void AccessibilityTest::eventPositionsCountCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");  // nothing: BackSpace
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("caret");
    const QString emoji = QStringLiteral("\U0001F642");
    QTest::newRow("typing_after_an_emoji") << "a" + emoji + "b"
                                           << "c" << 3 << 4;
    QTest::newRow("backspace_after_an_emoji") << "a" + emoji + "b"
                                              << "" << 2 << 2;
    QTest::newRow("typing_an_emoji") << "ab" << emoji << 2 << 3;
}
void AccessibilityTest::eventPositionsCountCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(int, change);
    QFETCH(int, caret);
    platform::Edit* name = form->Edit2();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    name->setFocus(Qt::TabFocusReason);
    name->setText(text);
    forgetEvents();

    const bool typing = !typed.isEmpty();
    QTest::sendKeyEvent(QTest::Click, name, typing ? Qt::Key_unknown : Qt::Key_Backspace, typed,
                        Qt::NoModifier);
    const QAccessible::Event event = typing ? QAccessible::TextInserted : QAccessible::TextRemoved;
    const QList<QAccessibleEvent*> events = QTestAccessibility::events();
    const auto told = std::find_if(events.cbegin(), events.cend(),
                                   [&](const QAccessibleEvent* e) { return e->type() == event; });
    QVERIFY(told != events.cend());
    const int at = typing ? static_cast<const QAccessibleTextInsertEvent*>(*told)->changePosition()
                          : static_cast<const QAccessibleTextRemoveEvent*>(*told)->changePosition();
    QCOMPARE(at, change);
    // The event's own caret, and the caret event that follows.
    QCOMPARE(static_cast<const QAccessibleTextCursorEvent*>(*told)->cursorPosition(), caret);
    QAccessibleTextCursorEvent moved(name, caret);
    QVERIFY(QTestAccessibility::containsEvent(&moved));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
