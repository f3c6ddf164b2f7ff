#include "platform/qt/desktop/desktopcolours.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLibrary>
#include <QStandardPaths>
#include <QWidget>

#include <optional>
#include <type_traits>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
// A portal that runs answers at once; one that hangs delays the start by this
// much at most.
constexpr int kPortalTimeoutMs = 2000;

// A portal's value: a variant, which older portals wrap in another; a uint
// or nothing.
std::optional<uint> portalUint(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    if (value.userType() != QMetaType::UInt) return std::nullopt;
    return value.toUInt();
}

// Asks a running portal (it is not started for this: where none runs, the
// desktop's own keys say the same) for one key of the appearance namespace.
// `answers` becomes false when no portal runs or it does not answer in time,
// so that it is not asked again.
std::optional<uint> readAppearance(const QString& key, bool& answers) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!answers || !bus.isConnected()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, "Read");
    call << kAppearance << key;
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        answers = false;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return portalUint(reply.arguments().constFirst());
}

// GIO, loaded where GNOME is the desktop and nowhere else: linked in, it
// would cost every start its loading (a fifth more of the loader's work) and
// its memory, for keys that only GNOME's desktop sets. The calls it takes,
// named as GIO, GObject and GLib name them.
struct Gio {
    decltype(&g_settings_schema_source_get_default) schema_source_get_default;
    decltype(&g_settings_schema_source_lookup) schema_source_lookup;
    decltype(&g_settings_new_full) settings_new_full;
    decltype(&g_settings_schema_unref) schema_unref;
    decltype(&g_settings_schema_has_key) schema_has_key;
    decltype(&g_settings_get_value) get_value;
    decltype(&g_object_get) object_get;
    decltype(&g_object_unref) object_unref;
    decltype(&g_signal_connect_data) signal_connect_data;
    decltype(&g_signal_handlers_disconnect_matched) signal_handlers_disconnect_matched;
    decltype(&g_variant_is_of_type) variant_is_of_type;
    decltype(&g_variant_get_string) variant_get_string;
    decltype(&g_variant_get_boolean) variant_get_boolean;
    decltype(&g_variant_unref) variant_unref;
};

// GIO's calls, or null where GNOME is not the desktop or GIO cannot be
// loaded; loaded once.
const Gio* gio() {
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        if (!gnomeSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) return std::nullopt;
        static QLibrary library(QStringLiteral("gio-2.0"), 0);
        if (!library.load()) return std::nullopt;
        bool all = true;
        const auto take = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library.resolve(name));
            all = all && call;
        };
        Gio g{};
        take(g.schema_source_get_default, "g_settings_schema_source_get_default");
        take(g.schema_source_lookup, "g_settings_schema_source_lookup");
        take(g.settings_new_full, "g_settings_new_full");
        take(g.schema_unref, "g_settings_schema_unref");
        take(g.schema_has_key, "g_settings_schema_has_key");
        take(g.get_value, "g_settings_get_value");
        take(g.object_get, "g_object_get");
        take(g.object_unref, "g_object_unref");
        take(g.signal_connect_data, "g_signal_connect_data");
        take(g.signal_handlers_disconnect_matched, "g_signal_handlers_disconnect_matched");
        take(g.variant_is_of_type, "g_variant_is_of_type");
        take(g.variant_get_string, "g_variant_get_string");
        take(g.variant_get_boolean, "g_variant_get_boolean");
        take(g.variant_unref, "g_variant_unref");
        return all ? std::optional<Gio>(g) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// The schema's settings, or null where the schema is not installed (or GNOME
// is not the desktop).
GSettings* openSchema(const char* id) {
    const Gio* g = gio();
    GSettingsSchemaSource* source = g ? g->schema_source_get_default() : nullptr;
    if (!source) return nullptr;
    GSettingsSchema* schema = g->schema_source_lookup(source, id, TRUE);
    if (!schema) return nullptr;
    GSettings* settings = g->settings_new_full(schema, nullptr, nullptr);
    g->schema_unref(schema);
    return settings;
}

// A key's value, or null where the key is not in the installed schema.
GVariant* keyValue(GSettings* settings, const char* key) {
    if (!settings) return nullptr;
    const Gio* g = gio();
    GSettingsSchema* schema = nullptr;
    g->object_get(settings, "settings-schema", &schema, nullptr);
    const bool has = schema && g->schema_has_key(schema, key);
    if (schema) g->schema_unref(schema);
    return has ? g->get_value(settings, key) : nullptr;
}

