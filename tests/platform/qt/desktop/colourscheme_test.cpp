// The desktop's colour preferences read from each channel's values, the
// palette they ask for, and the contrast rules every palette is held to.
// Runs on Qt's offscreen platform; no desktop is asked.
#include <QtTest>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <utility>

#include "platform/qt/desktop/colourscheme.h"

using platform::ColourPreferences;
using platform::PaletteKind;
using platform::Scheme;

// Checks how desktop colour settings become a palette, in the order the data takes: raw portal,
// GNOME and KDE values are turned into ColourPreferences, merged by precedence, mapped to a
// PaletteKind, and the resulting palette is measured for contrast. QtTest pairs the slots by name:
// a slot ending in _data fills a table, and the slot without the suffix runs once per row and
// fetches its columns. Both value types are declared as metatypes because the table columns carry
// them. The last tests compare the calculated focus ring and outline with pixels that Qt's Fusion
// style really draws, so they need a running QApplication and shown widgets.
Q_DECLARE_METATYPE(ColourPreferences)
Q_DECLARE_METATYPE(PaletteKind)

namespace {

// The scheme and the contrast are separate optionals, and an empty one means that the source said
// nothing about it. This differs from stating the default: kLight and kNothing lead to the same
// palette, yet merge differently.
const ColourPreferences kNothing{};
const ColourPreferences kDark{Scheme::Dark, std::nullopt};
const ColourPreferences kLight{Scheme::Light, std::nullopt};
// High contrast without a scheme, as the portal gives it for contrast 1 and colour scheme 0.
const ColourPreferences kHigh{std::nullopt, true};
const ColourPreferences kHighLight{Scheme::Light, true};
const ColourPreferences kHighDark{Scheme::Dark, true};

// Tables name palettes by string and this looks them up while the row runs, when the application
// and its style exist. Any name other than the three tested gives the inverse palette, so a row
// for a new palette needs a branch here first.
QPalette paletteOf(const QString& name) {
    if (name == QLatin1String("toolkit")) return QApplication::style()->standardPalette();
    if (name == QLatin1String("dark")) return platform::darkPalette();
    if (name == QLatin1String("high contrast")) return platform::highContrastPalette();
    return platform::highContrastInversePalette();
}

}  // namespace

// The class has no fields; each slot builds the palettes and widgets it needs, so rows do not
// depend on one another. Renaming a test means renaming its _data slot too, or QFETCH finds no
// table.
class ColourSchemeTest : public QObject {
    Q_OBJECT
  private slots:
    void portalValues_data() {
        QTest::addColumn<int>("colorScheme");  // -1: the key is not there
        QTest::addColumn<int>("contrast");
        QTest::addColumn<ColourPreferences>("expected");
        // Keys that are present with the value 0 come out just like keys that are missing: both
        // preferences stay empty.
        QTest::newRow("no_preference") << 0 << 0 << kNothing;
        QTest::newRow("dark") << 1 << -1 << kDark;
        QTest::newRow("light") << 2 << -1 << kLight;
        QTest::newRow("high_contrast") << 0 << 1 << kHigh;
        QTest::newRow("dark_and_high") << 1 << 1 << kHighDark;
        QTest::newRow("unknown_values_say_nothing") << 7 << 9 << kNothing;
        QTest::newRow("no_keys") << -1 << -1 << kNothing;
    }
    void portalValues() {
        QFETCH(int, colorScheme);
        QFETCH(int, contrast);
        QFETCH(ColourPreferences, expected);
        // Only negative numbers become an absent key; 0 stays a real value. The row "dark" thus
        // passes 1 and nullopt, while "no_preference" passes 0 and 0.
        const auto value = [](int v) { return v < 0 ? std::nullopt : std::optional<uint>(v); };
        QCOMPARE(platform::portalPreferences(value(colorScheme), value(contrast)), expected);
    }

