// The gate in front of the AT-SPI bridge, fed method calls as they come over
// the bus but without one: what it answers itself. Every position in screen,
// window and parent coordinates, on a window like the program's shown on
// Qt's offscreen platform; run at scale 1 and at 1.5 (QT_SCALE_FACTOR, as
// under 144 dpi), where every distance in the window is 1.5 times as long.
#include <QtTest>

#include <QAccessible>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/qt/accessible/accessiblefactory.h"
#include "platform/qt/bus/accessibilitygate.h"
#include "platform/qt/widgets/edit.h"

namespace {

constexpr uint kScreen = 0, kWindow = 1, kParent = 2;
const QString kService = QStringLiteral(":1.42");

// The window's client area at (201, 119): the name field at (75, 15) in the
// client, as the program lays it out at 96 dpi; a second field and the button
// each in a row of its own, so that their parent's corner is not the
// window's; an icon; and Qt's own line edit beside the name field, a text
// that is not the program's edit field.
struct Form {
    Form() {
        platform::installWindowAccessibility(&window);
        window.setGeometry(201, 119, 361, 140);
        auto* area = new QScrollArea(&window);
        area->setGeometry(window.rect());
        area->setFrameShape(QFrame::NoFrame);
        client = new QWidget;
        area->setWidget(client);
        area->setWidgetResizable(true);
        field = new platform::Edit(QStringLiteral("Pelvo"), client);
        field->setGeometry(75, 15, 226, 23);
        auto* fieldRow = new QWidget(client);
        fieldRow->setGeometry(8, 46, 320, 30);
        nested = new platform::Edit(QStringLiteral("Rusna"), fieldRow);
        nested->setGeometry(10, 4, 200, 23);
        auto* row = new QWidget(client);
        row->setGeometry(100, 80, 200, 50);
        button = new QPushButton(QStringLiteral("Löschen"), row);
        button->setGeometry(35, 10, 113, 31);
        QPixmap picture(32, 32);
        picture.fill(Qt::red);
        icon = new QLabel(client);
        icon->setPixmap(picture);
        icon->setGeometry(8, 80, 32, 32);
        plain = new QLineEdit(QStringLiteral("Name:"), client);
        plain->setGeometry(305, 15, 50, 23);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (platform::Edit* f : {field, nested}) {
            f->deselect();
            f->end(false);
        }
    }

    QWidget window;
    QWidget* client;
    platform::Edit* field;
    platform::Edit* nested;  // in a row of its own
    QPushButton* button;
    QLabel* icon;
    QLineEdit* plain;
};

qreal ratio() { return QWidget().devicePixelRatioF(); }

// A box of the window at scale 1, at the scale the test runs at: its edges
// scaled and rounded, as the window draws them.
QRect scaled(const QRect& r) {
    const qreal k = ratio();
    const auto at = [k](int v) { return int(std::floor(v * k + 0.5)); };
    return QRect(QPoint(at(r.left()), at(r.top())),
                 QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1));
}

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString pathOf(QAccessibleInterface* iface) {
    return QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface));
}

// The gate's answer to the call of the method on the object, or nothing when
// it hands the call on to the bridge. An interface without a dot is AT-SPI's.
std::optional<QDBusMessage> answerTo(QAccessibleInterface* iface, const char* interface,
                                     const char* method, const QVariantList& arguments) {
    const QString name = QLatin1String(interface);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, pathOf(iface),
        name.contains(u'.') ? name : QStringLiteral("org.a11y.atspi.") + name,
        QLatin1String(method));
    call.setArguments(arguments);
    return platform::gateAnswer(call, kService);
}

// The gate's answer; a call that the gate hands on to the bridge fails the
// test.
QDBusMessage ask(QAccessibleInterface* iface, const char* interface, const char* method,
                 const QVariantList& arguments) {
    const std::optional<QDBusMessage> answer = answerTo(iface, interface, method, arguments);
    if (!answer) {
        QTest::qFail(
            qPrintable(QStringLiteral("%1.%2 went on to the bridge").arg(interface, method)),
            __FILE__, __LINE__);
        return {};
    }
    return *answer;
}

