// Form scaling, done once while a window is created. The form is designed at
// 96 pixels per inch with a text height of 16 pixels:
//   1. At another resolution the font's character height becomes
//      mulDiv(height, dpi, 96) (13 at 96 dpi -> 16 at 120 dpi).
//   2. The height of "0" in that font is measured; if it is not 16, each
//      control's left, top, right and bottom edges become mulDiv(edge,
//      measured, 16), and its width and height the differences.
// The form's own position and size are never scaled.
#pragma once

#include <QFont>
#include <QRect>

#include <functional>

class QWidget;

namespace platform {

constexpr int kDesignDpi = 96;
constexpr int kDesignTextHeight = 16;

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c);

// The control's bounds after step 2.
QRect scaledBounds(const QRect& bounds, int measuredTextHeight);

// The height of "0" in the font, as the form measures it.
int textHeight(const QFont& font);

// Step 1: the form's font, family at characterHeight pixels scaled for dpi.
QFont scaledFont(const QString& family, int characterHeight, int dpi);

// Runs build, which makes a form's controls, while the application font is
// font (the form's): a line edit lays out its text in the application font
// while it is constructed, before it takes its parent's font, so with any
// other application font that font's engine would be loaded for this alone.
// The application font is put back afterwards; it counts as set by the
// program from then on, so that a change of the desktop's font while the
// program runs no longer reaches it (the form's own font never followed).
void buildInFont(const QFont& font, const std::function<void()>& build);

// Step 2: moves and sizes each child widget of client by the height of "0"
// in the form's font, when that is not the designed 16.
void scaleControls(QWidget* client, int measuredTextHeight);

}  // namespace platform
