/*
 * Finds the font family and text scaling the session's desktop asks for, in two stages around Qt's
 * start. readTextScalingBeforeStart picks the desktop from the environment, reads GSettings or
 * kdeglobals, moves the scaling into QT_SCALE_FACTOR or keeps it as a form factor, and stores the
 * result behind readAtStart. Once the application exists, desktopFont takes that stored result, or
 * reads the settings itself when there is none, and fills in a missing family; useDesktopFamily
 * and formFont build on it. The first stage must run before the application object is made, since
 * Qt takes QT_SCALE_FACTOR while starting.
 */
#include "platform/qt/desktop/desktopfont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "platform/qt/desktop/formscaling.h"
#include "platform/qt/desktop/gsettings.h"
#include "platform/qt/start/startenvironment.h"

namespace platform {

namespace {

constexpr double kLeastScale = 0.5, kMostScale = 3.0;
constexpr double kKdeDefaultPoints = 10;

// A factor that is not a number (nan, inf) says nothing.
double withinScaleRange(double factor) {
    // The finite test has to come first: every comparison with nan is false, so std::clamp would
    // hand nan straight through, and inf would become 3.
    return std::isfinite(factor) ? std::clamp(factor, kLeastScale, kMostScale) : 1;
}

// Pango's style words (weight, style, variant, stretch, gravity), compared
// without case and hyphens, as Pango compares them.
bool isPangoStyleWord(const QString& word) {
    static const QStringList words{
        "normal",         "roman",         "oblique",       "italic",       "smallcaps",
        "allsmallcaps",   "petitecaps",    "allpetitecaps", "unicase",      "titlecaps",
        "thin",           "ultralight",    "extralight",    "light",        "semilight",
        "demilight",      "book",          "regular",       "medium",       "semibold",
        "demibold",       "bold",          "ultrabold",     "extrabold",    "heavy",
        "black",          "ultrablack",    "extrablack",    "ultraheavy",   "ultracondensed",
        "extracondensed", "condensed",     "semicondensed", "semiexpanded", "expanded",
        "extraexpanded",  "ultraexpanded", "notrotated",    "south",        "upsidedown",
        "north",          "rotatedleft",   "east",          "rotatedright", "west"};
    // "Semi-Bold" is looked up as "semibold", so the list holds lower-case words without hyphens
    // only.
    return words.contains(QString(word).remove(u'-').toLower());
}

// A size in points ("11", "10.5") or pixels ("14px").
bool isPangoSize(QString word) {
    if (word.endsWith(QLatin1String("px"), Qt::CaseInsensitive)) word.chop(2);
    bool ok = false;
    word.toDouble(&ok);
    // A bare "px" is left empty by the chop and fails to parse, so it does not count as a size.
    return ok;
}

struct GnomeFont {
    QString fontName;
    std::optional<double> textScalingFactor;
};

// org.gnome.desktop.interface's two keys; a schema or key that is not
// installed, or a value of another type, says nothing.
GnomeFont readGnomeInterface() {
    GnomeFont keys;
    _GSettings* settings = openSchema("org.gnome.desktop.interface");
    if (!settings) return keys;
    keys.fontName = stringKey(settings, "font-name").value_or(QString());
    keys.textScalingFactor = doubleKey(settings, "text-scaling-factor");
    closeSchema(settings, nullptr);
    return keys;
}

// The first kdeglobals, the user's before the system's, that sets the font.
KdeFont readKdeglobals() {
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                                        QStringLiteral("kdeglobals"));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        KdeFont font = kdeFont(QString::fromUtf8(file.readAll()));
        // Family and size are taken from the same file: one whose font entry has no family is
        // passed over whole, its size included.
        if (!font.family.isEmpty()) return font;
    }
    return {};
}

// The desktop's settings; an empty family where they name none.
DesktopFont readDesktopSettings(Desktop desktop, bool wayland) {
    if (desktop == Desktop::Gnome) {
        const GnomeFont gnome = readGnomeInterface();
        return {pangoFamily(gnome.fontName), gnomeTextScale(gnome.textScalingFactor, wayland)};
    }
    if (desktop == Desktop::Kde) {
        const KdeFont kde = readKdeglobals();
        return {kde.family, kdeTextScale(kde.pointSize)};
    }
    return {};
}

