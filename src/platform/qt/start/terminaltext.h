// Text from the command line or the environment as a one-line message on the
// terminal shows it: control and format characters (a newline, an escape
// sequence, a right-to-left override) written as \n, \t or \xhh, \uhhhh, and
// cut after kShownLength characters with "...".
#pragma once

#include <QString>

namespace platform {

constexpr qsizetype kShownLength = 64;
QString shownOnTerminal(const QString& text);

}  // namespace platform
