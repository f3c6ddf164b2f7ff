#include "platform/qt/desktop/desktopcolours.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QWidget>

#include <optional>

#include "platform/qt/desktop/gsettings.h"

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

    // GNOME's keys where GNOME is the desktop, and GIO loaded only there.
    if (gnomeSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        interface_ = openSchema("org.gnome.desktop.interface");
        a11y_ = openSchema("org.gnome.desktop.a11y.interface");
        followSchema(interface_, &DesktopColours::gsettingsChanged, this);
        followSchema(a11y_, &DesktopColours::gsettingsChanged, this);
    }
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
    closeSchema(interface_, this);
    closeSchema(a11y_, this);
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
    channels_.gnome = gnomePreferences(stringKey(interface_, "color-scheme").value_or(QString()),
                                       stringKey(interface_, "gtk-theme").value_or(QString()),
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
