// The window's fault scenarios, as Qt Test data rows, for the window offscreen
// (tests/ui) and on a real X server (tests/e2e): a staff with a worker whose
// pay overflows or an element that carries no worker, and what each event
// leaves, from the window's creation to the last click on "Löschen".
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTest>

#include <memory>
#include <string>
#include <utility>

#include "U_io.h"
#include "platform/qt/widgets/edit.h"
#include "support/box_closer.h"

// What one event leaves: the error box it raised and the two texts.
struct FaultStep {
    QString box;   // the box's text; empty when no box appears
    QString name;  // Edit2
    QString pay;   // Edit1
};
using FaultSteps = QList<FaultStep>;  // the creation, then one per click

Q_DECLARE_METATYPE(FaultStep)
Q_DECLARE_METATYPE(TForm1::StaffSource)

inline std::unique_ptr<TArbeiter> overflowingWorker() {  // 1e38 * 1e38 exceeds the six-byte range
    return std::make_unique<TZeitarbeiter>("Überlauf", 1e38_r48, 1e38_r48, 1e38_r48);
}
inline std::unique_ptr<TArbeiter> fixedSalaryWorker(std::string name, Real48 salary) {
    return std::make_unique<TFestarbeiter>(std::move(name), 38_r48, salary, 40_r48);
}

// A staff whose first worker's pay overflows, then one worker.
inline Staff overflowWhileCreating() {
    Staff s;
    s.hire(overflowingWorker());
    s.hire(fixedSalaryWorker("Rusna", 1553_r48));
    return s;
}
// A staff whose second worker's pay overflows, and one worker after it.
inline Staff overflowOnClick() {
    Staff s;
    s.hire(fixedSalaryWorker("Rusna", 1553_r48));
    s.hire(overflowingWorker());
    s.hire(fixedSalaryWorker("Danach", 100_r48));
    return s;
}

inline void addFaultScenarioRows() {
    QTest::addColumn<TForm1::StaffSource>("staff");
    QTest::addColumn<FaultSteps>("steps");
    const QString overflow = QStringLiteral("Floating point overflow.");
    const QString invalidCast = QStringLiteral("Invalid class typecast.");
    const QString empty = QStringLiteral("Kein weiterer Eintrag");

    // The name is shown, the pay stays empty, and the window goes on.
    QTest::newRow("overflow_while_creating")
        << TForm1::StaffSource(overflowWhileCreating)
        << FaultSteps{{overflow, "Überlauf", ""}, {"", "Rusna", "1553"}, {"", empty, "0 DM"}};
    // The overflowing head is already removed: the next click goes on past it.
    QTest::newRow("overflow_on_click")
        << TForm1::StaffSource(overflowOnClick)
        << FaultSteps{{"", "Rusna", "1553"}, {overflow, "Überlauf", ""}, {"", "Danach", "100"}};
    // The cast fails before anything is written: the previous texts stay.
    QTest::newRow("element_of_another_class_on_click") << TForm1::StaffSource([] {
        Staff s;
        s.hire(fixedSalaryWorker("Rusna", 1553_r48));
        s.elements.push_back(std::make_unique<TElement>());  // carries no worker
        s.hire(fixedSalaryWorker("Danach", 100_r48));
        return s;
    }) << FaultSteps{{"", "Rusna", "1553"}, {invalidCast, "Rusna", "1553"}, {"", "Danach", "100"}};
    QTest::newRow("two_faults_in_a_row_then_empty") << TForm1::StaffSource([] {
        Staff s;
        s.hire(fixedSalaryWorker("Rusna", 1553_r48));
        s.elements.push_back(std::make_unique<TElement>());
        s.hire(overflowingWorker());
        return s;
    })
                                                    << FaultSteps{{"", "Rusna", "1553"},
                                                                  {invalidCast, "Rusna", "1553"},
                                                                  {overflow, "Überlauf", ""},
                                                                  {"", empty, "0 DM"}};
}

// Runs the current row: creates the window from its staff, shows it, then
// clicks "Löschen" once for each further step. After each event, the box it
// raised (text, the application's title as caption, stop icon, OK, modal)
// and the two texts must be the step's.
inline void checkFaultScenario(BoxCloser::Keyboard keyboard, const QString& title) {
    QFETCH(TForm1::StaffSource, staff);
    QFETCH(FaultSteps, steps);
    std::unique_ptr<TForm1> form;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        QList<SeenBox> seen;
        {
            BoxCloser closer(keyboard);
            if (k == 0) {
                form = std::make_unique<TForm1>(staff);
            } else {
                QTest::mouseClick(form->Button1(), Qt::LeftButton);
            }
            QCoreApplication::processEvents();
            seen = closer.seen;
        }
        const QString event =
            k == 0 ? QStringLiteral("creation") : QStringLiteral("click %1").arg(k);
        const QString box = seen.isEmpty() ? QString() : seen.front().text;
        QCOMPARE(event + ": " + box + " | " + form->Edit2()->text() + " | " + form->Edit1()->text(),
                 event + ": " + steps[k].box + " | " + steps[k].name + " | " + steps[k].pay);
        for (const SeenBox& b : seen) {
            QCOMPARE(b.title, title);
            QCOMPARE(b.icon, QMessageBox::Critical);
            QCOMPARE(b.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(b.modal);
        }
        if (k == 0) {
            form->show();  // the window is still shown after a failure while it was created
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
    }
}
