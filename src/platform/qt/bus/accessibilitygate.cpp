#include "platform/qt/bus/accessibilitygate.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include <QAccessible>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/qt/base/screenpixels.h"
#include "platform/qt/bus/rangerect.h"

namespace platform {

namespace {

// Where the bridge is: its connection's name and the path under which it
// answers for every accessible object (qtbase's dbusconnection.cpp and
// atspiadaptor.cpp).
const QString kBus = QLatin1String(kBridgeConnection);
const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The arguments of each AT-SPI method the bridge reads arguments for, as
// D-Bus signatures, by interface and method; where clients send a method in
// more than one form, the forms are separated by '|'.
const QHash<QString, QHash<QString, QString>>& signatures() {
    static const QHash<QString, QHash<QString, QString>> known{
        {kProperties, {{"Get", "ss"}, {"GetAll", "s"}, {"Set", "ssv"}}},
        {QStringLiteral("org.a11y.atspi.Accessible"), {{"GetChildAtIndex", "i"}}},
        {QStringLiteral("org.a11y.atspi.Action"),
         {{"GetDescription", "i"},
          {"GetName", "i"},
          {"GetLocalizedName", "i"},
          {"GetKeyBinding", "i"},
          {"DoAction", "i"}}},
        {QStringLiteral("org.a11y.atspi.Application"), {{"GetLocale", "u"}}},
        {QStringLiteral("org.a11y.atspi.Component"),
         {{"Contains", "iiu"},
          {"GetAccessibleAtPoint", "iiu"},
          {"GetExtents", "u"},
          {"GetPosition", "u"},
          // libatspi sends the box as one structure; the bridge's
          // description has four integers.
          {"SetExtents", "iiiiu|(iiii)u"},
          {"SetPosition", "iiu"},
          {"SetSize", "ii"},
          {"ScrollTo", "u"},
          {"ScrollToPoint", "uii"}}},
        {QStringLiteral("org.a11y.atspi.EditableText"),
         {{"SetTextContents", "s"},
          {"InsertText", "isi"},
          {"CopyText", "ii"},
          {"CutText", "ii"},
          {"DeleteText", "ii"},
          {"PasteText", "i"}}},
        {QStringLiteral("org.a11y.atspi.Text"),
         {{"AddSelection", "ii"},          {"GetAttributeRun", "ib"},
          {"GetAttributeValue", "is"},     {"GetAttributes", "i"},
          {"GetBoundedRanges", "iiiiuuu"}, {"GetCharacterAtOffset", "i"},
          {"GetCharacterExtents", "iu"},   {"GetOffsetAtPoint", "iiu"},
          {"GetRangeExtents", "iiu"},      {"GetSelection", "i"},
          {"GetStringAtOffset", "iu"},     {"GetText", "ii"},
          {"GetTextAfterOffset", "iu"},    {"GetTextAtOffset", "iu"},
          {"GetTextBeforeOffset", "iu"},   {"RemoveSelection", "i"},
          {"ScrollSubstringTo", "iiu"},    {"ScrollSubstringToPoint", "iiuii"},
          {"SetCaretOffset", "i"},         {"SetSelection", "iii"}}},
        {QStringLiteral("org.a11y.atspi.Image"),
         {{"GetImageExtents", "u"}, {"GetImagePosition", "u"}}},
        {QStringLiteral("org.a11y.atspi.Value"), {{"SetCurrentValue", "d"}}},
    };
    return known;
}

// One range of Text.GetBoundedRanges: start, end, text and a value.
struct BoundedRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant value;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BoundedRange& range) {
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BoundedRange& range) {
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.value;
    argument.endStructure();
    return argument;
}

// The accessible object at a path of the bridge's: the application at
// ".../root", else the object whose id ends the path.
QAccessibleInterface* accessibleAt(const QString& path) {
    if (path == kObjects + QStringLiteral("/root"))
        return QAccessible::queryAccessibleInterface(qApp);
    if (!path.startsWith(kObjects + u'/')) return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(kObjects.size() + 1).toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

// The path under which the bridge answers for the object, as the bridge
// names it (atspiadaptor.cpp's pathForInterface).
QString pathOf(QAccessibleInterface* iface) {
    if (!iface || !iface->isValid()) return QStringLiteral("/org/a11y/atspi/null");
    if (iface->role() == QAccessible::Application) return kObjects + QStringLiteral("/root");
    return kObjects + u'/' + QString::number(QAccessible::uniqueId(iface));
}

// The window an object is in: the nearest window or dialog above it, or the
// top-level object below the application.
QAccessibleInterface* windowOf(QAccessibleInterface* iface) {
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    while (iface && iface->role() != QAccessible::Dialog && iface->role() != QAccessible::Window &&
           iface->parent() != app)
        iface = iface->parent();
    return iface;
}

// AT-SPI's coordinate types: positions on the screen, in the window (its
// client area, where the window's own extents start) and in the parent
// object.
enum CoordinateType : uint { kScreen = 0, kWindow = 1, kParent = 2 };

// Where the coordinate type's origin lies for the object, in screen pixels
// (every object of the program reports its extents in them): the window's
// corner (screenpixels.h's windowOrigin: on Wayland above the title bar
// Qt draws), the parent's corner, or the screen's. A window's parent is the
// application, which has no place: its parent coordinates are the screen's,
// as a toolkit's top-level windows report them. Nothing for a type AT-SPI
// does not have.
std::optional<QPoint> originOf(QAccessibleInterface* iface, uint type) {
    switch (type) {
        case kScreen: return QPoint();
        case kWindow: {
            QAccessibleInterface* window = windowOf(iface);
            if (!window) return QPoint();
            const auto* widget = qobject_cast<const QWidget*>(window->object());
            return widget && widget->isWindow() ? windowOrigin(widget) : window->rect().topLeft();
        }
        case kParent: {
            QAccessibleInterface* parent = iface->parent();
            return parent && parent->role() != QAccessible::Application ? parent->rect().topLeft()
                                                                        : QPoint();
        }
        default: return std::nullopt;
    }
}

// A point of the caller's coordinates with that origin in screen pixels,
// held within int: a point far off every screen (INT_MAX) stays far off.
QPoint onScreen(int x, int y, QPoint origin) {
    const auto held = [](qint64 v) {
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    };
    return {held(qint64(x) + origin.x()), held(qint64(y) + origin.y())};
}

// A box in screen pixels moved into coordinates with that origin; no box
// stays no box.
QRect relative(QRect box, QPoint origin) {
    return box.isNull() ? QRect() : box.translated(-origin);
}

// The first `length` characters (code points) of the text: none for a
// negative length, all of them for a longer one.
QString leadingCharacters(const QString& text, int length) {
    qsizetype end = 0;
    for (int n = 0; n < length && end < text.size(); ++n)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

// A call as the gate reads it: its object, its arguments and how to answer.
struct Call {
    const QDBusMessage& message;
    QAccessibleInterface* iface;
    QString service;  // the program's own name on the bus

    QVariant argument(int i) const { return message.arguments().value(i); }
    int integer(int i) const { return argument(i).toInt(); }
    uint coordinateType(int i) const { return argument(i).toUInt(); }

    QDBusMessage reply(const QVariantList& values) const { return message.createReply(values); }
    QDBusMessage refuse(const QString& why) const {
        return message.createErrorReply(kInvalidArgs, why);
    }
    QDBusMessage unknownCoordinates(uint type) const {
        return refuse(
            QStringLiteral("no coordinate type %1 (0 screen, 1 window, 2 parent)").arg(type));
    }
    // A box as four values, or as one (iiii) structure.
    QDBusMessage box(const QRect& r) const { return reply({r.x(), r.y(), r.width(), r.height()}); }
    QDBusMessage boxStructure(const QRect& r) const { return reply({QVariant::fromValue(r)}); }
};

using Answer = std::optional<QDBusMessage>;

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

namespace {

// Component: every position in the coordinates asked for. The bridge answers
// window and parent coordinates alike through getRelativeRect
// (atspiadaptor.cpp), which moves the box's corner with QRect::setX and setY:
// they keep the right and bottom edges, so the box grows by the window's
// corner, and the top is computed from the box's x. GetAccessibleAtPoint
// reads every point as the screen's.
Answer component(const Call& call) {
    const QString& member = call.message.member();
    const bool extents = member == QLatin1String("GetExtents");
    const bool position = member == QLatin1String("GetPosition");
    const bool contains = member == QLatin1String("Contains");
    const bool atPoint = member == QLatin1String("GetAccessibleAtPoint");
    if (!extents && !position && !contains && !atPoint) return std::nullopt;
    const uint type = call.coordinateType(extents || position ? 0 : 2);
    const std::optional<QPoint> origin = originOf(call.iface, type);
    if (!origin) return call.unknownCoordinates(type);
    if (extents) return call.boxStructure(relative(call.iface->rect(), *origin));
    if (position) {
        const QRect r = relative(call.iface->rect(), *origin);
        return call.reply({r.x(), r.y()});
    }
    const QPoint pixel = onScreen(call.integer(0), call.integer(1), *origin);
    if (contains) return call.reply({call.iface->rect().contains(pixel)});
    // The deepest object under the point, as the bridge finds it.
    QAccessibleInterface* found = nullptr;
    for (QAccessibleInterface* at = call.iface->childAt(pixel.x(), pixel.y()); at;
         at = at->childAt(pixel.x(), pixel.y()))
        found = at;
    return call.reply(
        {QVariant::fromValue(ObjectReference{call.service, QDBusObjectPath(pathOf(found))})});
}

// The union of the boxes of the characters from start to end (end excluded,
// as AT-SPI counts a range and as the edit field's rangeRect finds it), one
// at a time; the range held to the text. The bridge's getRangeExtents
// (atspiadaptor.cpp) takes the end offset's character as well.
QRect characterBoxes(QAccessibleTextInterface* text, int start, int end) {
    QRect box;
    for (int at = std::max(start, 0); at < std::min(end, text->characterCount()); ++at)
        box |= text->characterRect(at);
    return box;
}

// Text: character and range boxes, and the character under a point, in the
// coordinates asked for; the calls the bridge cannot answer safely.
Answer text(const Call& call) {
    QAccessibleTextInterface* text = call.iface->textInterface();
    if (!text) return std::nullopt;
    const QString& member = call.message.member();
    if (member == QLatin1String("GetBoundedRanges"))
        return call.reply({QVariant::fromValue(QList<BoundedRange>())});
    if (member == QLatin1String("GetCharacterAtOffset")) {
        int start = 0, end = 0;
        const QString character =
            text->textAtOffset(call.integer(0), QAccessible::CharBoundary, &start, &end);
        return call.reply({character.isEmpty() ? 0 : int(character.toUcs4().value(0))});
    }
    const bool characterExtents = member == QLatin1String("GetCharacterExtents");
    const bool rangeExtents = member == QLatin1String("GetRangeExtents");
    const bool offsetAtPoint = member == QLatin1String("GetOffsetAtPoint");
    if (!characterExtents && !rangeExtents && !offsetAtPoint) return std::nullopt;
    const uint type = call.coordinateType(characterExtents ? 1 : 2);
    const std::optional<QPoint> origin = originOf(call.iface, type);
    if (!origin) return call.unknownCoordinates(type);
    if (characterExtents) return call.box(relative(text->characterRect(call.integer(0)), *origin));
    if (offsetAtPoint)
        return call.reply(
            {text->offsetAtPoint(onScreen(call.integer(0), call.integer(1), *origin))});
    const int start = call.integer(0);
    const int end = call.integer(1) == -1 ? text->characterCount() : call.integer(1);
    // An edit field finds the whole range in one layout; elsewhere the range
    // must lie in the text.
    QRect box;
    if (const auto* edit = dynamic_cast<const RangeRect*>(call.iface)) {
        box = edit->rangeRect(start, end);
    } else if (start < end && (start < 0 || end > text->characterCount())) {
        return call.refuse(
            QStringLiteral("the range %1 to %2 is outside the text").arg(start).arg(end));
    } else {
        box = characterBoxes(text, start, end);
    }
    if (box.isEmpty()) return call.box(QRect(-1, -1, 0, 0));
    return call.box(relative(box, *origin));
}

// Image: the picture's place in the coordinates asked for.
Answer image(const Call& call) {
    QAccessibleImageInterface* image = call.iface->imageInterface();
    const QString& member = call.message.member();
    const bool extents = member == QLatin1String("GetImageExtents");
    if (!image || (!extents && member != QLatin1String("GetImagePosition"))) return std::nullopt;
    const uint type = call.coordinateType(0);
    const std::optional<QPoint> origin = originOf(call.iface, type);
    if (!origin) return call.unknownCoordinates(type);
    const QRect r = relative(QRect(image->imagePosition(), image->imageSize()), *origin);
    if (extents) return call.boxStructure(r);
    return call.reply({r.x(), r.y()});
}

// EditableText.InsertText: the first `length` characters of the text.
Answer editableText(const Call& call) {
    QAccessibleEditableTextInterface* editable = call.iface->editableTextInterface();
    QAccessibleTextInterface* text = call.iface->textInterface();
    if (call.message.member() != QLatin1String("InsertText") || !editable || !text)
        return std::nullopt;
    const QString before = text->text(0, text->characterCount());
    editable->insertText(call.integer(0),
                         leadingCharacters(call.argument(1).toString(), call.integer(2)));
    return call.reply({text->text(0, text->characterCount()) != before});
}

// Value.SetCurrentValue: the value set. The bridge reads it from the third
// argument, where Properties.Set carries it; the method has one argument,
// and the bridge reads past it (the program crashes).
Answer value(const Call& call) {
    QAccessibleValueInterface* value = call.iface->valueInterface();
    if (call.message.member() != QLatin1String("SetCurrentValue") || !value) return std::nullopt;
    value->setCurrentValue(call.argument(0).toDouble());
    return call.reply({});
}

// The D-Bus signature of the call's arguments: the message's own when it came
// over a bus, else made from the arguments' types.
QString signatureOf(const QDBusMessage& message) {
    if (!message.signature().isEmpty()) return message.signature();
    QString signature;
    for (const QVariant& argument : message.arguments()) {
        if (const char* s = QDBusMetaType::typeToSignature(argument.metaType()))
            signature += QLatin1String(s);
    }
    return signature;
}

// Whether the object offers the AT-SPI interface the call is for, where the
// bridge would not look before it acts (it resizes InsertText's text before
// it asks for the object's editable text, for one).
bool offers(QAccessibleInterface* iface, const QString& interface) {
    if (interface == QLatin1String("org.a11y.atspi.Text")) return iface->textInterface();
    if (interface == QLatin1String("org.a11y.atspi.EditableText"))
        return iface->editableTextInterface() && iface->textInterface();
    if (interface == QLatin1String("org.a11y.atspi.Value")) return iface->valueInterface();
    if (interface == QLatin1String("org.a11y.atspi.Image")) return iface->imageInterface();
    return true;
}

// The gate's answer to a method call, or nothing when it goes on to the
// bridge.
Answer answerFor(const QDBusMessage& message, const QString& service) {
    QAccessibleInterface* iface = accessibleAt(message.path());
    if (iface && !iface->isValid()) iface = nullptr;
    if (iface && !offers(iface, message.interface())) {
        return message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
            QStringLiteral("the object at %1 has no %2").arg(message.path(), message.interface()));
    }
    const QHash<QString, QString> methods = signatures().value(message.interface());
    const auto expected = methods.constFind(message.member());
    if (expected == methods.cend()) return std::nullopt;
    const QString signature = signatureOf(message);
    if (!expected->split(u'|').contains(signature)) {
        return message.createErrorReply(
            kInvalidArgs,
            QStringLiteral("%1.%2 takes (%3), not (%4)")
                .arg(message.interface(), message.member(),
                     QString(*expected).replace(u'|', QStringLiteral(") or (")), signature));
    }
    if (message.interface() == kProperties && message.member() == QLatin1String("GetAll")) {
        // The bridge reads a property's name from a second argument that
        // GetAll does not have.
        return message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
            QStringLiteral("the properties are read one at a time, with Get"));
    }
    if (!iface) return std::nullopt;
    const Call call{message, iface, service};
    const QString& interface = message.interface();
    if (interface == QLatin1String("org.a11y.atspi.Component")) return component(call);
    if (interface == QLatin1String("org.a11y.atspi.Text")) return text(call);
    if (interface == QLatin1String("org.a11y.atspi.Image")) return image(call);
    if (interface == QLatin1String("org.a11y.atspi.EditableText")) return editableText(call);
    if (interface == QLatin1String("org.a11y.atspi.Value")) return value(call);
    return std::nullopt;
}

void registerTypes() {
    [[maybe_unused]] static const bool registered = [] {
        qDBusRegisterMetaType<BoundedRange>();
        qDBusRegisterMetaType<QList<BoundedRange>>();
        qDBusRegisterMetaType<ObjectReference>();
        return true;
    }();
}

// The bridge's object, once known: Qt makes it as a child of its
// accessibility bridge right after it registers the gate's place, so the
// objects made in that moment are noted (an application-wide filter sees
// their parents told of them) until it is found among them.
class BridgeFinder : public QObject {
  public:
    // Starts noting, unless the bridge is known already.
    static void watch() {
        if (!known() && !finder()) {
            finder() = new BridgeFinder;
            qApp->installEventFilter(finder());
            QMetaObject::invokeMethod(finder(), &BridgeFinder::bridge, Qt::QueuedConnection);
        }
    }

    // The bridge, or nullptr while it has not been made; noting ends when it
    // is found: at the latest in the event loop's next turn, once the call
    // that makes it has returned.
    static QDBusVirtualObject* bridge();
    static QPointer<QDBusVirtualObject>& known() {
        static QPointer<QDBusVirtualObject> bridge;
        return bridge;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            made_.push_back(static_cast<QChildEvent*>(event)->child());
        return false;
    }

  private:
    static BridgeFinder*& finder() {
        static BridgeFinder* f = nullptr;
        return f;
    }

    std::vector<QPointer<QObject>> made_;  // still being made when noted
};

class Gate : public QDBusVirtualObject {
  public:
    // A gate before the bridge it guards (nullptr: the bridge found once it
    // has been made).
    Gate(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent) {
        if (bridge) BridgeFinder::known() = bridge;
    }

    QString introspect(const QString& path) const override {
        QDBusVirtualObject* bridge = BridgeFinder::bridge();
        return bridge ? bridge->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusVirtualObject* bridge = BridgeFinder::bridge();
        if (message.type() == QDBusMessage::MethodCallMessage) {
            if (const Answer answer = answerFor(message, connection.baseService())) {
                connection.send(*answer);
                return true;
            }
            if (message.interface() == kProperties && message.member() == QLatin1String("Set") &&
                message.arguments().value(0).toString() ==
                    QLatin1String("org.a11y.atspi.Application")) {
                // The bridge takes the application's id from the registry
                // but sends no reply: the caller would wait for its timeout.
                if (bridge) bridge->handleMessage(message, connection);
                connection.send(message.createReply());
                return true;
            }
        }
        if (bridge && bridge->handleMessage(message, connection)) return true;
        // The bridge sends nothing for a call it does not handle: the caller
        // would wait for its timeout. Introspection and pings the D-Bus
        // layer answers itself.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable") ||
            message.interface() == QLatin1String("org.freedesktop.DBus.Peer"))
            return false;
        connection.send(bridge ? message.createErrorReply(
                                     QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("%1.%2 is not answered here")
                                         .arg(message.interface(), message.member()))
                               : message.createErrorReply(
                                     QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                     QStringLiteral("the accessible objects are not there yet")));
        return true;
    }
};

QDBusVirtualObject* BridgeFinder::bridge() {
    if (known() || !finder()) return known();
    for (const QPointer<QObject>& made : finder()->made_) {
        auto* bridge = qobject_cast<QDBusVirtualObject*>(made.data());
        if (bridge && !dynamic_cast<Gate*>(bridge)) {
            known() = bridge;
            finder()->deleteLater();  // its filter goes with it
            finder() = nullptr;
            break;
        }
    }
    return known();
}

// Puts the gate in the bridge's place, once the bridge is on the bus.
void takeOver() {
    QDBusConnection bus(kBus);
    if (!bus.isConnected()) return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjects));
    if (!bridge || dynamic_cast<Gate*>(bridge)) return;
    registerTypes();
    bus.unregisterObject(kObjects, QDBusConnection::UnregisterNode);
    auto* gate = new Gate(bridge, bridge);
    if (!bus.registerVirtualObject(kObjects, gate, QDBusConnection::SubPath)) {
        delete gate;
        bus.registerVirtualObject(kObjects, bridge, QDBusConnection::SubPath);
    }
}

// Puts the gate where the bridge is about to register its objects: the
// bridge's own registration then fails, and no call can ever be bound to the
// bridge directly (the bus delivers a call to the object it found when the
// call came, even after another took its place).
void takePlaceFirst() {
    QDBusConnection bus(kBus);
    if (!bus.isConnected() || bus.objectRegisteredAt(kObjects)) return takeOver();
    registerTypes();
    BridgeFinder::watch();
    auto* gate = new Gate(nullptr, qApp);
    if (!bus.registerVirtualObject(kObjects, gate, QDBusConnection::SubPath)) delete gate;
}

// Qt turns accessibility on once its connection to the
// accessibility bus is open, and registers the bridge's objects right after,
// in the same call: the gate takes the place first.
class BridgeWatch : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (active) takePlaceFirst();
    }
};

}  // namespace

void guardAccessibilityBus() {
    static BridgeWatch watch;
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installActivationObserver(&watch);
        return true;
    }();
    takeOver();
}

QObject* accessibilityBridge() { return BridgeFinder::bridge(); }

std::optional<QDBusMessage> gateAnswer(const QDBusMessage& call, const QString& service) {
    registerTypes();
    return answerFor(call, service);
}

}  // namespace platform
