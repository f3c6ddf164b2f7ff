/*
 * Turns the desktop's colour settings into a palette whose texts, selection and focus ring are
 * moved towards a minimum contrast. Readers for the portal, GNOME and KDE each fill a
 * ColourPreferences, leaving a field unset where their source says nothing; desktopPreferences
 * merges the three, paletteFor picks a kind, and heldPalette sends that kind's colours through
 * withContrast. No state is kept between calls. Within one colour group the order matters: the
 * highlight is settled first, against backgrounds that stay fixed, and the texts on those
 * backgrounds follow.
 */
#include "platform/qt/desktop/colourscheme.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform {

// Each field is merged on its own: a portal that says only Dark and a GNOME theme that says Light
// with high contrast give Dark with high contrast. The readers here never store false in
// highContrast, so one source is enough to turn it on.
ColourPreferences merged(const ColourPreferences& first, const ColourPreferences& second) {
    return {first.scheme ? first.scheme : second.scheme,
            first.highContrast ? first.highContrast : second.highContrast};
}

ColourPreferences portalPreferences(std::optional<uint> colorScheme, std::optional<uint> contrast) {
    // An absent setting compares unequal to every number, so it ends like 0 or an unknown value:
    // the field stays unset and the next source decides.
    ColourPreferences p;
    if (colorScheme == 1u) p.scheme = Scheme::Dark;
    if (colorScheme == 2u) p.scheme = Scheme::Light;
    if (contrast == 1u) p.highContrast = true;
    return p;
}

ColourPreferences gnomePreferences(const QString& colorScheme, const QString& gtkTheme,
                                   std::optional<bool> highContrast) {
    ColourPreferences p;
    // The high-contrast themes say both; the theme's own scheme comes before
    // color-scheme, which GTK 3 does not follow.
    if (gtkTheme.compare(QLatin1String("HighContrast"), Qt::CaseInsensitive) == 0) {
        // Wins even over prefer-dark, since the theme's name is tested first.
        p = {Scheme::Light, true};
    } else if (gtkTheme.compare(QLatin1String("HighContrastInverse"), Qt::CaseInsensitive) == 0) {
        p = {Scheme::Dark, true};
    } else if (colorScheme == QLatin1String("prefer-dark")) {
        p.scheme = Scheme::Dark;
    } else if (colorScheme == QLatin1String("prefer-light")) {
        p.scheme = Scheme::Light;
    } else if (gtkTheme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive)) {
        // Reached only when color-scheme states no preference: Adwaita-dark with prefer-light has
        // already become Light above.
        p.scheme = Scheme::Dark;
    }
    // Only adds: a false or absent setting does not undo the high contrast that the theme's name
    // gave.
    if (highContrast == true) p.highContrast = true;
    return p;
}