    void gnomeKeys_data() {
        QTest::addColumn<QString>("colorScheme");
        QTest::addColumn<QString>("gtkTheme");
        QTest::addColumn<int>("highContrast");  // -1: no such key (older GNOME)
        QTest::addColumn<ColourPreferences>("expected");
        // The switch is there but off (0), and the expected contrast is still empty rather than
        // false: an off switch states no preference.
        QTest::newRow("defaults") << "default"
                                  << "Adwaita" << 0 << kNothing;
        QTest::newRow("prefer_dark") << "prefer-dark"
                                     << "Adwaita" << 0 << kDark;
        QTest::newRow("prefer_light") << "prefer-light"
                                      << "Adwaita" << 0 << kLight;
        // The colour scheme key says nothing here, so the theme's name alone makes it dark.
        QTest::newRow("adwaita_dark_theme") << "default"
                                            << "Adwaita-dark" << 0 << kDark;
        QTest::newRow("a11y_switch") << "default"
                                     << "Adwaita" << 1 << kHigh;
        // The theme's name supplies both halves, light and high contrast, although the switch is
        // off.
        QTest::newRow("high_contrast_theme") << "default"
                                             << "HighContrast" << 0 << kHighLight;
        // A high-contrast theme outranks the colour scheme key: prefer-light is set, but the
        // inverse theme makes the result dark.
        QTest::newRow("inverse_theme_over_prefer_light") << "prefer-light"
                                                         << "HighContrastInverse" << 0 << kHighDark;
        // The two halves come from different keys: dark from the colour scheme, high contrast from
        // the switch. Plain Adwaita does not count as a wish for light.
        QTest::newRow("prefer_dark_over_light_theme") << "prefer-dark"
                                                      << "Adwaita" << 1 << kHighDark;
        QTest::newRow("schema_missing") << ""
                                        << "" << -1 << kNothing;
    }
    void gnomeKeys() {
        QFETCH(QString, colorScheme);
        QFETCH(QString, gtkTheme);
        QFETCH(int, highContrast);
        QFETCH(ColourPreferences, expected);
        // Three states from one column: -1 is a missing key, 0 is off and 1 is on.
        const std::optional<bool> high =
            highContrast < 0 ? std::nullopt : std::optional<bool>(highContrast == 1);
        QCOMPARE(platform::gnomePreferences(colorScheme, gtkTheme, high), expected);
    }

