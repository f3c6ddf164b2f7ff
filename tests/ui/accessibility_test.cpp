// The main window as a screen reader sees it, through Qt's accessibility
// interfaces on the offscreen platform: what each control is called, what it
// is, what it says after each click, and that its press action works.
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "U_io.h"
#include "platform/qt/edit.h"
#include "support/sample_states.h"

namespace {

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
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

}  // namespace

// The window with the sample staff, made and shown for each test.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void labelsNameTheirFields();
    void fieldsReadOutEachState_data();
    void fieldsReadOutEachState();
    void pressActionShowsNextWorker();

  private:
    std::unique_ptr<TForm1> form;
};

void AccessibilityTest::init() {
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void AccessibilityTest::cleanup() { form.reset(); }

void AccessibilityTest::controls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("window")
        << "Form1" << int(QAccessible::Window) << "Veltrano"
        << "Zeigt die Belegschaft, einen Mitarbeiter nach dem anderen, mit seinem Gehalt";
    QTest::newRow("name label") << "Label2" << int(QAccessible::StaticText) << "Name:"
                                << "";
    QTest::newRow("pay label") << "Label1" << int(QAccessible::StaticText) << "Gehalt:"
                               << "";
    QTest::newRow("name field") << "Edit2" << int(QAccessible::EditableText) << "Name"
                                << "Name des angezeigten Mitarbeiters";
    QTest::newRow("pay field") << "Edit1" << int(QAccessible::EditableText) << "Gehalt"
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

    for (int k = 2; k <= 7; ++k) {  // on to the empty queue, and once past it
        button->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicks.count(), k);
    }
    QCOMPARE(readOut(accessible(form->Edit2())), QStringLiteral("Kein weiterer Eintrag"));
    QCOMPARE(readOut(accessible(form->Edit1())), QStringLiteral("0 DM"));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
