// The edit field as a screen reader reads it, through Qt's
// accessibility interfaces on the offscreen platform: the text units at every
// offset from before the start to past the end, for every kind of unit; the
// attribute run; caret and selection; where each character is drawn; editing
// by the reader; the number the field shows. VELTRANO_TEST_SEPARATOR names the
// decimal separator that the locale of the run gives (ctest runs this file
// under C and German locales).
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QIntValidator>
#include <QWidget>

#include <climits>

#include "platform/qt/accessible/accessibleedit.h"
#include "platform/qt/accessible/accessiblefactory.h"
#include "platform/qt/widgets/edit.h"
#include "support/separator_and_accessible.h"

namespace {

// QCOMPARE for checks in a loop: the failure names the case (where), and the
// loop goes on.
template <typename T>
void compareAt(const T& actual, const T& expected, const QString& where, int line) {
    QTest::qCompare(actual, expected, qPrintable(where), "expected", __FILE__, line);
}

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

// An answer of the text interface as a failure shows it: "text" (start, end).
QString answer(const QString& text, int start, int end) {
    return QStringLiteral("\"%1\" (%2, %3)").arg(text).arg(start).arg(end);
}

enum class Query { At, Before, After };

QString ask(QAccessibleTextInterface* text, Query query, QAccessible::TextBoundaryType kind,
            int offset) {
    int start = -2, end = -2;
    QString s;
    switch (query) {
        case Query::At: s = text->textAtOffset(offset, kind, &start, &end); break;
        case Query::Before: s = text->textBeforeOffset(offset, kind, &start, &end); break;
        case Query::After: s = text->textAfterOffset(offset, kind, &start, &end); break;
    }
    return answer(s, start, end);
}

constexpr auto kChar = QAccessible::CharBoundary;
constexpr auto kWord = QAccessible::WordBoundary;
constexpr auto kSentence = QAccessible::SentenceBoundary;
constexpr auto kLine = QAccessible::LineBoundary;
constexpr const char* kPay = "660.625";
constexpr const char* kWords = "Kein weiterer Eintrag";
constexpr const char* kSentences = "a, b.  Zwei Sätze! Ja";

// Which rows the table being made takes: those that ask the text itself, or
// those that ask the field for -1 (the length) or -2 (the caret).
bool fieldRows = false;

// One query on one text and its answer, written out as read off the Unicode
// rules by hand. Offsets are characters (code points); -1 stands for the
// length and -2 for the caret, which the row places (in characters) where it
// needs it.
void unitRow(const char* name, const char* text, QAccessible::TextBoundaryType kind, Query query,
             int offset, const char* expected, int start, int end, int caret = -1) {
    if ((offset == -1 || offset == -2 || caret >= 0) != fieldRows) return;
    QTest::newRow(name) << QString::fromUtf8(text) << int(kind) << int(query) << offset
                        << answer(QString::fromUtf8(expected), start, end) << caret;
}

QString ask(const platform::TextOffsets& text, Query query, QAccessible::TextBoundaryType kind,
            int offset) {
    platform::TextRange r{-2, -2};
    switch (query) {
        case Query::At: r = text.unitAt(kind, offset); break;
        case Query::Before: r = text.unitBefore(kind, offset); break;
        case Query::After: r = text.unitAfter(kind, offset); break;
    }
    return answer(r.start < 0 ? QString() : text.mid(r), r.start, r.end);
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

}  // namespace

class AccessibleEditTest : public QObject {
    Q_OBJECT
  private slots:
    // As the program's application installs it at start.
    void initTestCase() { platform::installAccessibility(); }