// Compares whole entries of the colon-separated list, so "ubuntu:GNOME" matches while
// "GNOME-Classic" on its own does not.
bool gnomeSession(const QString& currentDesktop) {
    return currentDesktop.split(u':', Qt::SkipEmptyParts)
        .contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

namespace {

// "r,g,b" as kdeglobals writes a colour; invalid otherwise.
QColor kdeColour(const QString& text) {
    // Empty parts are kept, so "10,,20" still has three and fails at the middle one, while a
    // fourth number makes the colour invalid by the count.
    const QStringList parts = text.split(u',');
    if (parts.size() != 3) return {};
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255) return {};
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

// Collects the raw values in one pass and decides after the loop, because the groups may come in
// any order and the window's colours outrank the scheme's name. Of a repeated key the last value
// counts. Empty text sets nothing.
ColourPreferences kdePreferences(const QString& kdeglobals) {
    QString group, name, background, foreground;
    for (const QString& raw : kdeglobals.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Only the outer brackets go: "[Colors:Window][Inactive]" becomes
            // "Colors:Window][Inactive", which matches neither group below, so a nested group's
            // colours do not replace the window's own.
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without an equals sign and those with nothing before it.
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (group == QLatin1String("General") && key == QLatin1String("ColorScheme")) name = value;
        if (group == QLatin1String("Colors:Window")) {
            if (key == QLatin1String("BackgroundNormal")) background = value;
            if (key == QLatin1String("ForegroundNormal")) foreground = value;
        }
    }
    ColourPreferences p;
    const QColor back = kdeColour(background), fore = kdeColour(foreground);
    if (back.isValid() && fore.isValid()) {
        // For example 49,54,59 behind 239,240,241 is Dark. Equal luminances count as Light.
        p.scheme = relativeLuminance(back) < relativeLuminance(fore) ? Scheme::Dark : Scheme::Light;
    } else if (!name.isEmpty()) {
        // Used only when either colour is missing or malformed; any name without "Dark" in it then
        // means Light.
        p.scheme = name.contains(QLatin1String("Dark"), Qt::CaseInsensitive) ? Scheme::Dark
                                                                             : Scheme::Light;
    }
    // Asked even when the colours decided the scheme, since they say nothing of high contrast
    // here.
    if (name.contains(QLatin1String("HighContrast"), Qt::CaseInsensitive)) p.highContrast = true;
    return p;
}

ColourPreferences desktopPreferences(const ChannelPreferences& channels) {
    // The portal comes before GNOME and GNOME before KDE, field by field, so a KDE high contrast
    // still counts when the portal gives only the scheme.
    return merged(channels.portal, merged(channels.gnome, channels.kde));
}

// Light and unset are treated alike: without high contrast both keep the toolkit's own palette,
// and with it both give the dark-on-light one.
PaletteKind paletteFor(const ColourPreferences& preferences) {
    const bool dark = preferences.scheme == Scheme::Dark;
    if (preferences.highContrast == true) {
        return dark ? PaletteKind::HighContrastInverse : PaletteKind::HighContrast;
    }
    return dark ? PaletteKind::Dark : PaletteKind::Toolkit;
}

const char* paletteName(PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Toolkit: return "toolkit";
        case PaletteKind::Dark: return "dark";
        case PaletteKind::HighContrast: return "high contrast";
        case PaletteKind::HighContrastInverse: return "inverse high contrast";
    }
    return "";
}

namespace {

struct Colours {
    QColor window, windowText, base, text, highlight, highlightedText, disabledText;
};

// A palette from its few colours: the window's colour is the buttons' too
// (the form draws its window in the button face), and the shades the style
// draws edges with follow from it.
QPalette paletteOf(const Colours& c) {
    QPalette p(c.window, c.window);  // button, window: derives light, mid, dark, shadow
    // Sets every group explicitly; the edge shades that the constructor derived are not touched
    // here and stay as they are.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        const QColor& text = disabled ? c.disabledText : c.text;
        p.setColor(g, QPalette::Window, c.window);
        p.setColor(g, QPalette::Button, c.window);
        p.setColor(g, QPalette::Base, c.base);
        p.setColor(g, QPalette::AlternateBase, c.window);
        p.setColor(g, QPalette::WindowText, disabled ? c.disabledText : c.windowText);
        p.setColor(g, QPalette::ButtonText, disabled ? c.disabledText : c.windowText);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::PlaceholderText, c.disabledText);
        p.setColor(g, QPalette::Highlight, c.highlight);
        p.setColor(g, QPalette::HighlightedText, c.highlightedText);
        p.setColor(g, QPalette::ToolTipBase, c.base);
        p.setColor(g, QPalette::ToolTipText, c.text);
        p.setColor(g, QPalette::BrightText, c.text);
    }
    return p;
}

}  // namespace

// The colours of GNOME's Adwaita-dark, HighContrast and HighContrastInverse
// GTK 3 themes (window, text, entry, selection).
QPalette darkPalette() {
    // The colours go by position, in the order of the fields of Colours.
    return paletteOf({QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec), QColor(0x2d, 0x2d, 0x2d),
                      QColor(0xff, 0xff, 0xff), QColor(0x15, 0x53, 0x9e), QColor(0xff, 0xff, 0xff),
                      QColor(0x91, 0x91, 0x90)});
}

QPalette highContrastPalette() {
    return paletteOf({QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff),
                      QColor(0x00, 0x00, 0x00), QColor(0x1a, 0x5f, 0xb4), QColor(0xff, 0xff, 0xff),
                      QColor(0x5e, 0x5c, 0x64)});
}

