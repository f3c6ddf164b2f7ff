// The desktop's channels followed while the program runs: GNOME's keys
// (GSettings on its memory back end, set here as GNOME's settings set them)
// and KDE's kdeglobals (in a configuration folder of the test's own), each
// change turning into the application's palette, and back. No portal runs;
// none is started. Runs on Qt's offscreen platform.
#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/qt/desktop/colourscheme.h"
#include "platform/qt/desktop/desktopcolours.h"

#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

using platform::PaletteKind;

Q_DECLARE_METATYPE(PaletteKind)

namespace {

const char kDarkKde[] = "[General]\nColorScheme=BreezeDark\n[Colors:Window]\n"
                        "BackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n";
const char kLightKde[] = "[General]\nColorScheme=BreezeLight\n[Colors:Window]\n"
                         "BackgroundNormal=239,240,241\nForegroundNormal=35,38,41\n";
const char kHighContrastKde[] = "[General]\nColorScheme=BreezeHighContrast\n";

// The window colour of every palette the application takes while it lives,
// and how often the window is drawn.
class PalettesTaken : public QObject {
  public:
    explicit PalettesTaken(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            windows.append(QApplication::palette().color(QPalette::Window));
        if (watched == window_ && event->type() == QEvent::Paint) ++paints;
        return false;
    }
    QList<QColor> windows;
    int paints = 0;

  private:
    QWidget* window_;
};

}  // namespace

class DesktopColoursTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        toolkit = QApplication::palette();
        for (const char* schema :
             {"org.gnome.desktop.interface", "org.gnome.desktop.a11y.interface"}) {
            GSettingsSchema* found = g_settings_schema_source_lookup(
                g_settings_schema_source_get_default(), schema, TRUE);
            QVERIFY2(found, "GNOME's schemas are not installed (gsettings-desktop-schemas)");
            g_settings_schema_unref(found);
        }
        interface = g_settings_new("org.gnome.desktop.interface");
        a11y = g_settings_new("org.gnome.desktop.a11y.interface");
    }
    void cleanupTestCase() {
        if (interface) g_object_unref(interface);
        if (a11y) g_object_unref(a11y);
    }
    void init() {
        g_settings_reset(interface, "color-scheme");
        g_settings_reset(interface, "gtk-theme");
        g_settings_reset(a11y, "high-contrast");
        QFile::remove(config.filePath(QStringLiteral("kdeglobals")));
        QApplication::setPalette(toolkit);
    }

    // Where nothing is said, Qt's palette stays, held to the rules.
    void nothingSaidKeepsTheToolkit() {
        platform::DesktopColours colours;
        QCOMPARE(colours.kind(), PaletteKind::Toolkit);
        QCOMPARE(QApplication::palette(), platform::withContrast(toolkit, platform::kTextContrast));
    }

    void gnomeKeysFollowed_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<PaletteKind>("expected");
        QTest::addColumn<QColor>("window");
        QTest::newRow("prefer_dark")
            << "color-scheme"
            << "prefer-dark" << PaletteKind::Dark << QColor(0x35, 0x35, 0x35);
        QTest::newRow("adwaita_dark")
            << "gtk-theme"
            << "Adwaita-dark" << PaletteKind::Dark << QColor(0x35, 0x35, 0x35);
        QTest::newRow("a11y_high_contrast")
            << "high-contrast"
            << "true" << PaletteKind::HighContrast << QColor(Qt::white);
        QTest::newRow("inverse_theme")
            << "gtk-theme"
            << "HighContrastInverse" << PaletteKind::HighContrastInverse << QColor(Qt::black);
    }
    // Set while the program runs, then reset: the palette follows there and
    // back.
    void gnomeKeysFollowed() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(PaletteKind, expected);
        QFETCH(QColor, window);
        platform::DesktopColours colours;
        const QPalette start = QApplication::palette();
        GSettings* settings = key == QLatin1String("high-contrast") ? a11y : interface;
        const QByteArray name = key.toUtf8();
        if (value == QLatin1String("true")) {
            g_settings_set_boolean(settings, name.constData(), TRUE);
        } else {
            g_settings_set_string(settings, name.constData(), value.toUtf8().constData());
        }
        QTRY_COMPARE(colours.kind(), expected);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
        g_settings_reset(settings, name.constData());
        QTRY_COMPARE(colours.kind(), PaletteKind::Toolkit);
        QCOMPARE(QApplication::palette(), start);
    }

    // From dark to high contrast as GNOME's settings switch: the scheme reset,
    // then the key (each its own change). The application takes one palette, the
    // high-contrast one, and not Qt's on the way; the window is
    // drawn in it, and drawn once more a while later (a compositor may have
    // kept the frame before).
    void oneSwitchOnePalette() {
        g_settings_set_string(interface, "color-scheme", "prefer-dark");
        platform::DesktopColours colours;
        QCOMPARE(colours.kind(), PaletteKind::Dark);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PalettesTaken taken(&window);
        g_settings_reset(interface, "color-scheme");
        g_settings_set_boolean(a11y, "high-contrast", TRUE);
        QTRY_COMPARE(colours.kind(), PaletteKind::HighContrast);
        QCOMPARE(taken.windows, QList<QColor>{QColor(Qt::white)});
        QTRY_VERIFY(taken.paints > 0);
        const int drawn = taken.paints;
        QTRY_VERIFY_WITH_TIMEOUT(taken.paints > drawn, platform::DesktopColours::kRedrawMs * 3);
    }

    // The palette the program is drawn in holds every text to 4.5:1, 7:1 in
    // high contrast, and goes no further than the nearest colour that holds:
    // in Qt's palette a grey window text on white (#949494, 3.03:1)
    // becomes #767676 (4.54:1); high contrast's selection (white on #1a5fb4,
    // 6.3:1) darkens to 7:1.
    void contrastTargetHeld_data() {
        QTest::addColumn<QString>("key");  // set before the start; empty: none
        QTest::addColumn<QString>("value");
        QTest::addColumn<PaletteKind>("kind");
        QTest::addColumn<double>("target");
        QTest::newRow("toolkit") << ""
                                 << "" << PaletteKind::Toolkit << 4.5;
        QTest::newRow("high_contrast") << "high-contrast"
                                       << "true" << PaletteKind::HighContrast << 7.0;
        QTest::newRow("inverse") << "gtk-theme"
                                 << "HighContrastInverse" << PaletteKind::HighContrastInverse
                                 << 7.0;
    }
    void contrastTargetHeld() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(PaletteKind, kind);
        QFETCH(double, target);
        using R = QPalette::ColorRole;
        QPalette grey = toolkit;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            grey.setColor(g, R::Window, Qt::white);
            grey.setColor(g, R::Button, Qt::white);
            grey.setColor(g, R::WindowText, QColor(0x94, 0x94, 0x94));
        }
        QApplication::setPalette(grey);
        if (key == QLatin1String("high-contrast"))
            g_settings_set_boolean(a11y, "high-contrast", TRUE);
        if (key == QLatin1String("gtk-theme"))
            g_settings_set_string(interface, "gtk-theme", value.toUtf8().constData());
        platform::DesktopColours colours;
        QCOMPARE(colours.kind(), kind);
        const QPalette after = QApplication::palette();
        double least = 21;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            for (const auto& [text, back] : {std::pair{R::WindowText, R::Window},
                                             {R::WindowText, R::Button},
                                             {R::Text, R::Base},
                                             {R::ButtonText, R::Button},
                                             {R::HighlightedText, R::Highlight}}) {
                const double ratio =
                    platform::contrastRatio(after.color(g, text), after.color(g, back));
                QVERIFY2(ratio >= target, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                         .arg(after.color(g, text).name(),
                                                              after.color(g, back).name())
                                                         .arg(ratio)));
                least = std::min(least, ratio);
            }
        }
        QVERIFY2(least < target + 0.25, qPrintable(QString::number(least)));
        if (kind == PaletteKind::Toolkit) {
            QCOMPARE(after.color(QPalette::Active, R::WindowText), QColor(0x76, 0x76, 0x76));
            QCOMPARE(after.color(QPalette::Inactive, R::WindowText), QColor(0x76, 0x76, 0x76));
        }
    }

    // kdeglobals read at start, and followed as KDE replaces it.
    void kdeSchemeFollowed() {
        writeKde(kDarkKde);
        platform::DesktopColours colours;
        QCOMPARE(colours.kind(), PaletteKind::Dark);
        writeKde(kLightKde);
        QTRY_COMPARE(colours.kind(), PaletteKind::Toolkit);
        writeKde(kHighContrastKde);
        QTRY_COMPARE(colours.kind(), PaletteKind::HighContrast);
        QFile::remove(config.filePath(QStringLiteral("kdeglobals")));
        QTRY_COMPARE(colours.kind(), PaletteKind::Toolkit);
    }

    // GNOME's keys come before KDE's scheme; what GNOME leaves unsaid KDE
    // may say.
    void gnomeBeforeKde() {
        writeKde(kDarkKde);
        g_settings_set_string(interface, "color-scheme", "prefer-light");
        platform::DesktopColours colours;
        QCOMPARE(colours.kind(), PaletteKind::Toolkit);
        g_settings_set_boolean(a11y, "high-contrast", TRUE);
        QTRY_COMPARE(colours.kind(), PaletteKind::HighContrast);
        g_settings_reset(interface, "color-scheme");
        QTRY_COMPARE(colours.kind(), PaletteKind::HighContrastInverse);
    }

  private:
    void writeKde(const char* text) {
        QSaveFile file(config.filePath(QStringLiteral("kdeglobals")));  // replaced, as KDE does
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        QVERIFY(file.commit());
    }

    QTemporaryDir config;
    QPalette toolkit;
    GSettings* interface = nullptr;
    GSettings* a11y = nullptr;
};

QTEST_MAIN(DesktopColoursTest)
#include "desktopcolours_test.moc"