    // Where each character starts in UTF-16 units, and the character that
    // holds each unit; a unit past the text counts as one character.
    void charactersAndUnitsOfTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("units");       // where each character starts, then the end
        QTest::addColumn<QList<int>>("characters");  // at each unit, and at two past the end
        QTest::newRow("ascii") << "660" << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("emoji_two_units")
            << "a\U0001F642b" << QList<int>{0, 1, 3, 4} << QList<int>{0, 1, 1, 2, 3, 4, 5};
        QTest::newRow("two_emoji")
            << "\U0001F642\U0001F600" << QList<int>{0, 2, 4} << QList<int>{0, 0, 1, 1, 2, 3, 4};
        QTest::newRow("combining_accent_its_own_character")
            << "e\u0301" << QList<int>{0, 1, 2} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("lone_high_surrogate_one_character")
            << QString(QChar(0xd83d)) + "b" << QList<int>{0, 1, 2} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("empty") << "" << QList<int>{0} << QList<int>{0, 1, 2};
    }
    void charactersAndUnitsOfTheText() {
        QFETCH(QString, text);
        QFETCH(QList<int>, units);
        QFETCH(QList<int>, characters);
        const platform::TextOffsets offsets(text);
        QCOMPARE(offsets.characters(), int(units.size()) - 1);
        QList<int> starts;
        for (int c = 0; c <= offsets.characters(); ++c) starts << offsets.unitOf(c);
        QCOMPARE(starts, units);
        QList<int> holders;
        for (int u = 0; u <= int(text.size()) + 2; ++u) holders << offsets.characterAt(u);
        QCOMPARE(holders, characters);
    }