QPalette highContrastInversePalette() {
    return paletteOf({QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00),
                      QColor(0xff, 0xff, 0xff), QColor(0x1a, 0x5f, 0xb4), QColor(0xff, 0xff, 0xff),
                      QColor(0xc0, 0xbf, 0xbc)});
}

namespace {

double linear(double channel) {
    // Decodes an sRGB channel from 0 to 1 into linear light. The straight piece near black meets
    // the power curve at 0.04045, where both give about 0.0031.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    // The colour may be held as HSL, as ringFor can return it. The weights below add up to 1, so
    // black gives 0 and white 1.
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

namespace {

// Takes the luminances in either order. Equal ones give 1, black and white 1.05 / 0.05 = 21; the
// 0.05 also keeps the divisor above zero.
double luminanceRatio(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ring drawn around a focused control whose palette has this highlight
// (Fusion's highlightedOutline, qfusionstyle_p_p.h).
QColor ringFor(const QColor& highlight) {
    // Must stay the same arithmetic as the style's, or the contrast is measured on a ring that is
    // not drawn. darker(125) divides the HSV value by 1.25: 200 becomes 160 and is kept, 250
    // becomes 200 and is replaced by a colour of HSL lightness 160.
    QColor ring = highlight.darker(125);
    if (ring.value() > 160) ring.setHsl(ring.hue(), ring.saturation(), 160);
    return ring;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    return luminanceRatio(relativeLuminance(a), relativeLuminance(b));
}

// Walks the HSL lightness one step at a time in the given direction, keeping hue and saturation,
// so the first colour accepted is the nearest. A colour that passes already comes back untouched.
QColor nearestLightness(const QColor& colour, bool darker,
                        const std::function<bool(const QColor&)>& enough) {
    if (enough(colour)) return colour;
    const QColor hsl = colour.toHsl();
    const int step = darker ? -1 : 1;
    for (int l = hsl.lightness() + step; l >= 0 && l <= 255; l += step) {
        const QColor c = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l).toRgb();
        if (enough(c)) return c;
    }
    // The end of the scale is returned even though the test may have refused it, so a caller that
    // depends on the test must ask again.
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

QColor focusRingOf(const QPalette& palette, QPalette::ColorGroup group) {
    return ringFor(palette.color(group, QPalette::Highlight));
}

QColor outlineOf(const QPalette& palette, QPalette::ColorGroup group) {
    // Divides the window's HSV value by 1.4; a black window therefore has a black outline.
    return palette.color(group, QPalette::Window).darker(140);
}

namespace {

bool darkerThan(const QColor& a, const QColor& b) {
    return relativeLuminance(a) < relativeLuminance(b);
}

// Returns whether the selection's text colour was set.
bool fixGroup(QPalette& p, QPalette::ColorGroup g, double textContrast) {
    using R = QPalette::ColorRole;
    const QColor window = p.color(g, R::Window);
    // Dark is judged against the window's own text, not by a fixed threshold.
    const bool darkWindow = darkerThan(window, p.color(g, R::WindowText));
    const QColor outline = outlineOf(p, g);

    // The ring stands out from the unfocused edge and from what it lies
    // between: the window outside, the field or the button face inside.
    // None of these four changes below, so their luminances are taken once.
    const double around[] = {relativeLuminance(outline), relativeLuminance(window),
                             relativeLuminance(p.color(g, R::Base)),
                             relativeLuminance(p.color(g, R::Button))};
    // Takes a highlight, not a ring: the ring can only be changed through the highlight it is
    // derived from.
    const auto ringHolds = [&](const QColor& highlight) {
        const double ring = relativeLuminance(ringFor(highlight));
        return std::all_of(std::begin(around), std::end(around), [ring](double other) {
            return luminanceRatio(ring, other) >= kFocusContrast;
        });
    };
    // Moves away from the window: lighter on a dark one, darker on a light one.
    p.setColor(g, R::Highlight, nearestLightness(p.color(g, R::Highlight), !darkWindow, ringHolds));

    const auto selectionHolds = [&](const QColor& text) {
        // The text is captured by copy because the parameter is gone once the inner test is
        // returned; the rest refers to fixGroup's locals, which outlive it.
        return [&, text](const QColor& highlight) {
            return contrastRatio(text, highlight) >= textContrast && ringHolds(highlight);
        };
    };
    QColor selected = p.color(g, R::HighlightedText);
    QColor highlight = p.color(g, R::Highlight);
    bool selectionSet = false;
    if (!selectionHolds(selected)(highlight)) {
        // The text colour is kept at first and the highlight moves away from it, without giving up
        // the ring.
        const QColor moved =
            nearestLightness(highlight, darkerThan(highlight, selected), selectionHolds(selected));
        // Asked again because the search may have ended at plain black or white without passing.
        if (selectionHolds(selected)(moved)) {
            highlight = moved;
        } else {
            // The ring keeps the highlight away from the window: the text
            // takes the window's side.
            selected = darkWindow ? QColor(Qt::black) : QColor(Qt::white);
            // Searches anew from the highlight that suited the ring. On a dark window the text is
            // now black, which sends the highlight lighter, the same way as the ring's search.
            highlight = nearestLightness(highlight, darkerThan(highlight, selected),
                                         selectionHolds(selected));
        }
        p.setColor(g, R::Highlight, highlight);
        p.setColor(g, R::HighlightedText, selected);
        selectionSet = true;
    }

    // Texts on their backgrounds; the window's text shows on button faces
    // too (the form's window is drawn in the button face).
    const std::pair<R, R> pairs[] = {{R::WindowText, R::Window},
                                     {R::WindowText, R::Button},
                                     {R::Text, R::Base},
                                     {R::ButtonText, R::Button}};
    // Only texts move. Colours are read afresh each round, so the window text's second round,
    // against the button, starts from the result of its first.
    for (const auto& [text, background] : pairs) {
        const QColor back = p.color(g, background);
        const QColor fore = p.color(g, text);
        p.setColor(g, text, nearestLightness(fore, darkerThan(fore, back), [&](const QColor& c) {
                       return contrastRatio(c, back) >= textContrast;
                   }));
    }
    return selectionSet;
}

}  // namespace

// Works on its own copy of the palette and leaves the disabled group as it came.
QPalette withContrast(QPalette palette, double textContrast) {
    using R = QPalette::ColorRole;
    constexpr R kRoles[] = {R::Window, R::WindowText, R::Base,      R::Text,
                            R::Button, R::ButtonText, R::Highlight, R::HighlightedText};
    const auto sameAsActive = [&](QPalette::ColorGroup g) {
        return std::all_of(std::begin(kRoles), std::end(kRoles), [&](R role) {
            return palette.color(g, role) == palette.color(QPalette::Active, role);
        });
    };
    // Must be asked before fixGroup changes the active group, or the two would differ by the
    // repair itself.
    const bool inactiveAsActive = sameAsActive(QPalette::Inactive);
    const bool selectionSet = fixGroup(palette, QPalette::Active, textContrast);
    // As most palettes have it: the same colours, set as fixGroup sets them.
    if (inactiveAsActive) {
        for (R role : {R::Highlight, R::WindowText, R::Text, R::ButtonText}) {
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
        }
        // QPalette records which roles were set, and fixGroup sets this one only when it had to
        // change the selection, so the copy keeps to the same case.
        if (selectionSet) {
            palette.setColor(QPalette::Inactive, R::HighlightedText,
                             palette.color(QPalette::Active, R::HighlightedText));
        }
    } else {
        // An inactive group with colours of its own gets its own search.
        fixGroup(palette, QPalette::Inactive, textContrast);
    }
    return palette;
}

double textContrastFor(PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Toolkit:
        case PaletteKind::Dark: return kTextContrast;
        case PaletteKind::HighContrast:
        case PaletteKind::HighContrastInverse: return kHighTextContrast;
    }
    // A value outside the enumerators gets the stricter treatment of the high-contrast kinds.
    return kHighTextContrast;
}

QPalette heldPalette(PaletteKind kind, const QPalette& toolkit) {
    QPalette palette = toolkit;
    switch (kind) {
        case PaletteKind::Toolkit: break;
        case PaletteKind::Dark: palette = darkPalette(); break;
        case PaletteKind::HighContrast: palette = highContrastPalette(); break;
        case PaletteKind::HighContrastInverse: palette = highContrastInversePalette(); break;
    }
    // The built-in palettes pass through here too, so their colours may shift like the toolkit's.
    return withContrast(palette, textContrastFor(kind));
}

}  // namespace platform
