// The desktop's UI font as the form takes it: the family that the form is
// drawn in, and the desktop's text scaling. Read once at start, from the
// desktop's own settings:
// - GNOME (XDG_CURRENT_DESKTOP names it): org.gnome.desktop.interface
//   font-name (a Pango description such as "Cantarell 11": its family) and
//   text-scaling-factor, through GIO's GSettings, which is loaded there and
//   nowhere else (as for the desktop's colours, desktopcolours.h);
// - KDE Plasma (KDE_FULL_SESSION set, or XDG_CURRENT_DESKTOP names KDE):
//   [General] font= of kdeglobals ("Noto Sans,10,-1,5,50,0,0,0,0,0"), the
//   user's file before the system's: its family, and its point size over
//   Plasma's default of 10 points as the text scaling;
// - elsewhere, and where the desktop's setting names no family:
//   Qt's general font's family, the platform theme's, or fontconfig's
//   sans-serif where no theme gives one.
// Only the family of a desktop's font is taken: the form's size rule gives
// the size (formscaling.h).
//
// The text scaling reaches the window as the screen's resolution does
// (textScaling): with Qt's high-dpi scaling on (its default) the
// whole window, frame included, grows by it, as by Xft.dpi on X11; with the
// scaling off it is a factor on the resolution that the form's size rule
// scales by (textDpi), as Xft.dpi is then. The desktop's settings are
// therefore read before Qt starts (readTextScalingBeforeStart).
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <optional>

namespace platform {

struct DesktopFont {
    QString family;
    double textScale = 1;

    bool operator==(const DesktopFont&) const = default;
};

enum class Desktop { Gnome, Kde, Other };

// The desktop from the session's variables. A session built on GNOME says so
// ("ubuntu:GNOME"); Plasma sets KDE_FULL_SESSION and names KDE.
Desktop desktopOf(const QString& xdgCurrentDesktop, const QString& kdeFullSession);

// The family of a Pango font description: "[FAMILY-LIST] [STYLE-OPTIONS]
// [SIZE] [VARIATIONS]" ("Noto Sans Bold Italic 10" -> "Noto Sans"), the
// first of a list ("Cantarell, Noto Sans 11" -> "Cantarell"); empty when
// the description names none.
QString pangoFamily(const QString& description);

// The family and the point size of [General] font= in the text of a
// kdeglobals file; an empty family and no size where it has none.
struct KdeFont {
    QString family;
    std::optional<double> pointSize;
};
KdeFont kdeFont(const QString& kdeglobals);

// GNOME's text-scaling-factor as the form applies it: on X11 GNOME's
// settings daemon already writes it into the screen's resolution (Xft.dpi,
// 96 times the factor), which the form follows, so there it is 1; on Wayland
// nothing carries it, so it is the factor. Within the key's own range, 0.5
// to 3; 1 without one.
double gnomeTextScale(std::optional<double> factor, bool wayland);

// KDE's font size as a text scaling: the point size over Plasma's default 10
// points (the default size draws the form as designed, 12 points 1.2 times
// larger), on every platform, since Plasma hands the size to programs only in
// its font. Within 0.5 to 3, as GNOME's; 1 without a size.
double kdeTextScale(std::optional<double> pointSize);

// The resolution that the form's size rule scales by: the screen's, times
// the text scaling, rounded.
int textDpi(int screenDpi, double textScale);

// Whether Qt's high-dpi scaling is on for QT_ENABLE_HIGHDPI_SCALING's
// value, read as Qt reads it: off for a whole number (decimal, octal
// or hex) of 0 or below; on when unset, empty or not a number.
bool highDpiScalingOn(const QByteArray& enableHighDpiScaling);

// Where a text scaling goes. With the scaling on: into QT_SCALE_FACTOR,
// Qt's factor for every screen, as the user's value (scaleFactor, if
// any) times the text scaling, within 0.5 to 8 (the range the start accepts,
// startenvironment.h); it multiplies the screen's own factor (Xft.dpi, the
// compositor's scale, QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI) and replaces
// none of them. With the scaling off Qt still applies
// QT_SCALE_FACTOR, so it is left as it is and the text scaling is left to
// the form's rule. A text scaling of 1 changes nothing.
struct TextScaling {
    QByteArray scaleFactor;  // QT_SCALE_FACTOR's new value; empty: left as it is
    double formScale = 1;    // the factor on the form's resolution (textDpi)

    bool operator==(const TextScaling&) const = default;
};
TextScaling textScaling(double textScale, const QByteArray& enableHighDpiScaling,
                        const QByteArray& scaleFactor);

// Whether Qt will run on Wayland, decided before it starts: it tries
// the platforms asked for (-platform or QT_QPA_PLATFORM, "wayland;xcb" a list
// tried in order), or else Wayland before X, and takes the first that
// starts; Wayland starts where waylandAvailable (a compositor's socket named
// by WAYLAND_DISPLAY and Qt's Wayland plugin installed).
bool startsOnWayland(const QString& platformAskedFor, bool waylandAvailable);

// Before Qt starts, on GNOME and KDE only (nothing is read
// elsewhere): reads the desktop's settings for the platform that Qt
// will start on and applies the text scaling's QT_SCALE_FACTOR; desktopFont()
// then gives what was read, with the part of the text scaling left to the
// form's rule. platformAskedFor: -platform's or QT_QPA_PLATFORM's value.
void readTextScalingBeforeStart(const QString& platformAskedFor);

// Reads the desktop's settings (see above); wayland: whether the program runs
// on Wayland.
DesktopFont readDesktopFont(Desktop desktop, bool wayland);

// The running program's: as read before Qt started, or, where
// nothing was, for the session's desktop and the platform that Qt
// runs on, with all of the text scaling left to the form's rule.
DesktopFont desktopFont();

// Gives the application's font, which Qt draws in outside the form
// (the title bar it draws itself where the compositor draws none, as GNOME's
// on Wayland; an error box), the desktop's family; its size and style stay
// the platform theme's. Left as it is where it has that family already.
void useDesktopFamily();

// The form's font on a screen of screenDpi: the desktop's family at the
// character height that keeps the design (characterHeightFor), scaled for
// the resolution times the text scaling left to the form (formscaling.h).
QFont formFont(int characterHeight, int screenDpi);

}  // namespace platform