    // The text's units at, before and after an offset, asked of the text
    // alone.
    void textUnitsOfTheText_data() {
        fieldRows = false;
        addUnitRows();
    }
    void textUnitsOfTheText() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, query);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        const platform::TextOffsets offsets(text);
        QCOMPARE(ask(offsets, Query(query), QAccessible::TextBoundaryType(kind), offset), expected);
    }

    // The same through the field's text interface, for -1 and -2.
    void textUnitsThroughTheField_data() {
        fieldRows = true;
        addUnitRows();
    }
    void textUnitsThroughTheField() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, query);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        Field field(text);
        if (caret >= 0) {
            field.edit->deselect();
            field.text()->setCursorPosition(caret);
            QCOMPARE(field.text()->cursorPosition(), caret);
        }
        QCOMPARE(ask(field.text(), Query(query), QAccessible::TextBoundaryType(kind), offset),
                 expected);
    }

  private:
    static void addUnitRows() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("query");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        unitRow("first_character", kPay, kChar, Query::At, 0, "6", 0, 1);
        unitRow("last_character", kPay, kChar, Query::At, 6, "5", 6, 7);
        unitRow("character_at_the_end_is_empty", kPay, kChar, Query::At, 7, "", 7, 7);
        unitRow("character_before_the_end_is_the_last", kPay, kChar, Query::Before, 7, "5", 6, 7);
        unitRow("character_after_the_end_is_empty", kPay, kChar, Query::After, 7, "", 7, 7);
        unitRow("character_after_the_last_is_empty", kPay, kChar, Query::After, 6, "", 7, 7);
        unitRow("character_before_the_start_is_empty", kPay, kChar, Query::Before, 0, "", 0, 0);
        unitRow("character_after_the_first", kPay, kChar, Query::After, 0, "6", 1, 2);
        unitRow("minus_one_is_the_length", kPay, kChar, Query::At, -1, "", 7, 7);
        unitRow("before_minus_one_is_the_last_character", kPay, kChar, Query::Before, -1, "5", 6,
                7);
        unitRow("minus_two_is_the_caret", kPay, kChar, Query::At, -2, "0", 2, 3, 2);
        unitRow("before_the_caret", kPay, kChar, Query::Before, -2, "6", 1, 2, 2);
        unitRow("after_the_caret", kPay, kChar, Query::After, -2, ".", 3, 4, 2);
        unitRow("word_at_the_caret_at_the_start", kPay, kWord, Query::At, -2, "660.625", 0, 7, 0);
        unitRow("past_the_end_is_outside", kPay, kChar, Query::At, 8, "", -1, -1);
        unitRow("after_past_the_end_is_outside", kPay, kChar, Query::After, 8, "", -1, -1);
        unitRow("minus_three_is_outside", kPay, kChar, Query::Before, -3, "", -1, -1);
        unitRow("int_min_is_outside", kPay, kWord, Query::At, INT_MIN, "", -1, -1);
        unitRow("int_max_is_outside", kPay, kWord, Query::After, INT_MAX, "", -1, -1);
        unitRow("a_number_is_one_word", kPay, kWord, Query::At, 3, "660.625", 0, 7);
        unitRow("a_number_with_a_comma_is_one_word", "660,625", kWord, Query::At, 3, "660,625", 0,
                7);
        unitRow("the_last_word_at_the_end", kPay, kWord, Query::At, 7, "660.625", 0, 7);
        unitRow("the_last_word_at_minus_one", kPay, kWord, Query::At, -1, "660.625", 0, 7);
        unitRow("no_word_before_the_first", kPay, kWord, Query::Before, 3, "", 0, 0);
        unitRow("no_word_after_the_last", kPay, kWord, Query::After, 3, "", 7, 7);
        unitRow("a_word_carries_its_space", kWords, kWord, Query::At, 2, "Kein ", 0, 5);
        unitRow("the_space_is_the_words", kWords, kWord, Query::At, 4, "Kein ", 0, 5);
        unitRow("a_word_starts_after_the_space", kWords, kWord, Query::At, 5, "weiterer ", 5, 14);
        unitRow("word_before", kWords, kWord, Query::Before, 5, "Kein ", 0, 5);
        unitRow("word_after", kWords, kWord, Query::After, 5, "Eintrag", 14, 21);
        unitRow("word_at_the_end", kWords, kWord, Query::At, 21, "Eintrag", 14, 21);
        unitRow("word_before_the_end", kWords, kWord, Query::Before, 21, "weiterer ", 5, 14);
        unitRow("empty_pay_number", "0 DM", kWord, Query::At, 0, "0 ", 0, 2);
        unitRow("empty_pay_currency", "0 DM", kWord, Query::At, 3, "DM", 2, 4);
        unitRow("punctuation_goes_with_the_word_before", kSentences, kWord, Query::At, 1, "a, ", 0,
                3);
        unitRow("spaces_after_a_full_stop", kSentences, kWord, Query::At, 4, "b.  ", 3, 7);
        unitRow("a_word_with_an_umlaut", kSentences, kWord, Query::At, 13, "Sätze! ", 12, 19);
        unitRow("leading_space_is_a_unit", " x ", kWord, Query::At, 0, " ", 0, 1);
        unitRow("sentence", kSentences, kSentence, Query::At, 8, "Zwei Sätze! ", 7, 19);
        unitRow("sentence_before", kSentences, kSentence, Query::Before, 8, "a, b.  ", 0, 7);
        unitRow("sentence_after", kSentences, kSentence, Query::After, 8, "Ja", 19, 21);
        unitRow("one_sentence", kWords, kSentence, Query::At, 21, kWords, 0, 21);
        unitRow("the_line_is_the_text", kSentences, kLine, Query::At, 3, kSentences, 0, 21);
        unitRow("no_line_before", kSentences, kLine, Query::Before, 3, "", 0, 0);
        unitRow("no_line_after", kSentences, kLine, Query::After, 3, "", 21, 21);
        unitRow("the_paragraph_is_the_text", kPay, QAccessible::ParagraphBoundary, Query::At, 7,
                kPay, 0, 7);
        unitRow("no_boundary_is_the_text", kPay, QAccessible::NoBoundary, Query::At, 0, kPay, 0, 7);
        // 7: in the range of the type's values, but no kind of unit.
        unitRow("unknown_kind_is_outside", kPay, static_cast<QAccessible::TextBoundaryType>(7),
                Query::At, 2, "", -1, -1);
        unitRow("an_emoji_is_one_character", "a\U0001F642b", kChar, Query::At, 1, "\U0001F642", 1,
                2);
        unitRow("after_the_emoji", "a\U0001F642b", kChar, Query::At, 2, "b", 2, 3);
        unitRow("before_the_last_of_three", "a\U0001F642b", kChar, Query::Before, 2, "\U0001F642",
                1, 2);
        unitRow("three_characters_end_at_3", "a\U0001F642b", kChar, Query::At, 3, "", 3, 3);
        unitRow("past_three_characters_is_outside", "a\U0001F642b", kChar, Query::At, 4, "", -1,
                -1);
        unitRow("the_caret_after_the_emoji", "a\U0001F642b", kChar, Query::At, -2, "b", 2, 3, 2);
        unitRow("a_combining_accent_joins_its_letter", "e\u0301t\U0001F600!", kChar, Query::At, 1,
                "e\u0301", 0, 2);
        unitRow("cluster_after_the_accent", "e\u0301t\U0001F600!", kChar, Query::After, 0, "t", 2,
                3);
        unitRow("emoji_after_a_cluster", "e\u0301t\U0001F600!", kChar, Query::At, 3, "\U0001F600",
                3, 4);
        unitRow("last_after_the_emoji", "e\u0301t\U0001F600!", kChar, Query::After, 3, "!", 4, 5);
        unitRow("empty_text_character", "", kChar, Query::At, 0, "", 0, 0);
        unitRow("empty_text_word", "", kWord, Query::Before, 0, "", 0, 0);
        unitRow("empty_text_line_at_minus_one", "", kLine, Query::At, -1, "", 0, 0);
        unitRow("empty_text_past_the_end", "", kWord, Query::After, 1, "", -1, -1);
    }

  private slots:
    // Ranges of text are cut to the text; -1 and -2 are the length and the caret.
    void textRangeIsCutToTheTextInCharacters() {
        Field field("a\U0001F642b.625");
        QAccessibleTextInterface* text = field.text();
        QCOMPARE(text->characterCount(), 7);
        QCOMPARE(text->text(0, 7), "a\U0001F642b.625");
        QCOMPARE(text->text(1, 2), "\U0001F642");
        QCOMPARE(text->text(4, 99), "625");
        QCOMPARE(text->text(0, -1), "a\U0001F642b.625");
        QCOMPARE(text->text(-3, 3), "");
        QCOMPARE(text->text(4, 2), "");
        QCOMPARE(text->text(INT_MIN, INT_MAX), "");
        text->setCursorPosition(2);
        QCOMPARE(text->text(-2, -1), "b.625");
    }

    void attributeRunCoversTheWholeTextAtEveryOffset_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("pay") << "660.625";
        QTest::newRow("words") << "Kein weiterer Eintrag";
        QTest::newRow("empty") << "";
    }
    void attributeRunCoversTheWholeTextAtEveryOffset() {
        QFETCH(QString, text);
        Field field(text);
        const int length = int(text.size());
        for (int offset = -3; offset <= length + 1; ++offset) {
            int start = -2, end = -2;
            const QString at = QStringLiteral("at %1").arg(offset);
            compareAt(field.text()->attributes(offset, &start, &end), QString(), at, __LINE__);
            // -1 is the length and -2 the caret, both inside.
            const bool inside = offset >= -2 && offset <= length;
            compareAt(start, inside ? 0 : -1, "start " + at, __LINE__);
            compareAt(end, inside ? length : -1, "end " + at, __LINE__);
        }
    }

    void caretAndSelectionFollowTheFieldAndRefuseOffsetsOutsideIt() {
        Field field("660.625");
        QAccessibleTextInterface* text = field.text();
        int start = -2, end = -2;
        QCOMPARE(text->selectionCount(), 1);  // focus from the keyboard selects the text
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 7));
        QCOMPARE(text->cursorPosition(), 7);
        text->selection(1, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(-1, -1));  // a line edit has one selection

        text->setSelection(0, 1, 3);
        QCOMPARE(field.edit->selectedText(), "60");
        QCOMPARE(text->cursorPosition(), 3);
        text->setSelection(0, 5, 2);  // backwards: the caret at the start
        QCOMPARE(field.edit->selectedText(), "0.6");
        QCOMPARE(text->cursorPosition(), 2);
        text->setSelection(0, 2, 8);
        text->setSelection(0, -3, 3);
        text->setSelection(0, INT_MIN, INT_MAX);
        text->setSelection(1, 0, 1);
        QCOMPARE(field.edit->selectedText(), "0.6");  // refused ranges leave the selection
        text->setSelection(0, 4, -1);                 // to the length
        QCOMPARE(field.edit->selectedText(), "625");
        text->setSelection(0, -2, 1);  // from the caret, at the length
        QCOMPARE(field.edit->selectedText(), "60.625");

        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(-1, -1));
        text->addSelection(4, 7);
        QCOMPARE(field.edit->selectedText(), "625");

        text->setCursorPosition(2);
        QCOMPARE(field.edit->cursorPosition(), 2);
        text->setCursorPosition(8);
        text->setCursorPosition(-3);
        text->setCursorPosition(INT_MIN);
        QCOMPARE(field.edit->cursorPosition(), 2);  // refused outside the text
        text->setCursorPosition(7);
        QCOMPARE(field.edit->cursorPosition(), 7);  // the end of the text is a place for the caret
        text->setCursorPosition(0);
        text->setCursorPosition(-1);
        QCOMPARE(field.edit->cursorPosition(), 7);  // -1 is the length
        text->setCursorPosition(-2);
        QCOMPARE(field.edit->cursorPosition(), 7);  // -2 is the caret itself
    }

    // Characters beyond the Basic Multilingual Plane are one offset each, in
    // every query and every change: Qt stores each as two UTF-16 units.
    void anEmojiIsOneOffsetEverywhere() {
        Field field("a\U0001F642b");
        QAccessibleTextInterface* text = field.text();
        QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
        QCOMPARE(text->characterCount(), 3);
        QCOMPARE(text->cursorPosition(), 3);  // at the end
        int start = -2, end = -2;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 3));

        text->setSelection(0, 1, 2);
        QCOMPARE(field.edit->selectedText(), "\U0001F642");
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 2));
        text->setCursorPosition(2);
        QCOMPARE(field.edit->cursorPosition(), 3);  // after the emoji's two units
        QCOMPARE(text->cursorPosition(), 2);

        const QRect emoji = text->characterRect(1);
        const QRect b = text->characterRect(2);
        QVERIFY(emoji.width() > 0);
        QVERIFY2(b.left() >= emoji.right(), "b is right of the emoji");
        const QRect atEnd = text->characterRect(3);  // after the last character: no width
        QCOMPARE(std::pair(atEnd.left(), atEnd.width()), std::pair(b.left() + b.width(), 0));
        QCOMPARE(text->offsetAtPoint(b.center()), 2);
        QCOMPARE(text->offsetAtPoint(emoji.center()), 1);

        editable->insertText(2, "x");
        QCOMPARE(field.edit->text(), "a\U0001F642xb");
        editable->deleteText(1, 2);
        QCOMPARE(field.edit->text(), "axb");
        editable->replaceText(0, 1, "\U0001F600\U0001F600");
        QCOMPARE(field.edit->text(), "\U0001F600\U0001F600xb");
        QCOMPARE(text->characterCount(), 4);
        QCOMPARE(text->text(1, 3), "\U0001F600x");
    }

    // Any offset outside the text is answered at once and changes nothing.
    void outsideTheTextEveryQueryAnswersEmptyAndEveryChangeIsRefused_data() {
        QTest::addColumn<int>("offset");
        QTest::newRow("int_min") << INT_MIN;
        QTest::newRow("minus_five") << -5;
        QTest::newRow("minus_three") << -3;
        QTest::newRow("past_the_end") << 8;
        QTest::newRow("int_max") << INT_MAX;
    }
    void outsideTheTextEveryQueryAnswersEmptyAndEveryChangeIsRefused() {
        QFETCH(int, offset);
        Field field("660.625");
        QAccessibleTextInterface* text = field.text();
        QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
        QCOMPARE(text->characterRect(offset), QRect());
        int start = -2, end = -2;
        text->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(-1, -1));
        QCOMPARE(ask(text, Query::At, kChar, offset), answer("", -1, -1));
        QCOMPARE(ask(text, Query::Before, kChar, offset), answer("", -1, -1));
        QCOMPARE(ask(text, Query::After, kChar, offset), answer("", -1, -1));
        QCOMPARE(text->text(offset, offset), "");
        editable->insertText(offset, "x");
        editable->deleteText(offset, 3);
        editable->deleteText(3, offset);
        text->scrollToSubstring(offset, 7);
        QCOMPARE(field.edit->text(), "660.625");
    }

    // A point far off every screen is beside the text.
    void aPointFarOffIsBesideTheText_data() {
        QTest::addColumn<QPoint>("far");
        QTest::newRow("int_min_both") << QPoint(INT_MIN, INT_MIN);
        QTest::newRow("int_max_both") << QPoint(INT_MAX, INT_MAX);
        QTest::newRow("int_min_int_max") << QPoint(INT_MIN, INT_MAX);
        QTest::newRow("int_max_int_min") << QPoint(INT_MAX, INT_MIN);
    }
    void aPointFarOffIsBesideTheText() {
        QFETCH(QPoint, far);
        Field field("660.625");
        QCOMPARE(field.text()->offsetAtPoint(far), -1);
    }

    // Each character's box: where the field draws that character, whether the
    // text fits or is scrolled to the caret at its end; and the character under
    // a point.
    void characterBoxesAreWhereTheFieldDrawsEachCharacter_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("text_fits") << 241;
        QTest::newRow("scrolled_to_the_end") << 60;
    }
    void characterBoxesAreWhereTheFieldDrawsEachCharacter() {
        QFETCH(int, width);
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
            const QString at = QStringLiteral("character %1").arg(k);
            QVERIFY2(box.width() > 0, qPrintable(at));
            compareAt(box.top(), line.top(), "top of " + at, __LINE__);
            QVERIFY2(box.left() >= previousEnd, qPrintable("boxes run left to right, at " + at));
            previousEnd = box.left() + box.width();
            if (box.left() < visible.left() || box.right() > visible.right()) continue;
            ++shown;
            compareAt(text->offsetAtPoint(field.edit->mapToGlobal(box.center())), k,
                      "offset at the centre of " + at, __LINE__);
            if (s[k] != ' ')
                QVERIFY2(ink.between(box.left(), box.left() + box.width()),
                         qPrintable("no ink in the box of " + at));
        }
        QVERIFY(shown >= 3);
        // Nothing is drawn beside the text: right of the last box (the caret
        // sits on its edge), and left of the first box when the text fits.
        QVERIFY(!ink.between(previousEnd + 1, visible.right()));
        if (width == 241) {
            QVERIFY2(!ink.between(visible.left() + 1, line.left()), "left of the text");
            QCOMPARE(text->offsetAtPoint(
                         field.edit->mapToGlobal(QPoint(visible.right() - 2, line.center().y()))),
                     -1);  // beside the text
        }
        // After the last character, where the caret stands: a box of no
        // width where the field draws its caret, as tall as the line.
        const QRect end = local(int(s.size()));
        const QRect caret = field.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QCOMPARE(end.width(), 0);
        QVERIFY2(qAbs(end.left() - caret.center().x()) <= 1,
                 qPrintable(QStringLiteral("end box at %1, caret at %2")
                                .arg(end.left())
                                .arg(caret.center().x())));
        QCOMPARE(std::pair(end.top(), end.height()), std::pair(line.top(), line.height()));
        QCOMPARE(text->characterRect(-1), text->characterRect(int(s.size())));  // -1 is the length
        field.edit->setCursorPosition(3);
        QCOMPARE(text->characterRect(-2), text->characterRect(3));  // -2 is the caret
        QCOMPARE(text->offsetAtPoint(field.window.mapToGlobal(QPoint(2, 2))),
                 -1);  // outside the field
    }

    void editingWorksAsTypingAndIsRefusedOutsideTheTextOrWhenReadOnly() {
        Field field("660.625");
        QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
        QVERIFY(editable);
        editable->replaceText(0, 3, "1553");
        QCOMPARE(field.edit->text(), "1553.625");
        editable->insertText(8, "0");
        QCOMPARE(field.edit->text(), "1553.6250");
        editable->deleteText(4, 9);
        QCOMPARE(field.edit->text(), "1553");
        field.edit->undo();
        QCOMPARE(field.edit->text(), "1553.6250");  // undoable, as typing is

        editable->deleteText(2, 99);
        editable->deleteText(-1, 2);
        editable->insertText(10, "x");
        editable->replaceText(3, 1, "x");
        QCOMPARE(field.edit->text(), "1553.6250");  // ranges outside the text are refused

        field.edit->setReadOnly(true);
        editable->insertText(0, "x");
        field.iface->setText(QAccessible::Value, "x");
        QCOMPARE(field.edit->text(), "1553.6250");  // a read-only field is not edited
        QVERIFY(field.iface->state().readOnly);
        QVERIFY(!field.iface->state().editable);

        field.edit->setReadOnly(false);
        field.edit->setValidator(new QIntValidator(0, 9999, field.edit));
        field.iface->setText(QAccessible::Value, "12a");
        QCOMPARE(field.edit->text(), "1553.6250");  // the validator refuses
        field.iface->setText(QAccessible::Value, "1911");
        QCOMPARE(field.edit->text(), "1911");
    }

    void separatorComesFromTheLocale() { compareSeparatorWithTheLocale(); }

    void interfacesTextEditableTextAndValue() {
        const QString pay = "660" + separator() + "625";
        Field field(pay);
        QCOMPARE(field.iface->role(), QAccessible::EditableText);
        QVERIFY(dynamic_cast<platform::AccessibleEdit*>(field.iface));
        QVERIFY(field.iface->textInterface());
        QVERIFY(field.iface->editableTextInterface());
        QVERIFY(field.iface->valueInterface());
        const QAccessible::State state = field.iface->state();
        QVERIFY(state.editable);
        QVERIFY(state.selectableText);
        QVERIFY(!state.passwordEdit);
        QCOMPARE(field.iface->text(QAccessible::Value), pay);
    }

    void passwordFieldReadsItsMaskNeverTheSecret() {
        Field field("1553");
        field.edit->setEchoMode(QLineEdit::Password);
        const QString shown = field.edit->displayText();
        QVERIFY(shown != "1553");
        QVERIFY(field.iface->state().passwordEdit);
        QCOMPARE(field.text()->text(0, 4), shown);
        QCOMPARE(field.iface->text(QAccessible::Value), shown);
        QCOMPARE(field.iface->valueInterface(), nullptr);  // the mask is no number
    }

    // The number shown, with the regional separator; no value interface at
    // all for text that is no number (over AT-SPI an empty value reads 0).
    void valueIsTheNumberShownWithTheRegionalSeparator_data() {
        const QString sep = separator();
        const QString other = sep == "." ? "," : ".";
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("pay") << "660" + sep + "625" << QVariant(660.625);
        QTest::newRow("integer") << "1553" << QVariant(1553.0);
        QTest::newRow("many_digits") << "1640" + sep + "28999999911" << QVariant(1640.28999999911);
        QTest::newRow("negative_exponent") << "-2" + sep + "5E-7" << QVariant(-2.5e-7);
        QTest::newRow("other_separator") << "660" + other + "625" << QVariant();
        QTest::newRow("grouped") << "1,553.5" << QVariant();
        QTest::newRow("empty_pay") << "0 DM" << QVariant();
        QTest::newRow("name") << "Pelvo" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
    }
    void valueIsTheNumberShownWithTheRegionalSeparator() {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        Field field(text);
        QAccessibleValueInterface* iface = field.iface->valueInterface();
        if (!value.isValid()) {
            QCOMPARE(iface, nullptr);
            return;
        }
        QVERIFY(iface);
        QCOMPARE(iface->currentValue(), value);
        QVERIFY(!iface->minimumValue().isValid());
        QVERIFY(!iface->maximumValue().isValid());
        iface->setCurrentValue(7.0);
        QCOMPARE(field.edit->text(), text);  // the value changes only with the text
    }

    void valueGoesWhenTheTextStopsBeingANumber() {
        Field field("1553");
        QVERIFY(field.iface->valueInterface());
        field.edit->setText("0 DM");
        QCOMPARE(field.iface->valueInterface(), nullptr);
        field.edit->setText("1911");
        QVERIFY(field.iface->valueInterface());
        QCOMPARE(field.iface->valueInterface()->currentValue(), QVariant(1911.0));
    }
};

QTEST_MAIN(AccessibleEditTest)
#include "accessibleedit_test.moc"
