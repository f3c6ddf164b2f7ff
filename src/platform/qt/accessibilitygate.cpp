#include "platform/qt/accessibilitygate.h"

#include <algorithm>
#include <climits>

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>

#include "platform/qt/accessibleedit.h"

namespace platform {

namespace {

// Where the bridge is: its connection's name and the path under which it
// answers for every accessible object (qtbase's dbusconnection.cpp and
// atspiadaptor.cpp).
const QString kBus = QStringLiteral("a11y");
const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The arguments of each AT-SPI method the bridge reads arguments for, as
// D-Bus signatures, by interface and method.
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
          {"SetExtents", "iiiiu"},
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

// The window an object is in, as the bridge finds it for window
// coordinates.
QAccessibleInterface* windowOf(QAccessibleInterface* iface) {
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    while (iface && iface->role() != QAccessible::Dialog && iface->role() != QAccessible::Window &&
           iface->parent() != app)
        iface = iface->parent();
    return iface;
}

// The first `length` characters (code points) of the text: none for a
// negative length, all of them for a longer one.
QString leadingCharacters(const QString& text, int length) {
    qsizetype end = 0;
    for (int n = 0; n < length && end < text.size(); ++n)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

class Gate : public QDBusVirtualObject {
  public:
    Gate(QDBusVirtualObject* bridge, QObject* parent)
        : QDBusVirtualObject(parent), bridge_(bridge) {}

    QString introspect(const QString& path) const override {
        return bridge_ ? bridge_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() == QDBusMessage::MethodCallMessage && answered(message, connection))
            return true;
        return bridge_ && bridge_->handleMessage(message, connection);
    }

  private:
    // Whether the gate answered the call itself.
    bool answered(const QDBusMessage& message, const QDBusConnection& connection) const {
        const QHash<QString, QString> methods = signatures().value(message.interface());
        const auto expected = methods.constFind(message.member());
        if (expected == methods.cend()) return false;
        if (message.signature() != *expected) {
            connection.send(message.createErrorReply(
                kInvalidArgs,
                QStringLiteral("%1.%2 takes (%3), not (%4)")
                    .arg(message.interface(), message.member(), *expected, message.signature())));
            return true;
        }
        const QString& member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("GetAll") && message.interface() == kProperties) {
            // The bridge reads a property's name from a second argument
            // that GetAll does not have.
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                QStringLiteral("the properties are read one at a time, with Get")));
            return true;
        }
        if (member == QLatin1String("Set") && message.interface() == kProperties &&
            args[0].toString() == QLatin1String("org.a11y.atspi.Application")) {
            // The bridge takes the application's id from the registry but
            // sends no reply: the caller would wait for its timeout.
            if (bridge_) bridge_->handleMessage(message, connection);
            connection.send(message.createReply());
            return true;
        }
        QAccessibleInterface* iface = accessibleAt(message.path());
        if (!iface || !iface->isValid()) return false;
        if (member == QLatin1String("InsertText")) {
            QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
            QAccessibleTextInterface* text = iface->textInterface();
            if (!editable || !text) return false;
            const QString before = text->text(0, text->characterCount());
            editable->insertText(args[0].toInt(),
                                 leadingCharacters(args[1].toString(), args[2].toInt()));
            connection.send(message.createReply(text->text(0, text->characterCount()) != before));
            return true;
        }
        if (member == QLatin1String("GetBoundedRanges")) {
            if (!iface->textInterface()) return false;
            connection.send(message.createReply(QVariant::fromValue(QList<BoundedRange>())));
            return true;
        }
        if (member == QLatin1String("GetCharacterAtOffset")) {
            QAccessibleTextInterface* text = iface->textInterface();
            if (!text) return false;
            int start = 0, end = 0;
            const QString character =
                text->textAtOffset(args[0].toInt(), QAccessible::CharBoundary, &start, &end);
            connection.send(
                message.createReply(character.isEmpty() ? 0 : int(character.toUcs4().value(0))));
            return true;
        }
        if (member == QLatin1String("GetRangeExtents"))
            return rangeExtents(message, iface, connection);
        return false;
    }

    bool rangeExtents(const QDBusMessage& message, QAccessibleInterface* iface,
                      const QDBusConnection& connection) const {
        QAccessibleTextInterface* text = iface->textInterface();
        if (!text) return false;
        const QVariantList args = message.arguments();
        const int start = args[0].toInt();
        const int end = args[1].toInt() == -1 ? text->characterCount() : args[1].toInt();
        const uint coordinates = args[2].toUInt();
        auto* edit = dynamic_cast<AccessibleEdit*>(iface);
        if (!edit) {
            // The bridge asks for every character's box from start to end.
            if (start < end && (start < 0 || end > text->characterCount())) {
                connection.send(message.createErrorReply(
                    kInvalidArgs,
                    QStringLiteral("the range %1 to %2 is outside the text").arg(start).arg(end)));
                return true;
            }
            return false;
        }
        QRect box = edit->rangeRect(start, end);
        if (box.isEmpty()) {
            connection.send(message.createReply(QVariantList{-1, -1, 0, 0}));
            return true;
        }
        // Screen (0), window (1) or parent (2) coordinates, as the bridge
        // gives the box of a character.
        QAccessibleInterface* upper = coordinates == 1   ? windowOf(iface)
                                      : coordinates == 2 ? iface->parent()
                                                         : nullptr;
        if (upper) box.translate(-upper->rect().topLeft());
        connection.send(
            message.createReply(QVariantList{box.x(), box.y(), box.width(), box.height()}));
        return true;
    }

    QPointer<QDBusVirtualObject> bridge_;
};

// Puts the gate in the bridge's place, once the bridge is on the bus.
void takeOver() {
    QDBusConnection bus(kBus);
    if (!bus.isConnected()) return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjects));
    if (!bridge || dynamic_cast<Gate*>(bridge)) return;
    static const bool registered = [] {
        qDBusRegisterMetaType<BoundedRange>();
        qDBusRegisterMetaType<QList<BoundedRange>>();
        return true;
    }();
    Q_UNUSED(registered);
    bus.unregisterObject(kObjects, QDBusConnection::UnregisterNode);
    auto* gate = new Gate(bridge, bridge);
    if (!bus.registerVirtualObject(kObjects, gate, QDBusConnection::SubPath)) {
        delete gate;
        bus.registerVirtualObject(kObjects, bridge, QDBusConnection::SubPath);
    }
}

// The bridge registers its objects right after it turns accessibility on,
// in the same call: the gate follows in the next turn of the event loop.
// Calls that arrive in that moment, before the program has even told the
// registry that it is there, still reach the bridge itself.
class BridgeWatch : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (active) QMetaObject::invokeMethod(qApp, &takeOver, Qt::QueuedConnection);
    }
};

}  // namespace

void guardAccessibilityBus() {
    static BridgeWatch watch;
    static const bool installed = [] {
        QAccessible::installActivationObserver(&watch);
        return true;
    }();
    Q_UNUSED(installed);
    takeOver();
}

}  // namespace platform