// A box in a reply: four integers, or one (iiii) structure.
QRect boxIn(const QDBusMessage& reply) {
    const QVariantList a = reply.arguments();
    if (a.size() == 4) return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    return a.size() == 1 ? qdbus_cast<QRect>(a[0]) : QRect(-9, -9, -9, -9);
}

QString errorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

}  // namespace

class AccessibilityGateTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { form = std::make_unique<Form>(); }
    void cleanup() { form.reset(); }

    // The extents of each object in each coordinate type: on the screen,
    // from the window's client area (where the window's own extents start)
    // and from the parent's corner (the screen's for the window, whose parent
    // is the application). GTK 3 answers screen and window coordinates the
    // same way (its parent coordinates are the screen's).
    void extentsInEachCoordinateType_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<uint>("type");
        QTest::addColumn<QRect>("expected");         // at scale 1, the window's corner excluded
        QTest::addColumn<bool>("fromWindowCorner");  // expected + the window's screen corner
        const QRect window(0, 0, 361, 140), field(75, 15, 226, 23), button(135, 90, 113, 31);
        QTest::newRow("window_screen") << "window" << kScreen << window << true;
        QTest::newRow("window_window") << "window" << kWindow << window << false;
        QTest::newRow("window_parent") << "window" << kParent << window << true;
        QTest::newRow("field_screen") << "field" << kScreen << field << true;
        QTest::newRow("field_window") << "field" << kWindow << field << false;
        QTest::newRow("field_parent") << "field" << kParent << field << false;  // the client's
        QTest::newRow("button_screen") << "button" << kScreen << button << true;
        QTest::newRow("button_window") << "button" << kWindow << button << false;
        QTest::newRow("button_parent") << "button" << kParent << QRect(35, 10, 113, 31) << false;
    }
    void extentsInEachCoordinateType() {
        QFETCH(QString, object);
        QFETCH(uint, type);
        QFETCH(QRect, expected);
        QFETCH(bool, fromWindowCorner);
        QObject* o = object == "window"  ? static_cast<QObject*>(&form->window)
                     : object == "field" ? static_cast<QObject*>(form->field)
                                         : static_cast<QObject*>(form->button);
        QRect want = scaled(expected);
        if (fromWindowCorner) want.translate(accessible(&form->window)->rect().topLeft());
        QCOMPARE(boxIn(ask(accessible(o), "Component", "GetExtents", {type})), want);
        const QVariantList position =
            ask(accessible(o), "Component", "GetPosition", {type}).arguments();
        QCOMPARE(QPoint(position.value(0).toInt(), position.value(1).toInt()), want.topLeft());
        // Its corner is inside it, the point before the corner not.
        const auto contains = [&](QPoint p) {
            return ask(accessible(o), "Component", "Contains", {p.x(), p.y(), type})
                .arguments()
                .value(0)
                .toBool();
        };
        QVERIFY(contains(want.topLeft()));
        QVERIFY(contains(want.bottomRight()));
        QVERIFY(!contains(want.topLeft() - QPoint(1, 1)));
    }

    // The object under a point given in window coordinates: the deepest one
    // there, named by its path on the program's bus name.
    void theObjectAtAPointInWindowCoordinates() {
        const QRect field = scaled(QRect(75, 15, 226, 23));
        const QDBusMessage reply =
            ask(accessible(&form->window), "Component", "GetAccessibleAtPoint",
                {field.center().x(), field.center().y(), kWindow});
        const auto [service, path] =
            qvariant_cast<platform::ObjectReference>(reply.arguments().value(0));
        QCOMPARE(service, kService);
        QCOMPARE(path.path(), pathOf(accessible(form->field)));
    }

    // A field's characters and ranges, and the character under a point, in
    // each type, for a field in the client (whose corner is the window's) and
    // one in a row of its own. After the last character, where the caret
    // stands, the box has no width (a magnifier follows the caret there).
    void textPositionsInEachCoordinateType_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<uint>("type");
        QTest::addColumn<QPoint>("corner");  // the field's, at scale 1, in the type; not for screen
        QTest::newRow("field_screen") << "field" << kScreen << QPoint();
        QTest::newRow("field_window") << "field" << kWindow << QPoint(75, 15);
        QTest::newRow("field_parent") << "field" << kParent << QPoint(75, 15);
        QTest::newRow("nested_field_screen") << "nested" << kScreen << QPoint();
        QTest::newRow("nested_field_window") << "nested" << kWindow << QPoint(18, 50);
        QTest::newRow("nested_field_parent") << "nested" << kParent << QPoint(10, 4);
    }
    void textPositionsInEachCoordinateType() {
        QFETCH(QString, object);
        QFETCH(uint, type);
        QFETCH(QPoint, corner);
        QAccessibleInterface* field = accessible(object == "field" ? form->field : form->nested);
        if (type == kScreen)
            corner = field->rect().topLeft();
        else
            corner = scaled(QRect(corner, QSize(1, 1))).topLeft();
        const QPoint toScreen = field->rect().topLeft() - corner;
        QAccessibleTextInterface* text = field->textInterface();
        const QRect first = boxIn(ask(field, "Text", "GetCharacterExtents", {0, type}));
        QCOMPARE(first.translated(toScreen), text->characterRect(0));
        const QRect end = boxIn(ask(field, "Text", "GetCharacterExtents", {5, type}));
        QCOMPARE(end.width(), 0);
        QVERIFY(end.height() > 0);
        QCOMPARE(end.translated(toScreen).left(),
                 text->characterRect(4).left() + text->characterRect(4).width());
        const QRect all = boxIn(ask(field, "Text", "GetRangeExtents", {0, -1, type}));
        QCOMPARE(all.translated(toScreen), text->characterRect(0) | text->characterRect(4));
        const QRect middle = boxIn(ask(field, "Text", "GetRangeExtents", {1, 3, type}));
        QCOMPARE(middle.translated(toScreen), text->characterRect(1) | text->characterRect(2));
        const QPoint second = boxIn(ask(field, "Text", "GetCharacterExtents", {1, type})).center();
        QCOMPARE(ask(field, "Text", "GetOffsetAtPoint", {second.x(), second.y(), type})
                     .arguments()
                     .value(0)
                     .toInt(),
                 1);
    }

    // InsertText inserts the first `length` characters (code points) of its
    // text, whatever the text holds: none for a negative length, all of them
    // for a longer one; the reply says whether the text changed.
    void insertTextTakesTheFirstLengthCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("two_of_three") << "xyz" << 2 << "xy";
        QTest::newRow("all_three") << "xyz" << 3 << "xyz";
        QTest::newRow("longer_length") << "xyz" << 9 << "xyz";
        QTest::newRow("int_max") << "xyz" << std::numeric_limits<int>::max() << "xyz";
        QTest::newRow("none") << "xyz" << 0 << "";
        QTest::newRow("negative_length") << "xyz" << -1 << "";
        QTest::newRow("emoji_is_one_character") << "\U0001F642xy" << 1 << "\U0001F642";
        QTest::newRow("emoji_not_cut_in_half") << "a\U0001F642b" << 2 << "a\U0001F642";
        QTest::newRow("after_an_emoji") << "\U0001F642\U0001F600b" << 2 << "\U0001F642\U0001F600";
    }
    void insertTextTakesTheFirstLengthCharacters() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, inserted);
        const QDBusMessage reply =
            ask(accessible(form->field), "EditableText", "InsertText", {0, text, length});
        QCOMPARE(form->field->text(), inserted + QStringLiteral("Pelvo"));
        QCOMPARE(reply.arguments().value(0).toBool(), !inserted.isEmpty());
    }

    void theImageInEachCoordinateType() {
        QAccessibleInterface* icon = accessible(form->icon);
        const QRect inWindow = scaled(QRect(8, 80, 32, 32));
        QCOMPARE(boxIn(ask(icon, "Image", "GetImageExtents", {kWindow})), inWindow);
        QCOMPARE(boxIn(ask(icon, "Image", "GetImageExtents", {kScreen})),
                 inWindow.translated(accessible(&form->window)->rect().topLeft()));
        const QVariantList at = ask(icon, "Image", "GetImagePosition", {kParent}).arguments();
        QCOMPARE(QPoint(at.value(0).toInt(), at.value(1).toInt()), inWindow.topLeft());
    }

    // The character at an offset in characters, as its code point (the
    // bridge's answer would be a UTF-16 unit); 0 outside the text.
    void theCharacterAtAnOffsetIsACodePoint_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("character");
        QTest::newRow("first") << "Pelvo" << 0 << int(u'P');
        QTest::newRow("last") << "Pelvo" << 4 << int(u'o');
        QTest::newRow("at_the_end") << "Pelvo" << 5 << 0;
        QTest::newRow("before_the_start") << "Pelvo" << -1 << 0;
        QTest::newRow("two_units_one_character") << "a\U0001F642b" << 1 << 0x1F642;
        QTest::newRow("after_two_units") << "a\U0001F642b" << 2 << int(u'b');
    }
    void theCharacterAtAnOffsetIsACodePoint() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, character);
        form->field->setText(text);
        QCOMPARE(ask(accessible(form->field), "Text", "GetCharacterAtOffset", {offset})
                     .arguments()
                     .value(0)
                     .toInt(),
                 character);
    }

    // Calls that the bridge cannot answer safely are answered by the gate: bounded
    // ranges, a list of none in the type AT-SPI gives them, and
    // Properties.GetAll, whose one argument the bridge reads past.
    void callsTheBridgeCannotAnswerSafely() {
        QAccessibleInterface* field = accessible(form->field);
        const QDBusMessage ranges =
            ask(field, "Text", "GetBoundedRanges", {0, 0, 400, 400, kScreen, 0u, 0u});
        QCOMPARE(errorOf(ranges), QString());
        QCOMPARE(ranges.arguments().size(), 1);
        QCOMPARE(QDBusMetaType::typeToSignature(ranges.arguments().value(0).metaType()), "a(iisv)");
        const QDBusMessage all = ask(field, "org.freedesktop.DBus.Properties", "GetAll",
                                     {QStringLiteral("org.a11y.atspi.Accessible")});
        QCOMPARE(errorOf(all), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
    }

    // A range's box, in screen coordinates: the program's edit field holds a
    // range to its text; on another object's text (Qt's line edit) a range
    // that reaches outside the text is refused, one inside it is the union of
    // its characters' boxes.
    void rangesOutsideTheText_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("refused");
        QTest::newRow("other_whole") << "plain" << 0 << 5 << false;
        QTest::newRow("other_middle") << "plain" << 1 << 3 << false;
        QTest::newRow("other_past_the_end") << "plain" << 0 << 6 << true;
        QTest::newRow("other_before_the_start") << "plain" << -1 << 2 << true;
        QTest::newRow("edit_field_past_the_end_held") << "field" << 0 << 99 << false;
    }
    void rangesOutsideTheText() {
        QFETCH(QString, object);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, refused);
        QAccessibleInterface* iface =
            accessible(object == "plain" ? static_cast<QObject*>(form->plain) : form->field);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        const QDBusMessage reply = ask(iface, "Text", "GetRangeExtents", {start, end, kScreen});
        QCOMPARE(errorOf(reply),
                 refused ? QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs") : QString());
        if (refused) return;
        QRect union_;
        for (int at = std::max(start, 0); at < std::min(end, text->characterCount()); ++at)
            union_ |= text->characterRect(at);
        QVERIFY(!union_.isEmpty());
        QCOMPARE(boxIn(reply), union_);
    }

    // A coordinate type AT-SPI does not have is refused, not guessed.
    void anUnknownCoordinateTypeIsRefused() {
        const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
        QAccessibleInterface* field = accessible(form->field);
        QCOMPARE(errorOf(ask(field, "Component", "GetExtents", {3u})), invalid);
        QCOMPARE(errorOf(ask(field, "Component", "Contains", {1, 1, 7u})), invalid);
        QCOMPARE(errorOf(ask(field, "Text", "GetCharacterExtents", {0, 3u})), invalid);
        QCOMPARE(errorOf(ask(field, "Text", "GetRangeExtents", {0, 2, 0xffffffffu})), invalid);
    }

    // A point at the ends of int, in coordinates whose origin is not the
    // screen's, lies outside everything (and is no overflow).
    void aPointFarOffEveryScreenIsInNothing() {
        constexpr int kMax = std::numeric_limits<int>::max(),
                      kMin = std::numeric_limits<int>::min();
        QAccessibleInterface* field = accessible(form->field);
        for (const uint type : {kWindow, kParent}) {
            QCOMPARE(ask(field, "Component", "Contains", {kMax, kMin, type})
                         .arguments()
                         .value(0)
                         .toBool(),
                     false);
            QCOMPARE(ask(field, "Text", "GetOffsetAtPoint", {kMin, kMax, type})
                         .arguments()
                         .value(0)
                         .toInt(),
                     -1);
        }
    }

    // A call in a form that clients send goes on to the bridge (which
    // answers SetExtents, in either form, with false); another is refused.
    void callsInTheFormsClientsSend() {
        QAccessibleInterface* window = accessible(&form->window);
        QVERIFY(!answerTo(window, "Component", "SetExtents", {1, 2, 30, 40, kScreen}));
        QVERIFY(!answerTo(window, "Component", "SetExtents",
                          {QVariant::fromValue(QRect(1, 2, 30, 40)), kScreen}));  // libatspi's
        QCOMPARE(errorOf(ask(window, "Component", "SetExtents", {1, 2, 30, 40})),
                 QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(errorOf(ask(window, "Component", "GetExtents", {})),
                 QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }

    // A call of an interface the object does not offer is refused by the gate
    // as UnknownInterface, where the bridge would not look; a method that an
    // offered interface lacks goes on to the bridge (which answers
    // UnknownMethod). A field offers Value only while it holds a number; the
    // gate sets the value itself (the bridge reads past the call's one
    // argument).
    void interfacesTheObjectDoesNotOffer_data() {
        QTest::addColumn<QString>("object");  // "number": the field holding one
        QTest::addColumn<QString>("answer");  // an error's name, "reply" or "bridge"
        QTest::addColumn<QString>("call");    // interface.method
        QTest::addColumn<QVariantList>("arguments");
        const QString unknown = QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
        const QString reply = QStringLiteral("reply"), bridge = QStringLiteral("bridge");
        QTest::newRow("value_of_a_name")
            << "field" << unknown << "Value.SetCurrentValue" << QVariantList{1.0};
        QTest::newRow("value_of_a_number")
            << "number" << reply << "Value.SetCurrentValue" << QVariantList{1.0};
        QTest::newRow("text_of_the_button")
            << "button" << unknown << "Text.GetText" << QVariantList{0, -1};
        QTest::newRow("editable_text_of_the_button")
            << "button" << unknown << "EditableText.DeleteText" << QVariantList{0, 1};
        QTest::newRow("image_of_a_field")
            << "field" << unknown << "Image.GetImageExtents" << QVariantList{kScreen};
        QTest::newRow("a_method_text_lacks")
            << "field" << bridge << "Text.GetNothing" << QVariantList{0};
    }
    void interfacesTheObjectDoesNotOffer() {
        QFETCH(QString, object);
        QFETCH(QString, answer);
        QFETCH(QString, call);
        QFETCH(QVariantList, arguments);
        if (object == "number") form->field->setText(QStringLiteral("660.625"));
        QObject* o = object == "button" ? static_cast<QObject*>(form->button) : form->field;
        const QStringList named = call.split(u'.');
        const std::optional<QDBusMessage> got =
            answerTo(accessible(o), qPrintable(named[0]), qPrintable(named[1]), arguments);
        const QString error = got ? errorOf(*got) : QString();
        QCOMPARE(!got              ? QStringLiteral("bridge")
                 : error.isEmpty() ? QStringLiteral("reply")
                                   : error,
                 answer);
    }

  private:
    std::unique_ptr<Form> form;
};

QTEST_MAIN(AccessibilityGateTest)
#include "accessibilitygate_test.moc"
