// The edit field as a screen reader reads it, through the toolkit's
// accessibility interfaces on the offscreen platform: the text units at every
// offset from before the start to past the end, for every kind of unit; the
// attribute run; caret and selection; where each character is drawn; editing
// by the reader; the number the field shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QIntValidator>
#include <QWidget>

#include "platform/qt/accessibleedit.h"
#include "platform/qt/edit.h"
#include "platform/qt/regional.h"

namespace {

// A shown window with one edit field, read through its accessible interface.
struct Field {
    QWidget window;
    platform::Edit* edit;
    QAccessibleInterface* iface;

    explicit Field(const QString& text, int width = 241) : edit(new platform::Edit(text, &window)) {
        window.resize(width + 20, 40);
        edit->setGeometry(10, 8, width, 24);
        window.show();
        window.activateWindow();
        edit->setFocus(Qt::TabFocusReason);  // as from the keyboard: the whole text selected
        QApplication::processEvents();
        edit->repaint();  // the field places its text when it paints
        iface = QAccessible::queryAccessibleInterface(edit);
    }
    QAccessibleTextInterface* text() const { return iface->textInterface(); }
};

struct Answer {
    QString text;
    int start;
    int end;
    bool operator==(const Answer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << '"' << a.text.toStdString() << "\" (" << a.start << ", " << a.end << ')';
}

enum class Query { At, Before, After };

Answer ask(QAccessibleTextInterface* text, Query query, QAccessible::TextBoundaryType kind,
           int offset) {
    Answer a{{}, -2, -2};
    switch (query) {
        case Query::At: a.text = text->textAtOffset(offset, kind, &a.start, &a.end); break;
        case Query::Before: a.text = text->textBeforeOffset(offset, kind, &a.start, &a.end); break;
        case Query::After: a.text = text->textAfterOffset(offset, kind, &a.start, &a.end); break;
    }
    return a;
}

const char* kindName(QAccessible::TextBoundaryType kind) {
    switch (kind) {
        case QAccessible::CharBoundary: return "character";
        case QAccessible::WordBoundary: return "word";
        case QAccessible::SentenceBoundary: return "sentence";
        case QAccessible::LineBoundary: return "line";
        case QAccessible::ParagraphBoundary: return "paragraph";
        default: return "whole text";
    }
}

// One text and one kind of unit, with where its units start (read off the
// Unicode rules by hand). At every offset the unit there is the one that
// starts last at or before it; before and after are its neighbours.
struct UnitCase {
    const char* name;
    const char* text;  // UTF-8
    QAccessible::TextBoundaryType kind;
    QList<int> starts;
};
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name << ", " << kindName(c.kind); }

class TextUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(TextUnits, AtBeforeAndAfterEveryOffset) {
    const UnitCase& c = GetParam();
    const QString s = QString::fromUtf8(c.text);
    const int length = int(s.size());
    Field field(s);
    ASSERT_EQ(field.text()->characterCount(), length);

