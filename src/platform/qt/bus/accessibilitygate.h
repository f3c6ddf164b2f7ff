// A gate between the accessibility bus and Qt's AT-SPI bridge. Any
// process of the user's session may call the program's accessible objects,
// and the bridge trusts what it is sent: it reads the arguments a method
// should have without looking (a call without them crashes the program), it
// resizes the text given to EditableText.InsertText to the length given
// (2^31 - 1 aborts the program, a length beyond the text inserts memory that
// was never written), it asks for the box of every character of the range
// given to Text.GetRangeExtents (-2^31 to -5 takes minutes), it never answers
// Text.GetBoundedRanges, and it answers Text.GetCharacterAtOffset with the
// first byte of the character's local encoding.
//
// The gate takes the bridge's place on the bus and hands it every call but
// these:
//   - a call of a known AT-SPI method whose arguments are not the method's
//     is refused with org.freedesktop.DBus.Error.InvalidArgs;
//   - EditableText.InsertText inserts the first `length` characters of the
//     text (all of them for a longer length, none for a negative one);
//   - every position is answered in the coordinates asked for (screen,
//     window or parent), which the bridge gets wrong for window and parent
//     coordinates: Component.GetExtents, GetPosition, Contains and
//     GetAccessibleAtPoint, Text.GetCharacterExtents, GetRangeExtents and
//     GetOffsetAtPoint, Image.GetImageExtents and GetImagePosition; an
//     unknown coordinate type is refused;
//   - Text.GetRangeExtents of an edit field is the union of the boxes of the
//     range's characters, found in one pass; on another object a range that
//     reaches outside the text is refused;
//   - Text.GetBoundedRanges answers no ranges, which is what the bridge
//     means to answer;
//   - Text.GetCharacterAtOffset answers the character (its code point), or
//     0 outside the text;
//   - Value.SetCurrentValue sets the value, which the bridge reads from a
//     third argument that the method does not have;
//   - a call of an interface the object does not offer (Text, EditableText,
//     Value, Image) is refused with org.freedesktop.DBus.Error.UnknownInterface.
// The gate runs in the main thread, where the bridge answers its calls, so
// that it sees the objects as the bridge does. (A libdbus message filter
// cannot do this: Qt's D-Bus module adds its own filter when it
// opens the connection, and that filter takes every method call, so a filter
// added later never sees one.)
#pragma once

#include <optional>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

namespace platform {

// The name of the bridge's connection to the accessibility bus (qtbase's
// dbusconnection.cpp).
constexpr char kBridgeConnection[] = "a11y";

// Puts the gate in front of the bridge as soon as the bridge is on the
// accessibility bus (at once if it is there already). Calling it again
// changes nothing.
void guardAccessibilityBus();

// Qt's bridge, which the gate hands calls to, once it has been made
// (nullptr before, and without one).
QObject* accessibilityBridge();

// An accessible object as AT-SPI refers to it, (so): the bus name of its
// program and its path there.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};
QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference);
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference);

// What the gate answers to a method call, made without a bus: the reply or
// error it would send, or nothing when the call goes on to the bridge.
// `service` is the program's name on the bus, which object references carry.
std::optional<QDBusMessage> gateAnswer(const QDBusMessage& call, const QString& service);

}  // namespace platform

Q_DECLARE_METATYPE(platform::ObjectReference)