// Asks QFontDatabase only for an empty family; that needs the application object, so the reading
// before Qt's start stores the family unfilled.
QString withFamily(const QString& family) {
    return family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                            : family;
}

Desktop sessionDesktop() {
    return desktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                     qEnvironmentVariable("KDE_FULL_SESSION"));
}

// A compositor's socket (WAYLAND_DISPLAY, a name in XDG_RUNTIME_DIR or a
// path) and Qt's Wayland plugin among its platform plugins.
bool waylandAvailable() {
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) return false;
    // A plain name such as "wayland-0" is looked up under XDG_RUNTIME_DIR.
    const QString socket = QDir::isAbsolutePath(display)
                               ? display
                               : QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(display);
    if (!QFileInfo::exists(socket)) return false;
    // The folders in this variable hold the platform plugins themselves, while those in
    // QT_PLUGIN_PATH are plugin roots, whose "platforms" subfolder is searched.
    QStringList folders =
        qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& folder :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts)) {
        folders << folder + QStringLiteral("/platforms");
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// What was read before Qt started, the text scaling the form's share.
std::optional<DesktopFont>& readAtStart() {
    // Empty means that nothing was read before the start, which is how desktopFont chooses between
    // this value and a fresh reading.
    static std::optional<DesktopFont> font;
    return font;
}

}  // namespace

Desktop desktopOf(const QString& xdgCurrentDesktop, const QString& kdeFullSession) {
    const QStringList desktops = xdgCurrentDesktop.split(u':', Qt::SkipEmptyParts);
    // GNOME is tested first, so it wins even where KDE_FULL_SESSION is set. Whole entries between
    // colons are compared, not parts of them.
    if (desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive)) return Desktop::Gnome;
    if (desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive) || !kdeFullSession.isEmpty())
        return Desktop::Kde;
    return Desktop::Other;
}

QString pangoFamily(const QString& description) {
    QString text = description.section(u'@', 0, 0);  // without the variations
    // In a family list the first family ends at the first comma; a lone
    // family is what is left before the size and the style words.
    if (text.contains(u',')) return text.section(u',', 0, 0).trimmed();
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // The size goes before the style words, as the loop stops at the first word that is no style:
    // "Noto Sans Bold Italic 10" loses "10", then "Italic", then "Bold".
    if (!words.isEmpty() && isPangoSize(words.last())) words.removeLast();
    while (!words.isEmpty() && isPangoStyleWord(words.last())) words.removeLast();
    return words.join(u' ');
}

KdeFont kdeFont(const QString& kdeglobals) {
    KdeFont font;
    bool inGeneral = false;
    // The scan runs to the end of the text, so of several font entries in [General] the last one
    // counts.
    for (const QString& raw : kdeglobals.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGeneral = line == QLatin1String("[General]");
        } else if (inGeneral && line.section(u'=', 0, 0).trimmed() == QLatin1String("font")) {
            // Qt's font description: family, point size, pixel
            // size, ... (the point size -1 for a font set in pixels).
            const QStringList fields = line.section(u'=', 1).split(u',');
            font.family = fields.value(0).trimmed();
            bool ok = false;
            const double points = fields.value(1).toDouble(&ok);
            // A missing field reads as an empty string and fails to parse; like the -1 of a
            // pixel-sized font it leaves no size, which kdeTextScale turns into 1.
            font.pointSize = ok && std::isfinite(points) && points > 0
                                 ? std::optional<double>(points)
                                 : std::nullopt;
        }
    }
    return font;
}

double gnomeTextScale(std::optional<double> factor, bool wayland) {
    return wayland && factor ? withinScaleRange(*factor) : 1;
}

double kdeTextScale(std::optional<double> pointSize) {
    // 12 points give 1.2; 40 points would give 4 and are held to 3.
    return pointSize ? withinScaleRange(*pointSize / kKdeDefaultPoints) : 1;
}

int textDpi(int screenDpi, double textScale) { return qRound(screenDpi * textScale); }

