// Long runs on the offscreen platform: a million workers shown and removed
// one by one, then 10^5 clicks on the empty window. Resident memory is
// measured and printed; once the queue is empty it must stay flat.
#include <QtTest>

#include <QPushButton>

#include <fstream>
#include <unistd.h>

#include "U_io.h"
#include "platform/qt/widgets/edit.h"

namespace {

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

Staff manyWorkers(int n) {
    Staff s;
    s.workers.reserve(n);
    s.elements.reserve(n);
    for (int i = 0; i < n; ++i) {
        std::string name = "W";
        name += std::to_string(i);  // (not "W" + ...: GCC 12 warns falsely on that)
        s.hire(std::make_unique<TZeitFestarbeiterUeberstunden>(std::move(name), 36_r48, 9.5_r48,
                                                               312.7_r48, 10.5_r48, 36.5_r48));
    }
    return s;
}

}  // namespace

class EnduranceTest : public QObject {
    Q_OBJECT
  private slots:
    void millionWorkersThenEmptyClicks();
};

void EnduranceTest::millionWorkersThenEmptyClicks() {
    constexpr int kWorkers = 1'000'000;
    constexpr int kEmptyClicks = 100'000;
    const long atStart = residentKiB();
    TForm1 form([] { return manyWorkers(kWorkers); });
    const long filled = residentKiB();

    for (int i = 1; i < kWorkers; ++i) {
        form.Button1()->click();
        if (i % 250'000 == 0) {
            QCOMPARE(form.Edit2()->text(), QStringLiteral("W%1").arg(i));
            QCOMPARE(form.Edit1()->text(), QStringLiteral("659.950000000186"));
        }
    }
    form.Button1()->click();
    QCOMPARE(form.Edit2()->text(), QStringLiteral("Kein weiterer Eintrag"));
    const long emptied = residentKiB();

    for (int i = 0; i < kEmptyClicks / 2; ++i) form.Button1()->click();
    const long halfway = residentKiB();
    for (int i = 0; i < kEmptyClicks / 2; ++i) form.Button1()->click();
    const long atEnd = residentKiB();
    QCOMPARE(form.Edit1()->text(), QStringLiteral("0 DM"));

    qInfo("resident KiB: start %ld, %d workers queued %ld, all removed %ld, "
          "after %d empty clicks %ld, after %d %ld",
          atStart, kWorkers, filled, emptied, kEmptyClicks / 2, halfway, kEmptyClicks, atEnd);
    // Flat: the second half of the empty clicks adds nothing beyond noise.
    QVERIFY2(atEnd - halfway < 512, "resident memory grows while clicking the empty window");
    QVERIFY2(atEnd - emptied < 2048, "resident memory grows while clicking the empty window");
}

QTEST_MAIN(EnduranceTest)
#include "endurance_test.moc"
