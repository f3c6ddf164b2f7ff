// Form scaling, done once while a window is created. The form is designed at
// 96 pixels per inch with a text height of 16 pixels, for a font whose text
// height at the form's character height (13) is 16:
//   0. A family of other proportions keeps that design: its character height
//      is the one at which its text height is 16 at 96 dpi, or just below
//      where no size gives 16 (characterHeightFor: 13 in Cantarell, 14 in
//      DejaVu Sans, 12 in Noto Sans).
//   1. At another resolution that character height becomes
//      mulDiv(height, dpi, 96) (13 at 96 dpi -> 16 at 120 dpi; DejaVu Sans's
//      14 -> 18).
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

// The height of "0" in the font, as the form measures it: the font's ascent
// plus its descent (exactHeight), rounded to the nearest pixel once. (The
// toolkit's whole-pixel metrics round the ascent and the descent each, up to
// a pixel more: Noto Sans at 12 pixels is 16.34 high, 17 in whole pixels.)
int textHeight(const QFont& font);
double exactHeight(const QFont& font);

// Step 0, at 96 dpi: the character height at which a family keeps the
// design, given its exact text height at each pixel size (heightAt). The
// largest size whose text height, rounded, is at most kDesignTextHeight,
// from 3/4 to 5/4 of the design's characterHeight (10 to 16 pixels for 13);
// the least of those sizes when none is. A size that gives exactly 16 is
// that size; where the text height jumps past 16 (15 at one size, 17 at the
// next) the smaller text is taken, as the controls then shrink within the
// form's fixed frame rather than outgrow it. The bounds keep the text
// readable and the window of a sane size for a family of any metrics.
// A font's height grows in proportion to its size, so the size is found from
// the height at characterHeight and then measured, and a smaller one taken
// while it does not fit (a hinted font's heights are rounded per size): two
// sizes are measured, the design's and the one chosen, which the form then
// takes; a hinted font may get a size one short, never one too large.
int characterHeightKeepingDesign(int characterHeight,
                                 const std::function<double(int pixelSize)>& heightAt);

// Step 0 for a family, measured with exactHeight.
int characterHeightFor(const QString& family, int characterHeight);

// Step 1: the form's font, family at characterHeight pixels scaled for dpi,
// every other property Qt's default (no style, whatever the
// desktop's application font has), so that it is the same font wherever it
// is set.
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