    const auto unit = [&](int index) {
        const int start = c.starts[index];
        const int end = index + 1 < c.starts.size() ? c.starts[index + 1] : length;
        return Answer{s.mid(start, end - start), start, end};
    };
    for (int offset = -1; offset <= length + 1; ++offset) {
        Answer at, before, after;
        if (offset < 0 || offset > length) {
            at = before = after = {{}, -1, -1};
        } else if (length == 0) {
            at = before = after = {{}, 0, 0};
        } else {
            int index = int(c.starts.size()) - 1;
            while (c.starts[index] > offset) --index;
            at = unit(index);
            before = index > 0 ? unit(index - 1) : Answer{{}, 0, 0};
            after = index + 1 < c.starts.size() ? unit(index + 1) : Answer{{}, length, length};
            if (c.kind == QAccessible::CharBoundary && offset == length) {
                before = at;  // the last character
                at = after = {{}, length, length};
            }
        }
        EXPECT_EQ(ask(field.text(), Query::At, c.kind, offset), at) << "at " << offset;
        EXPECT_EQ(ask(field.text(), Query::Before, c.kind, offset), before) << "before " << offset;
        EXPECT_EQ(ask(field.text(), Query::After, c.kind, offset), after) << "after " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextUnits,
    ::testing::Values(
        UnitCase{"pay", "660.625", QAccessible::CharBoundary, {0, 1, 2, 3, 4, 5, 6}},
        UnitCase{"pay, a number is one word", "660.625", QAccessible::WordBoundary, {0}},
        UnitCase{"pay", "660.625", QAccessible::SentenceBoundary, {0}},
        UnitCase{"pay", "660.625", QAccessible::LineBoundary, {0}},
        UnitCase{"pay", "660.625", QAccessible::ParagraphBoundary, {0}},
        UnitCase{"pay", "660.625", QAccessible::NoBoundary, {0}},
        UnitCase{"pay with a comma", "660,625", QAccessible::WordBoundary, {0}},
        UnitCase{"long pay", "1640.28999999911", QAccessible::WordBoundary, {0}},
        UnitCase{"name", "Pelvo", QAccessible::WordBoundary, {0}},
        UnitCase{"words carry their spaces",
                 "Kein weiterer Eintrag",
                 QAccessible::WordBoundary,
                 {0, 5, 14}},
        UnitCase{"one sentence", "Kein weiterer Eintrag", QAccessible::SentenceBoundary, {0}},
        UnitCase{"empty pay", "0 DM", QAccessible::WordBoundary, {0, 2}},
        UnitCase{"punctuation goes with the word before",
                 "a, b.  Zwei Sätze! Ja",
                 QAccessible::WordBoundary,
                 {0, 3, 7, 12, 19}},
        UnitCase{"sentences", "a, b.  Zwei Sätze! Ja", QAccessible::SentenceBoundary, {0, 7, 19}},
        UnitCase{"line of sentences", "a, b.  Zwei Sätze! Ja", QAccessible::LineBoundary, {0}},
        UnitCase{"leading space is a unit", " x ", QAccessible::WordBoundary, {0, 1}},
        UnitCase{"clusters: combining accent, surrogate pair",
                 "e\u0301t\U0001F600!",
                 QAccessible::CharBoundary,
                 {0, 2, 3, 5}},
        UnitCase{"clusters", "e\u0301t\U0001F600!", QAccessible::WordBoundary, {0}},
        UnitCase{"empty", "", QAccessible::CharBoundary, {0}},
        UnitCase{"empty", "", QAccessible::WordBoundary, {0}},
        UnitCase{"empty", "", QAccessible::LineBoundary, {0}}));

// At the end offset of the text: every unit is the last one, only the
// character there is empty; ranges of text are cut to the text.
TEST(TextAtEnd, IsTheLastUnitAndOnlyTheCharacterIsEmpty) {
    Field field("660.625");
    QAccessibleTextInterface* text = field.text();
    EXPECT_EQ(ask(text, Query::At, QAccessible::WordBoundary, 7), (Answer{"660.625", 0, 7}));
    EXPECT_EQ(ask(text, Query::At, QAccessible::SentenceBoundary, 7), (Answer{"660.625", 0, 7}));
    EXPECT_EQ(ask(text, Query::At, QAccessible::LineBoundary, 7), (Answer{"660.625", 0, 7}));
    EXPECT_EQ(ask(text, Query::At, QAccessible::CharBoundary, 7), (Answer{"", 7, 7}));
    EXPECT_EQ(ask(text, Query::Before, QAccessible::CharBoundary, 7), (Answer{"5", 6, 7}));
    EXPECT_EQ(text->text(0, 7), "660.625");
    EXPECT_EQ(text->text(5, 99), "25");
    EXPECT_EQ(text->text(-1, 3), "");
    EXPECT_EQ(text->text(4, 2), "");
}

TEST(TextUnknownKind, AnswersEmptyOutsideEveryUnit) {
    Field field("660.625");
    const auto kind = static_cast<QAccessible::TextBoundaryType>(99);
    for (Query q : {Query::At, Query::Before, Query::After})
        EXPECT_EQ(ask(field.text(), q, kind, 2), (Answer{"", -1, -1}));
}

TEST(AttributeRun, CoversTheWholeTextAtEveryOffset) {
    for (const QString& s :
         {QStringLiteral("660.625"), QStringLiteral("Kein weiterer Eintrag"), QString()}) {
        Field field(s);
        const int length = int(s.size());
        for (int offset = -1; offset <= length + 1; ++offset) {
            int start = -2, end = -2;
            EXPECT_EQ(field.text()->attributes(offset, &start, &end), QString());
            const bool inside = offset >= 0 && offset <= length;
            EXPECT_EQ(start, inside ? 0 : -1) << s.toStdString() << " at " << offset;
            EXPECT_EQ(end, inside ? length : -1) << s.toStdString() << " at " << offset;
        }
    }
}

TEST(CaretAndSelection, FollowTheFieldAndRefuseOffsetsOutsideIt) {
    Field field("660.625");
    QAccessibleTextInterface* text = field.text();
    int start = -2, end = -2;
    ASSERT_EQ(text->selectionCount(), 1) << "focus from the keyboard selects the text";
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 7));
    EXPECT_EQ(text->cursorPosition(), 7);
    text->selection(1, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(-1, -1)) << "a line edit has one selection";