bool highDpiScalingOn(const QByteArray& enableHighDpiScaling) {
    bool ok = false;
    // Base 0 lets the prefix choose the base, so "0x0" is off; "1.5" is no whole number and leaves
    // the scaling on.
    const int value = enableHighDpiScaling.trimmed().toInt(&ok, 0);
    return !ok || value > 0;
}

TextScaling textScaling(double textScale, const QByteArray& enableHighDpiScaling,
                        const QByteArray& scaleFactor) {
    // Returning here keeps a user's QT_SCALE_FACTOR from being rewritten or clamped when there is
    // nothing to add.
    if (textScale == 1) return {};
    if (!highDpiScalingOn(enableHighDpiScaling)) return {{}, textScale};
    bool ok = false;
    const double users = QString::fromLocal8Bit(scaleFactor).toDouble(&ok);
    // A user's 2 with a text scale of 1.25 gives "2.5" and a form scale of 1. Just one of the two
    // results carries the text scale, or it would be applied twice.
    const double factor =
        std::clamp((ok && std::isfinite(users) ? users : 1) * textScale, kMinScale, kMaxScale);
    return {QByteArray::number(factor, 'g', 6), 1};
}

bool startsOnWayland(const QString& platformAskedFor, bool waylandAvailable) {
    const QStringList tried = platformAskedFor.isEmpty()
                                  ? QStringList{QStringLiteral("wayland"), QStringLiteral("xcb")}
                                  : platformAskedFor.split(u';', Qt::SkipEmptyParts);
    // "wayland;xcb" without a usable Wayland moves on to xcb and gives false; "xcb;wayland" gives
    // false at its first entry.
    for (const QString& platform : tried) {
        if (platform.startsWith(QLatin1String("wayland"))) {
            if (waylandAvailable) return true;
        } else {
            return false;  // X, or a platform of no desktop (offscreen): it starts or nothing does
        }
    }
    return false;
}

void readTextScalingBeforeStart(const QString& platformAskedFor) {
    const Desktop desktop = sessionDesktop();
    // Cleared before the early return, so that desktopFont does not find an older reading on a
    // desktop that has no settings here.
    readAtStart().reset();
    if (desktop == Desktop::Other) return;
    // Only GNOME's factor depends on the platform (on X it is in Xft.dpi).
    const bool wayland =
        desktop == Desktop::Gnome && startsOnWayland(platformAskedFor, waylandAvailable());
    DesktopFont font = readDesktopSettings(desktop, wayland);
    const TextScaling scaling = textScaling(font.textScale, qgetenv("QT_ENABLE_HIGHDPI_SCALING"),
                                            qgetenv("QT_SCALE_FACTOR"));
    // Call this function once per process: a second call would read back the value set here and
    // multiply it by the text scale again.
    if (!scaling.scaleFactor.isEmpty()) qputenv("QT_SCALE_FACTOR", scaling.scaleFactor);
    font.textScale = scaling.formScale;
    readAtStart() = font;
}

DesktopFont readDesktopFont(Desktop desktop, bool wayland) {
    DesktopFont font = readDesktopSettings(desktop, wayland);
    font.family = withFamily(font.family);
    return font;
}

DesktopFont desktopFont() {
    // Without a stored reading, each call reads the desktop's settings anew.
    if (const std::optional<DesktopFont>& atStart = readAtStart())
        return {withFamily(atStart->family), atStart->textScale};
    return readDesktopFont(sessionDesktop(),
                           QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

void useDesktopFamily() {
    QFont font = QGuiApplication::font();
    const QString family = desktopFont().family;
    if (family.isEmpty() || font.family() == family) return;
    // Only the family is replaced in the copy of the application's font, which keeps its size,
    // weight and style.
    font.setFamilies({family});
    QGuiApplication::setFont(font);
}

QFont formFont(int characterHeight, int screenDpi) {
    const DesktopFont desktop = desktopFont();
    // The text scale enters through the resolution alone: a 96 dpi screen at a remaining scale of
    // 1.25 is treated as 120 dpi. When QT_SCALE_FACTOR already carries the scaling, the remaining
    // scale is 1.
    return scaledFont(desktop.family, characterHeightFor(desktop.family, characterHeight),
                      textDpi(screenDpi, desktop.textScale));
}

}  // namespace platform