QString stringKey(GSettings* settings, const char* key) {
    GVariant* value = keyValue(settings, key);
    QString text;
    if (!value) return text;
    if (gio()->variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        text = QString::fromUtf8(gio()->variant_get_string(value, nullptr));
    gio()->variant_unref(value);
    return text;
}

std::optional<bool> boolKey(GSettings* settings, const char* key) {
    GVariant* value = keyValue(settings, key);
    std::optional<bool> flag;
    if (!value) return flag;
    if (gio()->variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
        flag = gio()->variant_get_boolean(value);
    gio()->variant_unref(value);
    return flag;
}

void follow(GSettings* settings, GCallback changed, void* self) {
    if (settings)
        gio()->signal_connect_data(settings, "changed", changed, self, nullptr, GConnectFlags(0));
}

void close(GSettings* settings, void* self) {
    if (!settings) return;
    gio()->signal_handlers_disconnect_matched(settings, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                              self);
    gio()->object_unref(settings);
}

}  // namespace

DesktopColours::DesktopColours(QObject* parent)
    : QObject(parent), toolkit_(QApplication::palette()) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &DesktopColours::apply);
    // From any sender, checked as the signal comes (portalSettingChanged):
    // naming the portal here would make Qt follow its owner from the
    // start, two more questions to the bus at every start (bench/README.md
    // measures them) for a signal that seldom comes.
    QDBusConnection::sessionBus().connect(QString(), kPortalPath, kPortalInterface,
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(portalSettingChanged(QDBusMessage)));
    readPortal();

    interface_ = openSchema("org.gnome.desktop.interface");
    a11y_ = openSchema("org.gnome.desktop.a11y.interface");
    const GCallback changed = G_CALLBACK(&DesktopColours::gsettingsChanged);
    follow(interface_, changed, this);
    follow(a11y_, changed, this);
    readGnome();

    // KDE replaces the file as it saves it: the folder is watched, and the
    // file while it is there.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    kdeglobals_ = QDir(folder).filePath(QStringLiteral("kdeglobals"));
    kdeWatcher_ = new QFileSystemWatcher(this);
    if (QDir(folder).exists()) kdeWatcher_->addPath(folder);
    const auto reread = [this] {
        readKde();
        applyWhenQuiet();
    };
    connect(kdeWatcher_, &QFileSystemWatcher::directoryChanged, this, reread);
    connect(kdeWatcher_, &QFileSystemWatcher::fileChanged, this, reread);
    readKde();

    apply();
}

DesktopColours::~DesktopColours() {
    close(interface_, this);
    close(a11y_, this);
}

ColourPreferences DesktopColours::preferences() const { return desktopPreferences(channels_); }

void DesktopColours::portalSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != kAppearance) return;
    // The sender is asked for only now, for a signal this follows (the portal
    // tells every namespace's changes).
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || bus->serviceOwner(kPortalService).value() != message.service()) return;
    const QString key = arguments[1].toString();
    if (key == QLatin1String("color-scheme")) portalScheme_ = portalUint(arguments[2]);
    if (key == QLatin1String("contrast")) portalContrast_ = portalUint(arguments[2]);
    channels_.portal = portalPreferences(portalScheme_, portalContrast_);
    applyWhenQuiet();
}

void DesktopColours::readPortal() {
    bool answers = true;
    portalScheme_ = readAppearance(QStringLiteral("color-scheme"), answers);
    portalContrast_ = readAppearance(QStringLiteral("contrast"), answers);
    channels_.portal = portalPreferences(portalScheme_, portalContrast_);
}

void DesktopColours::readGnome() {
    channels_.gnome =
        gnomePreferences(stringKey(interface_, "color-scheme"), stringKey(interface_, "gtk-theme"),
                         boolKey(a11y_, "high-contrast"));
}

void DesktopColours::readKde() {
    QFile file(kdeglobals_);
    channels_.kde = file.open(QIODevice::ReadOnly)
                        ? kdePreferences(QString::fromUtf8(file.readAll()))
                        : ColourPreferences{};
    if (file.exists() && !kdeWatcher_->files().contains(kdeglobals_)) {
        kdeWatcher_->addPath(kdeglobals_);
    }
}

void DesktopColours::gsettingsChanged(_GSettings*, const char*, void* self) {
    auto* colours = static_cast<DesktopColours*>(self);
    colours->readGnome();
    colours->applyWhenQuiet();
}

void DesktopColours::applyWhenQuiet() {
    settle_.start();  // again from now on at each change
}

void DesktopColours::apply() {
    kind_ = paletteFor(preferences());
    const QPalette palette = heldPalette(kind_, toolkit_);
    if (palette == QApplication::palette()) return;
    QApplication::setPalette(palette);
    QTimer::singleShot(kRedrawMs, this, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) window->update();
        }
    });
}

}  // namespace platform