    text->setSelection(0, 1, 3);
    EXPECT_EQ(field.edit->selectedText(), "60");
    EXPECT_EQ(text->cursorPosition(), 3);
    text->setSelection(0, 5, 2);  // backwards: the caret at the start
    EXPECT_EQ(field.edit->selectedText(), "0.6");
    EXPECT_EQ(text->cursorPosition(), 2);
    text->setSelection(0, 2, 8);
    text->setSelection(0, -1, 3);
    text->setSelection(1, 0, 1);
    EXPECT_EQ(field.edit->selectedText(), "0.6") << "refused ranges leave the selection";

    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));
    text->addSelection(4, 7);
    EXPECT_EQ(field.edit->selectedText(), "625");

    text->setCursorPosition(2);
    EXPECT_EQ(field.edit->cursorPosition(), 2);
    text->setCursorPosition(8);
    text->setCursorPosition(-1);
    EXPECT_EQ(field.edit->cursorPosition(), 2);
}

// Whether the field's image holds ink (a pixel darker than the background)
// in the columns x0 to x1 (end excluded) of the rows of the text line.
struct Ink {
    QImage image;
    int top;
    int bottom;  // excluded
    double ratio;

    bool between(int x0, int x1) const {
        for (int x = std::max(qFloor(x0 * ratio), 0);
             x < std::min(qCeil(x1 * ratio), image.width()); ++x)
            for (int y = qFloor(top * ratio); y < std::min(qCeil(bottom * ratio), image.height());
                 ++y)
                if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    }
};

// Each character's box: where the field draws that character, whether the text
// fits or is scrolled to the caret at its end; and the character under a point.
TEST(CharacterBoxes, AreWhereTheFieldDrawsEachCharacter) {
    for (const int width : {241, 60}) {
        const QString s = QStringLiteral("W660.625 Wiederholt W");
        Field field(s, width);
        field.edit->deselect();
        field.edit->end(false);
        field.edit->repaint();
        const QImage image = field.edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect visible = field.edit->contentsRect();
        QAccessibleTextInterface* text = field.text();
        const auto local = [&](int k) {
            const QRect global = text->characterRect(k);
            return QRect(field.edit->mapFromGlobal(global.topLeft()), global.size());
        };
        const QRect line = local(0);
        const Ink ink{image, line.top(), line.bottom() + 1, image.devicePixelRatio()};
        int previousEnd = INT_MIN;
        int shown = 0;
        for (int k = 0; k < s.size(); ++k) {
            const QRect box = local(k);
            ASSERT_GT(box.width(), 0) << k;
            EXPECT_EQ(box.top(), line.top()) << k;
            EXPECT_GE(box.left(), previousEnd) << "boxes run left to right, at " << k;
            previousEnd = box.left() + box.width();
            if (box.left() < visible.left() || box.right() > visible.right()) continue;
            ++shown;
            EXPECT_EQ(text->offsetAtPoint(field.edit->mapToGlobal(box.center())), k)
                << "width " << width;
            if (s[k] != ' ') {
                EXPECT_TRUE(ink.between(box.left(), box.left() + box.width()))
                    << "no ink in the box of " << k << " at width " << width;
            }
        }
        EXPECT_GE(shown, 3) << "width " << width;
        // Nothing is drawn beside the text: right of the last box (the caret
        // sits on its edge), and left of the first box when the text fits.
        EXPECT_FALSE(ink.between(previousEnd + 1, visible.right())) << "width " << width;
        if (width == 241) {
            EXPECT_FALSE(ink.between(visible.left() + 1, line.left())) << "left of the text";
            EXPECT_EQ(text->offsetAtPoint(
                          field.edit->mapToGlobal(QPoint(visible.right() - 2, line.center().y()))),
                      -1)
                << "beside the text";
        }
        EXPECT_EQ(text->characterRect(int(s.size())), QRect());
        EXPECT_EQ(text->characterRect(-1), QRect());
        EXPECT_EQ(text->offsetAtPoint(field.window.mapToGlobal(QPoint(2, 2))), -1)
            << "outside the field";
    }
}

