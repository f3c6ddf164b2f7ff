// The desktop's UI font: which desktop the session is, the family in GNOME's
// and KDE's descriptions, the text scaling each applies, and the settings read
// where they are kept: GNOME's keys on GSettings' memory back end (set here
// through GIO), kdeglobals in configuration folders of the test's own.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTemporaryDir>

#include "platform/qt/desktop/desktopfont.h"

#undef signals
#include <gio/gio.h>
// GIO's headers use the word signals as a struct member, so Qt's macro has to be out of the way
// while they are read. It is put back here for the Qt code that follows.
#define signals Q_SIGNALS

using platform::Desktop;
using platform::DesktopFont;

// Lets the enum travel through QTest's data tables, which keep each cell as a QVariant for QFETCH
// to take out by type.
Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The family the tests expect wherever no desktop setting names one. It is asked of Qt at run time
// because it differs from machine to machine.
QString general() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }

// Replaces whatever an earlier step left at the path, creating the folder first if needed. QFile
// closes and flushes as it goes out of scope, so the whole text is on disk when the caller goes on
// to read the settings.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

// Runs the font code from its pure parsing and arithmetic up to reading real settings and applying
// the family to the application. The process environment, the GSettings keys and the kdeglobals
// files are shared by all slots and there is no init() to reset them, so a slot that changes one
// puts it back before its last comparisons, since a failing QCOMPARE returns at once and would
// skip a later reset.
class DesktopFontTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(user.isValid() && system.isValid());
        // The user's and the system's configuration folders both point into temporary folders, so
        // that a kdeglobals on the machine running the tests cannot change a result.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system.path()));
        // g_settings_new ends the process when a schema is not installed. Looking it up first,
        // through the parent sources too (TRUE), turns that into an ordinary failed test with a
        // message.
        GSettingsSchema* found = g_settings_schema_source_lookup(
            g_settings_schema_source_get_default(), "org.gnome.desktop.interface", TRUE);
        QVERIFY2(found, "GNOME's schemas are not installed (gsettings-desktop-schemas)");
        // The lookup hands over a reference, given back here; the settings object below finds the
        // schema again by its id.
        g_settings_schema_unref(found);
        interface = g_settings_new("org.gnome.desktop.interface");
    }
    void cleanupTestCase() {
        // Still null when initTestCase stopped before creating it.
        if (interface) g_object_unref(interface);
    }

    void desktopOfTheSession_data() {
        QTest::addColumn<QString>("xdgCurrentDesktop");
        QTest::addColumn<QString>("kdeFullSession");
        QTest::addColumn<Desktop>("desktop");
        QTest::newRow("gnome") << "GNOME"
                               << "" << Desktop::Gnome;
        // XDG_CURRENT_DESKTOP is a list separated by colons; GNOME as a later entry is enough.
        QTest::newRow("built_on_gnome") << "ubuntu:GNOME"
                                        << "" << Desktop::Gnome;
        QTest::newRow("plasma") << "KDE"
                                << "true" << Desktop::Kde;
        // With no desktop named, KDE's own session variable decides.
        QTest::newRow("kde_full_session_alone") << ""
                                                << "true" << Desktop::Kde;
        QTest::newRow("another") << "XFCE"
                                 << "" << Desktop::Other;
        QTest::newRow("none") << ""
                              << "" << Desktop::Other;
    }
    void desktopOfTheSession() {
        QFETCH(QString, xdgCurrentDesktop);
        QFETCH(QString, kdeFullSession);
        QFETCH(Desktop, desktop);
        QCOMPARE(platform::desktopOf(xdgCurrentDesktop, kdeFullSession), desktop);
    }

    void pangoFamilyLeavesStyleAndSize_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("family");
        QTest::newRow("gnome_default") << "Cantarell 11"
                                       << "Cantarell";
        QTest::newRow("two_words_fractional_size") << "Noto Sans 10.5"
                                                   << "Noto Sans";
        // Size and style words are taken off the end: 10, then Italic, then Semi-Bold, which
        // leaves Noto Sans.
        QTest::newRow("style_words") << "Noto Sans Semi-Bold Italic 10"
                                     << "Noto Sans";
        QTest::newRow("pixel_size") << "DejaVu Sans 14px"
                                    << "DejaVu Sans";
        // Of a list of families the first one counts.
        QTest::newRow("family_list") << "Cantarell, Noto Sans 11"
                                     << "Cantarell";
        QTest::newRow("variations") << "Inter 11 @wght=400"
                                    << "Inter";
        QTest::newRow("no_size") << "Ubuntu"
                                 << "Ubuntu";
        // Bold is read as a style, not as a family, so nothing remains. The empty answer is what
        // makes the reader fall back to the general font, as no_family_named in gnomeKeysRead_data
        // expects.
        QTest::newRow("no_family") << "Bold 11"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pangoFamilyLeavesStyleAndSize() {
        QFETCH(QString, description);
        QFETCH(QString, family);
        QCOMPARE(platform::pangoFamily(description), family);
    }

    // The value of font is a QFont description: fields separated by commas, the family first and
    // the size in points second. The size is optional in the result, so that an unusable one is
    // told apart from a real number while the family is still kept.
    void kdeFontFromGeneral_data() {
        QTest::addColumn<QString>("kdeglobals");
        QTest::addColumn<QString>("family");
        QTest::addColumn<std::optional<double>>("pointSize");
        QTest::newRow("plasma_default")
            << "[General]\nColorScheme=BreezeLight\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n"
            << "Noto Sans" << std::optional<double>(10);
        QTest::newRow("qt6_description_fractional")
            << "[General]\nfont=Cantarell,10.5,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\n"
            << "Cantarell" << std::optional<double>(10.5);
        // A font set in pixels has -1 for its points and the pixels (14) in the next field; the
        // pixels are not passed off as points.
        QTest::newRow("set_in_pixels") << "[General]\nfont=DejaVu Sans,-1,14,5,50,0,0,0,0,0\n"
                                       << "DejaVu Sans" << std::optional<double>();
        // Neither the title bar's activeFont in another group nor another key in General may stand
        // in for font.
        QTest::newRow("another_groups_font_only")
            << "[WM]\nactiveFont=Noto Sans,10,-1,5,50,0,0,0,0,0\n[General]\nfixed=Hack,10\n"
            << "" << std::optional<double>();
        QTest::newRow("none") << ""
                              << "" << std::optional<double>();
        QTest::newRow("size_not_a_number") << "[General]\nfont=Noto Sans,twelve,-1,5,50\n"
                                           << "Noto Sans" << std::optional<double>();
        // Qt's number parsing accepts inf, so a successful conversion is not enough: the size must
        // be finite as well.
        QTest::newRow("size_infinite") << "[General]\nfont=Noto Sans,inf,-1,5,50\n"
                                       << "Noto Sans" << std::optional<double>();
        QTest::newRow("family_alone") << "[General]\nfont=Noto Sans\n"
                                      << "Noto Sans" << std::optional<double>();
        QTest::newRow("empty_value") << "[General]\nfont=\n"
                                     << "" << std::optional<double>();
        // Without its closing bracket the line opens no group, so the font below it does not
        // belong to General.
        QTest::newRow("unclosed_group") << "[General\nfont=Noto Sans,12\n"
                                        << "" << std::optional<double>();
    }
    void kdeFontFromGeneral() {
        QFETCH(QString, kdeglobals);
        QFETCH(QString, family);
        QFETCH(std::optional<double>, pointSize);
        const platform::KdeFont font = platform::kdeFont(kdeglobals);
        QCOMPARE(font.family, family);
        QCOMPARE(font.pointSize, pointSize);
    }

    void textScale() {
        // GNOME's factor reaches X11 through the screen's resolution already.
        QCOMPARE(platform::gnomeTextScale(1.25, false), 1.0);
        // The flag says whether the program runs on Wayland; there the factor is applied in full.
        QCOMPARE(platform::gnomeTextScale(1.25, true), 1.25);
        QCOMPARE(platform::gnomeTextScale(std::nullopt, true), 1.0);
        // Scales are held between 0.5 and 3, so 20 comes out as 3.
        QCOMPARE(platform::gnomeTextScale(20, true), 3.0);
        // Plasma's default of 10 points counts as scale 1, and other sizes are divided by it: 12 /
        // 10 = 1.2.
        QCOMPARE(platform::kdeTextScale(10), 1.0);
        QCOMPARE(platform::kdeTextScale(12), 1.2);
        QCOMPARE(platform::kdeTextScale(std::nullopt), 1.0);
        // 1 / 10 = 0.1 is raised to the lower limit, and below, 100 / 10 = 10 is cut to the upper
        // one.
        QCOMPARE(platform::kdeTextScale(1), 0.5);
        QCOMPARE(platform::kdeTextScale(100), 3.0);
        // NaN compares false with both limits and would slip through a plain clamp, so it has to
        // be handled on its own.
        QCOMPARE(platform::gnomeTextScale(qQNaN(), true), 1.0);
        // The scale multiplies the screen's resolution: 96 * 1.25 = 120.
        QCOMPARE(platform::textDpi(96, 1.25), 120);
        QCOMPARE(platform::textDpi(144, 1), 144);
    }

    // Where the text scaling goes: Qt's factor for the whole window
    // while its scaling is on, the form's rule while it is off.
    void textScalingGoesWhereTheScalingIs_data() {
        QTest::addColumn<double>("textScale");
        QTest::addColumn<QByteArray>("enableHighDpiScaling");
        QTest::addColumn<QByteArray>("scaleFactor");
        // Empty means that QT_SCALE_FACTOR is to be left as it is. In each row at most one of this
        // and formScale carries the text scale; with both, text would grow twice.
        QTest::addColumn<QByteArray>("setScaleFactor");
        QTest::addColumn<double>("formScale");
        QTest::newRow("factor_1_changes_nothing")
            << 1.0 << QByteArray() << QByteArray("1.5") << QByteArray() << 1.0;
        QTest::newRow("gnome_large_text")
            << 1.25 << QByteArray() << QByteArray() << QByteArray("1.25") << 1.0;
        QTest::newRow("kde_12_points")
            << 1.2 << QByteArray() << QByteArray() << QByteArray("1.2") << 1.0;
        // The user's own factor is kept and multiplied: 1.5 * 1.25 = 1.875.
        QTest::newRow("times_the_users_factor")
            << 1.25 << QByteArray() << QByteArray("1.5") << QByteArray("1.875") << 1.0;
        QTest::newRow("scaling_asked_on")
            << 1.25 << QByteArray("1") << QByteArray() << QByteArray("1.25") << 1.0;
        QTest::newRow("not_a_number_leaves_it_on")
            << 1.25 << QByteArray("no") << QByteArray() << QByteArray("1.25") << 1.0;
        // 3 * 4 = 12 is held to 8.
        QTest::newRow("within_8") << 3.0 << QByteArray() << QByteArray("4") << QByteArray("8")
                                  << 1.0;
        // 0.5 * 0.5 = 0.25 is raised to 0.5.
        QTest::newRow("within_half")
            << 0.5 << QByteArray() << QByteArray("0.5") << QByteArray("0.5") << 1.0;
        // Qt ignores its scale factor while scaling is off, so the form takes the 1.25 itself and
        // the user's 1.5 stays out of it.
        QTest::newRow("scaling_off_form_rule")
            << 1.25 << QByteArray("0") << QByteArray("1.5") << QByteArray() << 1.25;
        // A leading space and hexadecimal still read as zero, which turns scaling off just as a
        // plain 0 does.
        QTest::newRow("scaling_off_hex_spaced")
            << 1.2 << QByteArray(" 0x0") << QByteArray() << QByteArray() << 1.2;
    }
    void textScalingGoesWhereTheScalingIs() {
        QFETCH(double, textScale);
        QFETCH(QByteArray, enableHighDpiScaling);
        QFETCH(QByteArray, scaleFactor);
        QFETCH(QByteArray, setScaleFactor);
        QFETCH(double, formScale);
        // The second pair of parentheses keeps the comma inside the braces from being taken by the
        // macro as another argument.
        QCOMPARE(platform::textScaling(textScale, enableHighDpiScaling, scaleFactor),
                 (platform::TextScaling{setScaleFactor, formScale}));
    }

    // The platform Qt will take, for GNOME's factor: on X it is in
    // Xft.dpi already.
    void platformBeforeStart_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("waylandAvailable");
        QTest::addColumn<bool>("wayland");
        // With no platform asked for, the session decides.
        QTest::newRow("wayland_session") << "" << true << true;
        QTest::newRow("x_session") << "" << false << false;
        QTest::newRow("asked_x") << "xcb" << true << false;
        QTest::newRow("asked_wayland") << "wayland" << true << true;
        QTest::newRow("asked_wayland_egl") << "wayland-egl" << true << true;
        // The first entry cannot be had, so the list falls through to xcb.
        QTest::newRow("list_wayland_first_unavailable") << "wayland;xcb" << false << false;
        QTest::newRow("list_x_first") << "xcb;wayland" << true << false;
        QTest::newRow("offscreen") << "offscreen" << true << false;
    }
    void platformBeforeStart() {
        QFETCH(QString, asked);
        QFETCH(bool, waylandAvailable);
        QFETCH(bool, wayland);
        QCOMPARE(platform::startsOnWayland(asked, waylandAvailable), wayland);
    }

    void gnomeKeysRead_data() {
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<DesktopFont>("font");
        QTest::newRow("wayland_large_text")
            << "Cantarell Bold 11" << 1.25 << true << DesktopFont{"Cantarell", 1.25};
        QTest::newRow("x11_large_text")
            << "Noto Sans 11" << 1.25 << false << DesktopFont{"Noto Sans", 1};
        QTest::newRow("no_family_named") << "Bold 11" << 1.0 << true << DesktopFont{general(), 1};
    }
    void gnomeKeysRead() {
        QFETCH(QString, fontName);
        QFETCH(double, factor);
        QFETCH(bool, wayland);
        QFETCH(DesktopFont, font);
        g_settings_set_string(interface, "font-name", fontName.toUtf8().constData());
        g_settings_set_double(interface, "text-scaling-factor", factor);
        // The keys are reset straight after the reading and before the comparisons, so that a
        // failing row leaves nothing behind for the next.
        const DesktopFont read = platform::readDesktopFont(Desktop::Gnome, wayland);
        g_settings_reset(interface, "font-name");
        g_settings_reset(interface, "text-scaling-factor");
        QCOMPARE(read.family, font.family);
        QCOMPARE(read.textScale, font.textScale);
    }

    // The user's kdeglobals before the system's; the system's where the
    // user's sets no font; Qt's general font where neither does.
    void kdeglobalsRead() {
        const QString users = QDir(user.path()).filePath("kdeglobals");
        const QString systems = QDir(system.path()).filePath("kdeglobals");
        write(systems, "[General]\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n");
        write(users, "[General]\nfont=Cantarell,12,-1,5,50,0,0,0,0,0\n");
        QCOMPARE(platform::readDesktopFont(Desktop::Kde, false), (DesktopFont{"Cantarell", 1.2}));
        // The file is still there but says nothing about a font, so the search goes on to the
        // system's, whose 10 points give scale 1.
        write(users, "[General]\nColorScheme=BreezeDark\n");
        QCOMPARE(platform::readDesktopFont(Desktop::Kde, true), (DesktopFont{"Noto Sans", 1}));
        QFile::remove(systems);
        QCOMPARE(platform::readDesktopFont(Desktop::Kde, false), (DesktopFont{general(), 1}));
        QFile::remove(users);
    }

    // Elsewhere neither desktop's settings count.
    void otherDesktopTakesTheGeneralFont() {
        // Both sources hold a family and a size that would show in the result if either were read:
        // KDE's 20 points alone would give a scale of 2.
        write(QDir(user.path()).filePath("kdeglobals"), "[General]\nfont=Cantarell,20\n");
        g_settings_set_string(interface, "font-name", "Cantarell 20");
        const DesktopFont read = platform::readDesktopFont(Desktop::Other, true);
        g_settings_reset(interface, "font-name");
        QFile::remove(QDir(user.path()).filePath("kdeglobals"));
        QCOMPARE(read, (DesktopFont{general(), 1}));
    }

    // Read before Qt starts (here after it has, which the reading
    // does not need): QT_SCALE_FACTOR set where the factor goes into
    // Qt's scaling, and the form's share of it kept for desktopFont().
    void readBeforeStart_data() {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QString>("platformAsked");
        QTest::addColumn<QByteArray>("enableHighDpiScaling");
        QTest::addColumn<QByteArray>("setScaleFactor");
        QTest::addColumn<DesktopFont>("font");
        // 12 points give 1.2, which goes to Qt's factor; the form's share is then 1, so the text
        // is not scaled twice.
        QTest::newRow("kde_12_points") << QByteArray("KDE") << "xcb" << QByteArray()
                                       << QByteArray("1.2") << DesktopFont{"Cantarell", 1};
        QTest::newRow("kde_scaling_off") << QByteArray("KDE") << "" << QByteArray("0")
                                         << QByteArray() << DesktopFont{"Cantarell", 1.2};
        // On X the factor of 1.25 counts as 1, so there is nothing to set.
        QTest::newRow("gnome_on_x") << QByteArray("GNOME") << "xcb" << QByteArray() << QByteArray()
                                    << DesktopFont{"Noto Sans", 1};
        QTest::newRow("other_reads_nothing") << QByteArray("XFCE") << "" << QByteArray()
                                             << QByteArray() << DesktopFont{general(), 1};
    }
    void readBeforeStart() {
        QFETCH(QByteArray, desktop);
        QFETCH(QString, platformAsked);
        QFETCH(QByteArray, enableHighDpiScaling);
        QFETCH(QByteArray, setScaleFactor);
        QFETCH(DesktopFont, font);
        // Both desktops' settings are in place for every row, with different families and scales,
        // so the result shows which of them was read.
        const QString users = QDir(user.path()).filePath("kdeglobals");
        write(users, "[General]\nfont=Cantarell,12,-1,5,50,0,0,0,0,0\n");
        g_settings_set_string(interface, "font-name", "Noto Sans 11");
        g_settings_set_double(interface, "text-scaling-factor", 1.25);
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        qputenv("QT_ENABLE_HIGHDPI_SCALING", enableHighDpiScaling);
        // A factor already in the environment would be multiplied into the one set, so the row has
        // to start without it.
        qunsetenv("QT_SCALE_FACTOR");
        platform::readTextScalingBeforeStart(platformAsked);
        // Both results are taken before the environment is put back, because the comparisons come
        // last.
        const QByteArray set = qgetenv("QT_SCALE_FACTOR");
        const DesktopFont read = platform::desktopFont();
        qunsetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        qunsetenv("XDG_CURRENT_DESKTOP");
        g_settings_reset(interface, "font-name");
        g_settings_reset(interface, "text-scaling-factor");
        QFile::remove(users);
        QCOMPARE(set, setScaleFactor);
        QCOMPARE(read, font);
    }

    // The application's font (Qt's own title bar, an error box) in
    // the desktop's family at the theme's size and weight (GNOME's bold and
    // 11 points not taken).
    void applicationFontTakesTheDesktopsFamily() {
        const QFont theme = QApplication::font();
        g_settings_set_string(interface, "font-name", "Noto Sans Bold 11");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        // The reading keeps the font that useDesktopFamily() then applies, so it comes first.
        // Asking for xcb keeps GNOME's text scaling at 1, out of this test's way.
        platform::readTextScalingBeforeStart("xcb");
        platform::useDesktopFamily();
        const QFont application = QApplication::font();
        const QMessageBox box(QMessageBox::Critical, "Veltrano", "text");
        qunsetenv("XDG_CURRENT_DESKTOP");
        g_settings_reset(interface, "font-name");
        // Read again with the desktop's variable gone, so that the font kept from GNOME's keys is
        // replaced.
        platform::readTextScalingBeforeStart("xcb");
        QGuiApplication::setFont(theme);
        QCOMPARE(application.family(), QStringLiteral("Noto Sans"));
        // Size and weight are compared with the font saved at the start, which shows that just the
        // family was changed.
        QCOMPARE(application.pointSizeF(), theme.pointSizeF());
        QCOMPARE(application.weight(), theme.weight());
        QCOMPARE(box.font().family(), QStringLiteral("Noto Sans"));
    }

  private:
    // Removed from disk together with their contents when the test object goes.
    QTemporaryDir user, system;
    GSettings* interface = nullptr;
};

// Creates the application object before any slot runs; the font database and the message box need
// one.
QTEST_MAIN(DesktopFontTest)
#include "desktopfont_test.moc"
