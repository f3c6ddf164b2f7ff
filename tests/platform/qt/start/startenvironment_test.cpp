// The scaling variables' values, read as Qt reads them: kept when
// they are within the range, else the one line said as they are dropped.
// Closed standard descriptors opened on /dev/null, and the room to open the
// window under a memory limit, each in a child process of its own.
// (tests/e2e/environment_test.py starts the program in such environments.)
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/qt/start/startenvironment.h"

namespace {

// Runs body in a child process: its exit status (0 when what it checked
// held), 128 + the signal that ended it.
template <typename Body> int inChild(Body body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

class StartEnvironmentTest : public QObject {
    Q_OBJECT
  private slots:
    void scalingProblem_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("wanted");  // "": kept
        const QString scale = QStringLiteral("a number from 0.5 to 8");
        const QString dpi = QStringLiteral("a whole number from 48 to 768");
        const QString list =
            QStringLiteral("a list of numbers from 0.5 to 8 (as '1.5;2' or 'DP-1=2')");
        const QByteArray factor = "QT_SCALE_FACTOR", fontDpi = "QT_FONT_DPI",
                         screens = "QT_SCREEN_SCALE_FACTORS";
        QTest::newRow("scale_empty_is_unset") << factor << QByteArray() << "";
        QTest::newRow("scale_low_end") << factor << QByteArray("0.5") << "";
        QTest::newRow("scale_high_end") << factor << QByteArray("8") << "";
        QTest::newRow("scale_spaces_as_the_toolkit_reads") << factor << QByteArray(" 2 ") << "";
        QTest::newRow("scale_zero") << factor << QByteArray("0") << scale;
        // NaN compares false with both ends of a range, so a check that only asks whether the
        // value is too small or too large would let it through.
        QTest::newRow("scale_nan") << factor << QByteArray("nan") << scale;
        QTest::newRow("scale_inf") << factor << QByteArray("inf") << scale;
        QTest::newRow("scale_1e9") << factor << QByteArray("1e9") << scale;
        QTest::newRow("scale_negative") << factor << QByteArray("-1") << scale;
        QTest::newRow("scale_just_below") << factor << QByteArray("0.49") << scale;
        QTest::newRow("scale_just_above") << factor << QByteArray("8.01") << scale;
        QTest::newRow("scale_not_a_number") << factor << QByteArray("2x") << scale;
        QTest::newRow("dpi_ends") << fontDpi << QByteArray("48") << "";
        // Hexadecimal 300 is 768, so this row also tests the upper end of the range; 769 below is
        // the first value refused.
        QTest::newRow("dpi_hexadecimal_as_the_toolkit_reads")
            << fontDpi << QByteArray("0x300") << "";
        QTest::newRow("dpi_100000") << fontDpi << QByteArray("100000") << dpi;
        QTest::newRow("dpi_negative") << fontDpi << QByteArray("-96") << dpi;
        QTest::newRow("dpi_fraction") << fontDpi << QByteArray("96.5") << dpi;
        QTest::newRow("dpi_just_above") << fontDpi << QByteArray("769") << dpi;
        // The empty part after the last semicolon is tolerated, but a list of nothing except empty
        // parts, as in the last row, is refused.
        QTest::newRow("screens_list") << screens << QByteArray("1.5;2;") << "";
        QTest::newRow("screens_named") << screens << QByteArray("DP-1=2;HDMI-1=0.75") << "";
        QTest::newRow("screens_zero") << screens << QByteArray("0") << list;
        // One bad factor drops the whole list, the valid DP-1=2 included, and the line quotes the
        // value in full.
        QTest::newRow("screens_one_named_nan")
            << screens << QByteArray("DP-1=2;HDMI-1=nan") << list;
        QTest::newRow("screens_no_factor") << screens << QByteArray(";") << list;
    }
    void scalingProblem() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QString, wanted);
        const std::optional<QString> line =
            platform::scalingProblem(QStringLiteral("Veltrano"), name.constData(), value);
        if (wanted.isEmpty()) {
            QVERIFY2(!line, qPrintable(line.value_or(QString())));
            return;
        }
        // A missing line is compared as an empty string, so the row fails with both texts shown
        // instead of reading an optional that holds nothing.
        QCOMPARE(line.value_or(QString()),
                 QStringLiteral("Veltrano: ignored %1='%2', not %3")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(value), wanted));
    }

    // The value is quoted as the command line's errors quote an argument.
    void scalingProblemShowsTheValueEscapedAndCut() {
        // The cut counts the value's characters before they are escaped: the escape character, [,
        // 2 and J are four, so 60 of the 100 nines fit within the limit of 64, although \x1b takes
        // four places when shown.
        const QByteArray value = "\x1b[2J" + QByteArray(100, '9');
        QCOMPARE(platform::scalingProblem(QStringLiteral("Veltrano"), "QT_SCALE_FACTOR", value),
                 "Veltrano: ignored QT_SCALE_FACTOR='\\x1b[2J" + QString(60, u'9') +
                     "...', not a number from 0.5 to 8");
    }

    // Each closed descriptor of 0, 1 and 2 is opened on /dev/null (0 to
    // read, 1 and 2 to write), an open one is kept; whether standard output
    // was closed is remembered. The child says what went wrong by its
    // status: 1 the call failed, 2 a descriptor is not what it should be,
    // 3 standard output's memory is wrong.
    void closedStandardDescriptorsAreOpenedOnDevNull_data() {
        QTest::addColumn<QList<int>>("closed");
        QTest::newRow("none") << QList<int>{};
        QTest::newRow("input") << QList<int>{0};
        QTest::newRow("output") << QList<int>{1};
        QTest::newRow("error") << QList<int>{2};
        QTest::newRow("output_and_error") << QList<int>{1, 2};
        QTest::newRow("all_three") << QList<int>{0, 1, 2};
    }
    void closedStandardDescriptorsAreOpenedOnDevNull() {
        QFETCH(QList<int>, closed);
        const int status = inChild([&closed] {
            struct stat null {};
            if (stat("/dev/null", &null) != 0) return 9;
            struct stat before[3] = {};
            for (int fd = 0; fd <= 2; ++fd) {
                if (closed.contains(fd)) {
                    close(fd);
                } else {
                    // An open descriptor that is not /dev/null, whatever the
                    // test was started with.
                    const int zero = open("/dev/zero", O_RDWR);
                    if (zero < 0 || dup2(zero, fd) != fd) return 9;
                    if (zero != fd) close(zero);
                    fstat(fd, &before[fd]);
                }
            }
            if (!platform::openClosedStandardDescriptors()) return 1;
            for (int fd = 0; fd <= 2; ++fd) {
                struct stat now {};
                if (fstat(fd, &now) != 0) return 2;
                const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
                const bool right =
                    closed.contains(fd)
                        ? sameFile(now, null) && mode == (fd == 0 ? O_RDONLY : O_WRONLY)
                        : sameFile(now, before[fd]) && mode == O_RDWR;
                if (!right) return 2;
            }
            return platform::standardOutputWasClosed() == closed.contains(1) ? 0 : 3;
        });
        QCOMPARE(status, 0);
    }

    // With the room, no line; under a memory limit that leaves less address
    // space than the window needs, the line that says so (the child says 0
    // when the line is as expected, 1 for no line, 2 for another line).
    void resourceProblemUnderAMemoryLimit() {
        QCOMPARE(platform::resourceProblem(QStringLiteral("Veltrano")), std::nullopt);
        if (kSanitized) QSKIP("the sanitizers' own mappings do not fit under a memory limit");
        const int status = inChild([] {
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            if (pages <= 0) return 9;
            // What is mapped now and 16 MB more: less than the window needs.
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t{16} << 20);
            const rlimit low{limit, limit};
            if (setrlimit(RLIMIT_AS, &low) != 0) return 9;
            const std::optional<QString> line =
                platform::resourceProblem(QStringLiteral("Veltrano"));
            if (!line) return 1;
            return *line == QStringLiteral("Veltrano: not enough memory to open the window (64 MB "
                                           "more address space needed); the memory limit "
                                           "(ulimit -v) is too low")
                       ? 0
                       : 2;
        });
        QCOMPARE(status, 0);
    }
};

QTEST_GUILESS_MAIN(StartEnvironmentTest)
#include "startenvironment_test.moc"
