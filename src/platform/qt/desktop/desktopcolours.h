// The desktop's colour scheme and contrast, followed at start and while the
// program runs, through the desktop's own channels, in this order:
// - the XDG settings portal (org.freedesktop.portal.Settings, namespace
//   org.freedesktop.appearance: color-scheme, and contrast where the portal
//   has it), followed through its SettingChanged signal;
// - GNOME's keys, through GIO's GSettings and its "changed" signal:
//   org.gnome.desktop.interface color-scheme and gtk-theme,
//   org.gnome.desktop.a11y.interface high-contrast (a schema or key that is
//   not installed says nothing);
// - KDE Plasma's colour scheme, kdeglobals in the user's configuration
//   folder, followed as the file changes.
// Each preference comes from the first channel that states it; the palette
// they ask for (colourscheme.h) is the application's, held to the contrast
// rules there. Where no channel says anything Qt's palette stays,
// held to the same rules.
//
// While the program runs, a change is applied once the channels have been
// quiet for kSettleMs: one switch of the desktop's comes as several changes
// (GNOME's keys one by one, the portal's signal between or after them), and
// applied one by one they would draw the window in a palette on the way and
// then in the one asked for. kRedrawMs after a new palette the windows are
// drawn once more: a compositor under load can keep showing a window's
// earlier frame after it has drawn the new one (GNOME Shell on X11 did, the
// window's own pixels in high contrast, the screen in Qt's palette
// until a control was drawn again), and a switch to high contrast must
// reach the screen.
#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <QTimer>

#include "platform/qt/desktop/colourscheme.h"

class QDBusMessage;
class QFileSystemWatcher;
struct _GSettings;

namespace platform {

class DesktopColours : public QObject {
    Q_OBJECT
  public:
    // Reads every channel, sets the application's palette and follows the
    // channels while it lives. Make it before the windows, so that they are
    // made in the desktop's colours.
    explicit DesktopColours(QObject* parent = nullptr);
    ~DesktopColours() override;

    ColourPreferences preferences() const;
    PaletteKind kind() const { return kind_; }  // the palette taken last

    static constexpr int kSettleMs = 200;
    static constexpr int kRedrawMs = 1000;

  private slots:
    // SettingChanged(namespace, key, value); taken as a message, whose
    // arguments are checked here.
    void portalSettingChanged(const QDBusMessage& message);

  private:
    void readPortal();
    void readGnome();
    void readKde();
    void apply();
    void applyWhenQuiet();  // applies once the channels are quiet
    static void gsettingsChanged(_GSettings* settings, const char* key, void* self);

    QPalette toolkit_;  // the application's palette at start
    PaletteKind kind_ = PaletteKind::Toolkit;
    ChannelPreferences channels_;
    std::optional<uint> portalScheme_, portalContrast_;
    _GSettings* interface_ = nullptr;  // org.gnome.desktop.interface
    _GSettings* a11y_ = nullptr;       // org.gnome.desktop.a11y.interface
    QString kdeglobals_;               // the file's path
    QFileSystemWatcher* kdeWatcher_ = nullptr;
    QTimer settle_;
};

}  // namespace platform