TEST(Editing, WorksAsTypingAndIsRefusedOutsideTheTextOrWhenReadOnly) {
    Field field("660.625");
    QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->replaceText(0, 3, "1553");
    EXPECT_EQ(field.edit->text(), "1553.625");
    editable->insertText(8, "0");
    EXPECT_EQ(field.edit->text(), "1553.6250");
    editable->deleteText(4, 9);
    EXPECT_EQ(field.edit->text(), "1553");
    field.edit->undo();
    EXPECT_EQ(field.edit->text(), "1553.6250") << "undoable, as typing is";

    editable->deleteText(2, 99);
    editable->deleteText(-1, 2);
    editable->insertText(10, "x");
    editable->replaceText(3, 1, "x");
    EXPECT_EQ(field.edit->text(), "1553.6250") << "ranges outside the text are refused";

    field.edit->setReadOnly(true);
    editable->insertText(0, "x");
    field.iface->setText(QAccessible::Value, "x");
    EXPECT_EQ(field.edit->text(), "1553.6250") << "a read-only field is not edited";
    EXPECT_TRUE(field.iface->state().readOnly);
    EXPECT_FALSE(field.iface->state().editable);

    field.edit->setReadOnly(false);
    field.edit->setValidator(new QIntValidator(0, 9999, field.edit));
    field.iface->setText(QAccessible::Value, "12a");
    EXPECT_EQ(field.edit->text(), "1553.6250") << "the validator refuses";
    field.iface->setText(QAccessible::Value, "1911");
    EXPECT_EQ(field.edit->text(), "1911");
}

TEST(Interfaces, TextEditableTextAndValue) {
    Field field("660.625");
    EXPECT_EQ(field.iface->role(), QAccessible::EditableText);
    EXPECT_NE(dynamic_cast<platform::AccessibleEdit*>(field.iface), nullptr);
    EXPECT_NE(field.iface->textInterface(), nullptr);
    EXPECT_NE(field.iface->editableTextInterface(), nullptr);
    EXPECT_NE(field.iface->valueInterface(), nullptr);
    const QAccessible::State state = field.iface->state();
    EXPECT_TRUE(state.editable);
    EXPECT_TRUE(state.selectableText);
    EXPECT_FALSE(state.passwordEdit);
    EXPECT_EQ(field.iface->text(QAccessible::Value), "660.625");
}

TEST(Interfaces, PasswordFieldReadsItsMaskNeverTheSecret) {
    Field field("1553");
    field.edit->setEchoMode(QLineEdit::Password);
    const QString shown = field.edit->displayText();
    ASSERT_NE(shown, "1553");
    EXPECT_TRUE(field.iface->state().passwordEdit);
    EXPECT_EQ(field.text()->text(0, 4), shown);
    EXPECT_EQ(field.iface->text(QAccessible::Value), shown);
    EXPECT_FALSE(field.iface->valueInterface()->currentValue().isValid());
}

TEST(Value, IsTheNumberShownWithTheRegionalSeparator) {
    const QString sep = QString::fromStdString(platform::decimalSeparator());
    const QString other = sep == "." ? "," : ".";
    struct Row {
        QString text;
        QVariant value;
    };
    for (const Row& r : {Row{"660" + sep + "625", 660.625}, Row{"1553", 1553.0},
                         Row{"1640" + sep + "28999999911", 1640.28999999911},
                         Row{"-2" + sep + "5E-7", -2.5e-7}, Row{"660" + other + "625", {}},
                         Row{"1,553.5", {}}, Row{"0 DM", {}}, Row{"Pelvo", {}}, Row{"", {}}}) {
        Field field(r.text);
        QAccessibleValueInterface* value = field.iface->valueInterface();
        EXPECT_EQ(value->currentValue(), r.value) << r.text.toStdString();
        EXPECT_FALSE(value->minimumValue().isValid());
        EXPECT_FALSE(value->maximumValue().isValid());
        value->setCurrentValue(7.0);
        EXPECT_EQ(field.edit->text(), r.text) << "the value changes only with the text";
    }
}

}  // namespace
