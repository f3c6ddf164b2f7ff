// The colours the window is drawn in, decided without a desktop: what each of
// the desktop's channels says about its colour scheme and contrast, which
// palette that asks for, the palettes for dark and high contrast, and the
// contrast rules (WCAG 2 relative luminance) that the chosen palette is held
// to. desktopcolours.h reads the channels and applies the result.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

enum class Scheme { Light, Dark };

// What one channel of the desktop says; an empty field says nothing.
struct ColourPreferences {
    std::optional<Scheme> scheme;
    std::optional<bool> highContrast;

    bool operator==(const ColourPreferences&) const = default;
};

// The channels in order of precedence: each field is taken from the first
// channel that states it.
ColourPreferences merged(const ColourPreferences& first, const ColourPreferences& second);

// The XDG settings portal, namespace org.freedesktop.appearance:
// color-scheme (0 no preference, 1 dark, 2 light) and, where the portal has
// it, contrast (0 no preference, 1 high). Other values say nothing.
ColourPreferences portalPreferences(std::optional<uint> colorScheme, std::optional<uint> contrast);

// GNOME's keys: org.gnome.desktop.interface color-scheme ("default",
// "prefer-dark", "prefer-light") and gtk-theme (HighContrast, HighContrastInverse,
// a name ending in "-dark" such as Adwaita-dark), and
// org.gnome.desktop.a11y.interface high-contrast. A key that is not there is
// empty; "default", a plain theme and high-contrast off say nothing.
ColourPreferences gnomePreferences(const QString& colorScheme, const QString& gtkTheme,
                                   std::optional<bool> highContrast);

// Whether GNOME's keys are read, by the session's XDG_CURRENT_DESKTOP: where
// GNOME is the desktop, or one built on it that says so ("ubuntu:GNOME",
// "GNOME-Classic:GNOME"); only GNOME's desktop sets them.
bool gnomeSession(const QString& currentDesktop);

// KDE Plasma's colour scheme, from the text of kdeglobals: dark when the
// window's background ([Colors:Window] BackgroundNormal) is darker than its
// text (ForegroundNormal), else light; high contrast when the scheme's name
// ([General] ColorScheme) says HighContrast. Without those entries (no file,
// another desktop's) it says nothing.
ColourPreferences kdePreferences(const QString& kdeglobals);

// What each channel says, and the desktop's preferences from them: the
// portal first, then GNOME's keys, then KDE's colour scheme (merged).
struct ChannelPreferences {
    ColourPreferences portal;
    ColourPreferences gnome;
    ColourPreferences kde;
};
ColourPreferences desktopPreferences(const ChannelPreferences& channels);

// The palette a set of preferences asks for. Toolkit: Qt's own, where
// the desktop asks for nothing beyond it (no preference, or light at normal
// contrast).
enum class PaletteKind { Toolkit, Dark, HighContrast, HighContrastInverse };
PaletteKind paletteFor(const ColourPreferences& preferences);
const char* paletteName(PaletteKind kind);

// The palettes for dark and the two high-contrast kinds, before the contrast
// rules; Qt's own is the application's palette at start.
QPalette darkPalette();
QPalette highContrastPalette();
QPalette highContrastInversePalette();

// WCAG 2: relative luminance (0 black to 1 white) and contrast ratio (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// The least contrast of every text on its background (4.5:1, 7:1 in high
// contrast) and of a focus indicator against what surrounds it (3:1).
constexpr double kTextContrast = 4.5;
constexpr double kHighTextContrast = 7.0;
constexpr double kFocusContrast = 3.0;

// The colour with the hue and saturation of `colour` and the nearest HSL
// lightness, darker or lighter as `darker` says, for which `enough` holds;
// black or white when none does.
QColor nearestLightness(const QColor& colour, bool darker,
                        const std::function<bool(const QColor&)>& enough);

// What Qt's Fusion style draws a focused field's and button's edge in, and
// an unfocused one's, as QFusionStylePrivate's highlightedOutline and outline
// (qfusionstyle_p_p.h, Qt 6.4) find them: the highlight's HSV value times 0.8
// (darker(125)), and when that value exceeds 160 its HSL lightness set to 160
// (darker or lighter); and the window's value times 1/1.4, about 0.714
// (darker(140)).
QColor focusRingOf(const QPalette& palette, QPalette::ColorGroup group);
QColor outlineOf(const QPalette& palette, QPalette::ColorGroup group);

// The palette with its colours changed only where a pair falls short of the
// rules, in the active and inactive groups (disabled text is exempt):
// - the focus ring against the unfocused edge and the window, 3:1: the
//   highlight moves away from the window's lightness;
// - the selected text on the highlight: the highlight moves away from the
//   selected text as far as the ring allows (on a light window it darkens);
//   where that is not enough (a dark window, whose ring wants a light
//   highlight), the selected text takes the window's side, black on a dark
//   window and white on a light one, and the highlight moves away from it;
// - the window's, the fields' and the button's text on their background: the
//   text moves away from the background.
QPalette withContrast(QPalette palette, double textContrast);

// The least contrast of text that a kind of palette is held to: the
// high-contrast kinds kHighTextContrast, the others kTextContrast.
double textContrastFor(PaletteKind kind);

// The palette of the kind, held to the rules at its text contrast; `toolkit`
// is the application's palette at start.
QPalette heldPalette(PaletteKind kind, const QPalette& toolkit);

}  // namespace platform