    void kdeglobals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ColourPreferences>("expected");
        QTest::newRow("breeze_light") << "[General]\nColorScheme=BreezeLight\n\n[Colors:Window]\n"
                                         "BackgroundNormal=239,240,241\nForegroundNormal=35,38,41\n"
                                      << kLight;
        // The name "Custom" tells nothing, so the window colours decide: a background of 32,35,38
        // under text of 252,252,252 is dark. The groups also stand in the other order than in the
        // row above, so the reader must not depend on it.
        QTest::newRow("breeze_dark_by_its_colours")
            << "[Colors:Window]\nBackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n"
               "[General]\nColorScheme=Custom\n"
            << kDark;
        QTest::newRow("name_alone") << "[General]\nColorScheme=BreezeDark\n" << kDark;
        // Each half has its own source: the name gives the high contrast, the black background
        // under white text gives the dark scheme.
        QTest::newRow("high_contrast_name")
            << "[General]\nColorScheme=BreezeHighContrast\n[Colors:Window]\n"
               "BackgroundNormal=0,0,0\nForegroundNormal=255,255,255\n"
            << kHighDark;
        // 300 is above the 255 a component can hold, so the background is not used at all. Had it
        // been clamped or cut, 0,0,255 under white text could pass for a dark scheme; instead the
        // name Breeze gives light.
        QTest::newRow("colour_out_of_range_falls_back_to_the_name")
            << "[General]\nColorScheme=Breeze\n[Colors:Window]\n"
               "BackgroundNormal=0,0,300\nForegroundNormal=255,255,255\n"
            << kLight;
        // White on black, but for buttons: the window's group is the one that tells the scheme, so
        // this says nothing.
        QTest::newRow("other_groups_ignored")
            << "[Colors:Button]\nBackgroundNormal=0,0,0\nForegroundNormal=255,255,255\n"
            << kNothing;
        QTest::newRow("empty_file") << "" << kNothing;
    }
    void kdeglobals() {
        QFETCH(QString, text);
        QFETCH(ColourPreferences, expected);
        QCOMPARE(platform::kdePreferences(text), expected);
    }

    // The first channel that states a preference decides it.
    void channelsMerged() {
        // The first argument's scheme stands and its empty contrast is filled from the second:
        // light with nothing, merged with dark and high, gives light and high.
        QCOMPARE(platform::merged(kLight, kHighDark), kHighLight);
        QCOMPARE(platform::merged(kNothing, kDark), kDark);
        QCOMPARE(platform::merged(kHigh, kNothing), kHigh);
    }

    // The portal before GNOME's keys before KDE's scheme, each preference
    // on its own, where they disagree.
    void channelPrecedence_data() {
        QTest::addColumn<ColourPreferences>("portal");
        QTest::addColumn<ColourPreferences>("gnome");
        QTest::addColumn<ColourPreferences>("kde");
        QTest::addColumn<ColourPreferences>("expected");
        QTest::newRow("portal_dark_over_gnome_light") << kDark << kLight << kNothing << kDark;
        // The portal's light beats GNOME's dark, but the portal is silent on contrast, so GNOME's
        // high contrast still counts. Taking the first channel that says anything as a whole would
        // lose it.
        QTest::newRow("portal_light_over_gnome_dark_gnome_contrast")
            << kLight << kHighDark << kNothing << kHighLight;
        QTest::newRow("gnome_light_over_kde_dark") << kNothing << kLight << kDark << kLight;
        QTest::newRow("portal_dark_over_kde_light") << kDark << kNothing << kLight << kDark;
        QTest::newRow("kde_contrast_where_none_other_says")
            << kLight << kDark << kHighDark << kHighLight;
        QTest::newRow("nothing_said") << kNothing << kNothing << kNothing << kNothing;
    }
    void channelPrecedence() {
        QFETCH(ColourPreferences, portal);
        QFETCH(ColourPreferences, gnome);
        QFETCH(ColourPreferences, kde);
        QFETCH(ColourPreferences, expected);
        // The order in this list is the precedence, highest first.
        QCOMPARE(platform::desktopPreferences({portal, gnome, kde}), expected);
    }

    // GNOME's keys are read where XDG_CURRENT_DESKTOP names GNOME among its
    // desktops, in any case, and nowhere else.
    void gnomeSession_data() {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<bool>("gnome");
        QTest::newRow("gnome") << "GNOME" << true;
        QTest::newRow("ubuntu") << "ubuntu:GNOME" << true;
        QTest::newRow("lower_case") << "gnome" << true;
        // Entries between the colons are compared whole. A search for the substring would accept
        // this one, while "ubuntu:GNOME" matches by its second entry.
        QTest::newRow("a_name_that_holds_gnome") << "GNOME-Classic" << false;
        QTest::newRow("kde") << "KDE" << false;
        QTest::newRow("cinnamon") << "X-Cinnamon" << false;
        QTest::newRow("unset") << "" << false;
    }
    void gnomeSession() {
        QFETCH(QString, currentDesktop);
        QFETCH(bool, gnome);
        QCOMPARE(platform::gnomeSession(currentDesktop), gnome);
    }

    void paletteChosen_data() {
        QTest::addColumn<ColourPreferences>("preferences");
        QTest::addColumn<PaletteKind>("expected");
        QTest::newRow("nothing_keeps_the_toolkit") << kNothing << PaletteKind::Toolkit;
        // Light has no palette of its own: it gives the same kind as no preference.
        QTest::newRow("light_keeps_the_toolkit") << kLight << PaletteKind::Toolkit;
        QTest::newRow("dark") << kDark << PaletteKind::Dark;
        // Without a scheme, high contrast falls to the same kind as with light; only a stated dark
        // picks the inverse.
        QTest::newRow("high_contrast") << kHigh << PaletteKind::HighContrast;
        QTest::newRow("high_contrast_light") << kHighLight << PaletteKind::HighContrast;
        QTest::newRow("high_contrast_dark") << kHighDark << PaletteKind::HighContrastInverse;
    }
    void paletteChosen() {
        QFETCH(ColourPreferences, preferences);
        QFETCH(PaletteKind, expected);
        QCOMPARE(platform::paletteFor(preferences), expected);
    }

    // The text contrast each kind is held to, and its palette meets it: the
    // high-contrast kinds 7:1, the others 4.5:1.
    void contrastPerKind_data() {
        QTest::addColumn<PaletteKind>("kind");
        QTest::addColumn<double>("target");
        // The targets are written as numbers, not as the constants used in rulesHeld, so that a
        // changed constant fails here.
        QTest::newRow("toolkit") << PaletteKind::Toolkit << 4.5;
        QTest::newRow("dark") << PaletteKind::Dark << 4.5;
        QTest::newRow("high_contrast") << PaletteKind::HighContrast << 7.0;
        QTest::newRow("inverse") << PaletteKind::HighContrastInverse << 7.0;
    }
    void contrastPerKind() {
        QFETCH(PaletteKind, kind);
        QFETCH(double, target);
        QCOMPARE(platform::textContrastFor(kind), target);
        const QPalette held = platform::heldPalette(kind, QApplication::style()->standardPalette());
        using R = QPalette::ColorRole;
        // The disabled group is left out: these minimums are not asked of it.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            // The first entry spells out std::pair so that the list's element type can be deduced;
            // the bare braces after it convert to that type.
            for (auto [text, background] : {std::pair{R::Text, R::Base},
                                            {R::WindowText, R::Window},
                                            {R::HighlightedText, R::Highlight}}) {
                QVERIFY2(platform::contrastRatio(held.color(g, text), held.color(g, background)) >=
                             target,
                         qPrintable(held.color(g, text).name() + u' ' +
                                    held.color(g, background).name()));
            }
        }
    }

    void luminanceAndRatio() {
        // The lighter colour's luminance plus 0.05 over the darker's plus 0.05: 1.05 / 0.05 = 21
        // for white and black. Black comes first here, so the function must order the two itself,
        // or this would be 1/21.
        QCOMPARE(platform::contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(platform::contrastRatio(Qt::white, Qt::white), 1.0);
        // Qt's selection, white on #308cc6, and its labels.
        QCOMPARE(qRound(platform::contrastRatio(Qt::white, QColor(0x30, 0x8c, 0xc6)) * 100), 369);
        // #efefef has a luminance of about 0.863, so 0.913 / 0.05 = 18.26. Rounding at hundredths
        // keeps the comparison clear of the last digits of the floating-point result.
        QCOMPARE(qRound(platform::contrastRatio(Qt::black, QColor(0xef, 0xef, 0xef)) * 100), 1826);
    }

    // Every palette, once held to the rules, meets them in the active and
    // inactive groups; colours change only where a pair fell short.
    void rulesHeld_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<double>("text");
        QTest::addColumn<bool>("highlightChanges");
        // The highlight has to move here: white on Qt's selection blue reaches 3.69, as
        // luminanceAndRatio shows, short of the 4.5 asked for.
        QTest::newRow("toolkit") << "toolkit" << platform::kTextContrast << true;
        QTest::newRow("dark") << "dark" << platform::kTextContrast << true;
        QTest::newRow("high_contrast") << "high contrast" << platform::kHighTextContrast << true;
        QTest::newRow("inverse") << "inverse" << platform::kHighTextContrast << true;
        // Already enough: nothing moves.
        QTest::newRow("high_contrast_at_4.5")
            << "high contrast" << platform::kTextContrast << false;
    }
    void rulesHeld() {
        QFETCH(QString, palette);
        QFETCH(double, text);
        QFETCH(bool, highlightChanges);
        const QPalette before = paletteOf(palette);
        // The adjusted palette is a separate value, so the original stays at hand to tell what
        // moved.
        const QPalette after = platform::withContrast(before, text);
        using R = QPalette::ColorRole;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            const auto ratio = [&](R a, R b) {
                return platform::contrastRatio(after.color(g, a), after.color(g, b));
            };
            QVERIFY(ratio(R::WindowText, R::Window) >= text);
            // Window text is measured on the button colour as well as on the window, so a text
            // colour that suits one background alone is not enough.
            QVERIFY(ratio(R::WindowText, R::Button) >= text);
            QVERIFY(ratio(R::Text, R::Base) >= text);
            QVERIFY(ratio(R::ButtonText, R::Button) >= text);
            QVERIFY2(ratio(R::HighlightedText, R::Highlight) >= text,
                     qPrintable(after.color(g, R::Highlight).name()));
            // The ring is worked out from the adjusted palette, not read from a role, so a change
            // to the highlight can break this check even where the selected text stays readable.
            const QColor ring = platform::focusRingOf(after, g);
            // The ring has to stand out from the plain outline as well as from the three
            // backgrounds; otherwise a focused field could hardly be told from an unfocused one.
            for (const QColor& around : {platform::outlineOf(after, g), after.color(g, R::Window),
                                         after.color(g, R::Base), after.color(g, R::Button)}) {
                QVERIFY2(platform::contrastRatio(ring, around) >= platform::kFocusContrast,
                         qPrintable(ring.name() + u' ' + around.name()));
            }
            // The backgrounds are the desktop's.
            for (R role : {R::Window, R::Base, R::Button}) {
                // With the backgrounds fixed, a pair that falls short can be mended only through
                // its text or the highlight.
                QCOMPARE(after.color(g, role), before.color(g, role));
            }
        }
        // This works both ways: a row expecting true fails if the highlight was left alone, and
        // one expecting false fails if a palette that already met the rules was touched.
        QCOMPARE(after.color(QPalette::Active, R::Highlight) !=
                     before.color(QPalette::Active, R::Highlight),
                 highlightChanges);
        // Disabled text is meant to look faint, so it keeps its colour.
        QCOMPARE(after.color(QPalette::Disabled, R::Text),
                 before.color(QPalette::Disabled, R::Text));
    }

    // The model against Fusion itself: fields drawn by Qt's Fusion style,
    // one focused and one not, have their bottom edge in the ring's and the
    // edge's colours: Qt's own light highlight, whose darkened value stays at
    // most 160, and a bright and a dark desktop's, whose value exceeds it (the
    // lightness is then set to 160).
    void ringAsFusionDrawsIt_data() {
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("window");
        // A colour's value is its largest component: 198 here, 255 and 218 in the rows below.
        // Darkening brings the first to 160 or less, while the other two stay above and take the
        // branch that sets the lightness.
        QTest::newRow("toolkit") << QColor(48, 140, 198) << QColor(239, 239, 239);
        QTest::newRow("bright_highlight") << QColor(120, 220, 255) << QColor(239, 239, 239);
        QTest::newRow("dark") << QColor(42, 130, 218) << QColor(53, 53, 53);
    }
    void ringAsFusionDrawsIt() {
        QFETCH(QColor, highlight);
        QFETCH(QColor, window);
        // Declared before the form so that it is destroyed after it: setStyle does not take
        // ownership, and the fields use the style as long as they live.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY(fusion);
        QPalette palette = fusion->standardPalette();
        // Without a group, setColor writes all groups, so active and inactive share these two
        // colours.
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::Window, window);
        QWidget form;
        form.setPalette(palette);
        auto* focused = new QLineEdit(&form);
        auto* unfocused = new QLineEdit(&form);
        // Moved down so that the two fields do not lie on top of each other.
        unfocused->move(0, 40);
        for (QLineEdit* field : {focused, unfocused}) field->setStyle(fusion.get());
        form.show();
        form.activateWindow();
        focused->setFocus();
        // Window activation and focus arrive through the event loop, so the test waits for them; a
        // picture taken earlier could show the field without its ring.
        QTRY_VERIFY(focused->hasFocus());
        const auto bottomEdge = [](QLineEdit* field) {
            const QImage shot = field->grab().toImage();
            // The middle of the last pixel row is clear of the rounded corners, where the edge is
            // blended with what lies behind it.
            return shot.pixelColor(shot.width() / 2, shot.height() - 1);
        };
        // The fields choose their colour group by whether the window is active, and the calculated
        // colours must be taken from the same one.
        const QPalette::ColorGroup group =
            form.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        // Names are compared, not QColor objects: equality of QColor also looks at the colour
        // model and the 16-bit components, so an HSL colour would differ from the same pixel read
        // back as RGB.
        QCOMPARE(bottomEdge(focused).name(), platform::focusRingOf(palette, group).name());
        QCOMPARE(bottomEdge(unfocused).name(), platform::outlineOf(palette, group).name());
    }

    // Qt's light selection: the highlight darkens (the text stays
    // white) until the ring around a focused field stands out 3:1.
    void toolkitSelectionDarkens() {
        const QPalette before = QApplication::style()->standardPalette();
        const QPalette after = platform::withContrast(before, platform::kTextContrast);
        // With white text kept, 4.5:1 needs a highlight luminance of at most 1.05 / 4.5 - 0.05,
        // about 0.183; Qt's blue starts near 0.235, so darkening is the way there.
        QCOMPARE(after.color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
        QVERIFY(platform::relativeLuminance(after.color(QPalette::Active, QPalette::Highlight)) <
                platform::relativeLuminance(before.color(QPalette::Active, QPalette::Highlight)));
        // The same hue means that the selection stays recognisably the desktop's blue, just
        // deeper.
        QCOMPARE(after.color(QPalette::Active, QPalette::Highlight).hue(),
                 before.color(QPalette::Active, QPalette::Highlight).hue());
    }
};

// Creates the QApplication that the styles, palettes and widgets above need, then runs the slots.
// The moc output is included after it because the Q_OBJECT class is defined in this source file,
// not in a header.
QTEST_MAIN(ColourSchemeTest)
#include "colourscheme_test.moc"
