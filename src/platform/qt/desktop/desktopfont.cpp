#include "platform/qt/desktop/desktopfont.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <type_traits>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace platform {

namespace {

constexpr double kLeastScale = 0.5, kMostScale = 3.0;
constexpr double kKdeDefaultPoints = 10;

double withinScaleRange(double factor) { return std::clamp(factor, kLeastScale, kMostScale); }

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
    return words.contains(QString(word).remove(u'-').toLower());
}

// A size in points ("11", "10.5") or pixels ("14px").
bool isPangoSize(QString word) {
    if (word.endsWith(QLatin1String("px"), Qt::CaseInsensitive)) word.chop(2);
    bool ok = false;
    word.toDouble(&ok);
    return ok;
}

// GIO's calls for reading keys once, named as GIO, GObject and GLib name
// them; null where GIO cannot be loaded. Loaded only on GNOME, where GIO is
// in memory already (its shell and settings daemon are built on it).
struct Gio {
    decltype(&g_settings_schema_source_get_default) sourceDefault;
    decltype(&g_settings_schema_source_lookup) lookup;
    decltype(&g_settings_schema_has_key) hasKey;
    decltype(&g_settings_schema_unref) schemaUnref;
    decltype(&g_settings_new_full) settingsNew;
    decltype(&g_settings_get_value) value;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_variant_is_of_type) isOfType;
    decltype(&g_variant_get_string) getString;
    decltype(&g_variant_get_double) getDouble;
    decltype(&g_variant_unref) variantUnref;
};

std::optional<Gio> loadGio() {
    static QLibrary library(QStringLiteral("gio-2.0"), 0);
    if (!library.load()) return std::nullopt;
    Gio g{};
    bool all = true;
    const auto take = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library.resolve(name));
        all = all && call;
    };
    take(g.sourceDefault, "g_settings_schema_source_get_default");
    take(g.lookup, "g_settings_schema_source_lookup");
    take(g.hasKey, "g_settings_schema_has_key");
    take(g.schemaUnref, "g_settings_schema_unref");
    take(g.settingsNew, "g_settings_new_full");
    take(g.value, "g_settings_get_value");
    take(g.objectUnref, "g_object_unref");
    take(g.isOfType, "g_variant_is_of_type");
    take(g.getString, "g_variant_get_string");
    take(g.getDouble, "g_variant_get_double");
    take(g.variantUnref, "g_variant_unref");
    return all ? std::optional<Gio>(g) : std::nullopt;
}

struct GnomeFont {
    QString fontName;
    std::optional<double> textScalingFactor;
};

// org.gnome.desktop.interface's two keys; a schema or key that is not
// installed, or a value of another type, says nothing.
GnomeFont readGnomeInterface() {
    GnomeFont keys;
    const std::optional<Gio> g = loadGio();
    GSettingsSchemaSource* source = g ? g->sourceDefault() : nullptr;
    GSettingsSchema* schema =
        source ? g->lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema) return keys;
    GSettings* settings = g->settingsNew(schema, nullptr, nullptr);
    const auto read = [&](const char* key, const GVariantType* type, auto take) {
        if (!g->hasKey(schema, key)) return;
        GVariant* value = g->value(settings, key);
        if (g->isOfType(value, type)) take(value);
        g->variantUnref(value);
    };
    read("font-name", G_VARIANT_TYPE_STRING,
         [&](GVariant* value) { keys.fontName = QString::fromUtf8(g->getString(value, nullptr)); });
    read("text-scaling-factor", G_VARIANT_TYPE_DOUBLE,
         [&](GVariant* value) { keys.textScalingFactor = g->getDouble(value); });
    g->objectUnref(settings);
    g->schemaUnref(schema);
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
        if (!font.family.isEmpty()) return font;
    }
    return {};
}

}  // namespace

Desktop desktopOf(const QString& xdgCurrentDesktop, const QString& kdeFullSession) {
    const QStringList desktops = xdgCurrentDesktop.split(u':', Qt::SkipEmptyParts);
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
    if (!words.isEmpty() && isPangoSize(words.last())) words.removeLast();
    while (!words.isEmpty() && isPangoStyleWord(words.last())) words.removeLast();
    return words.join(u' ');
}

KdeFont kdeFont(const QString& kdeglobals) {
    KdeFont font;
    bool inGeneral = false;
    for (const QString& raw : kdeglobals.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGeneral = line == QLatin1String("[General]");
        } else if (inGeneral && line.section(u'=', 0, 0).trimmed() == QLatin1String("font")) {
            // The toolkit's font description: family, point size, pixel
            // size, ... (the point size -1 for a font set in pixels).
            const QStringList fields = line.section(u'=', 1).split(u',');
            font.family = fields.value(0).trimmed();
            bool ok = false;
            const double points = fields.value(1).toDouble(&ok);
            font.pointSize = ok && points > 0 ? std::optional<double>(points) : std::nullopt;
        }
    }
    return font;
}

double gnomeTextScale(std::optional<double> factor, bool wayland) {
    return wayland && factor ? withinScaleRange(*factor) : 1;
}

double kdeTextScale(std::optional<double> pointSize) {
    return pointSize ? withinScaleRange(*pointSize / kKdeDefaultPoints) : 1;
}

int textDpi(int screenDpi, double textScale) { return qRound(screenDpi * textScale); }

DesktopFont readDesktopFont(Desktop desktop, bool wayland) {
    DesktopFont font;
    if (desktop == Desktop::Gnome) {
        const GnomeFont gnome = readGnomeInterface();
        font = {pangoFamily(gnome.fontName), gnomeTextScale(gnome.textScalingFactor, wayland)};
    } else if (desktop == Desktop::Kde) {
        const KdeFont kde = readKdeglobals();
        font = {kde.family, kdeTextScale(kde.pointSize)};
    }
    if (font.family.isEmpty())
        font.family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return font;
}

DesktopFont desktopFont() {
    const Desktop desktop = desktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                      qEnvironmentVariable("KDE_FULL_SESSION"));
    return readDesktopFont(desktop,
                           QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

}  // namespace platform
