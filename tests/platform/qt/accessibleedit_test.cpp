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

#include <climits>
#include <string>

#include "platform/qt/accessibleedit.h"
#include "platform/qt/edit.h"
#include "platform/qt/regional.h"

namespace {

// A shown window with one edit field, read through its accessible interface.
struct Field {
    // Stands before edit, since members are initialised in the order they are declared and edit
    // takes this window as its parent. The window deletes the field when it goes.
    QWidget window;
    platform::Edit* edit;
    // Belongs to the toolkit's accessibility cache, so the tests never delete it. It stays the
    // same object while a test changes the field's text, echo mode or validator.
    QAccessibleInterface* iface;

    explicit Field(const QString& text, int width = 241) : edit(new platform::Edit(text, &window)) {
        window.resize(width + 20, 40);
        // Leaves a margin of 10 on either side and 8 above and below, so the window has points
        // that lie outside the field.
        edit->setGeometry(10, 8, width, 24);
        window.show();
        window.activateWindow();
        edit->setFocus(Qt::TabFocusReason);  // as from the keyboard: the whole text selected
        // Lets the show, activation and focus events arrive before a test asks for the caret or
        // the selection.
        QApplication::processEvents();
        edit->repaint();  // the field places its text when it paints
        iface = QAccessible::queryAccessibleInterface(edit);
    }
    // Asks the interface anew on each call and hands out a borrowed pointer.
    QAccessibleTextInterface* text() const { return iface->textInterface(); }
};

// An answer with its range, start included and end excluded. The defaulted comparison covers all
// three members, so a right text with a wrong range still fails.
struct Answer {
    QString text;
    int start;
    int end;
    bool operator==(const Answer&) const = default;
};
// GoogleTest prints a failed comparison through this operator, for instance as "Kein " (0, 5),
// with the quotes showing a trailing space.
std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << '"' << a.text.toStdString() << "\" (" << a.start << ", " << a.end << ')';
}

enum class Query { At, Before, After };

// Puts the three toolkit calls behind one signature, so a table row can name its query as data.
Answer ask(QAccessibleTextInterface* text, Query query, QAccessible::TextBoundaryType kind,
           int offset) {
    // No expected answer has -2 as start or end, so an interface that leaves the two outputs
    // unwritten can't pass by chance.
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

// One query on one text and its answer, written out as read off the Unicode
// rules by hand. Offsets are characters (code points); -1 stands for the
// length and -2 for the caret, which the row places (in characters) where it
// needs it.
struct UnitRow {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;  // UTF-8
    QAccessible::TextBoundaryType kind;
    Query query;
    int offset;
    const char* expected;  // UTF-8
    // First character of the unit. For an empty answer inside the text, start and end are equal
    // and show where it ran out: 0, 0 before the first unit, and the length twice after the last.
    // An offset outside the text gives -1, -1.
    int start;
    int end;
    // -1 leaves the caret where the focus put it, at the end of the text. Only rows that ask at
    // offset -2 set it.
    int caret = -1;
};
// GoogleTest picks this overload up for its messages and shows the row's name instead of the
// struct's raw bytes.
void PrintTo(const UnitRow& r, std::ostream* os) { *os << r.name; }

class TextUnits : public ::testing::TestWithParam<UnitRow> {};

// Each row builds a field of its own, so neither a caret nor a selection carries over from one row
// to the next.
TEST_P(TextUnits, AnswerAsWrittenOut) {
    const UnitRow& r = GetParam();
    Field field(QString::fromUtf8(r.text));
    // Zero counts as a caret position too: one row asks for the word at a caret at the very start.
    if (r.caret >= 0) {
        field.edit->deselect();
        field.text()->setCursorPosition(r.caret);
        // Stops the row here if the caret is misplaced, as a query at -2 would then be answered
        // for another character. Both sides count characters: 2 in "a\U0001F642b" is the place
        // after the emoji.
        ASSERT_EQ(field.text()->cursorPosition(), r.caret);
    }
    EXPECT_EQ(ask(field.text(), r.query, r.kind, r.offset),
              (Answer{QString::fromUtf8(r.expected), r.start, r.end}));
}

constexpr auto kChar = QAccessible::CharBoundary;
constexpr auto kWord = QAccessible::WordBoundary;
constexpr auto kSentence = QAccessible::SentenceBoundary;
constexpr auto kLine = QAccessible::LineBoundary;
// Seven characters, with the point at offset 3. Offset 7 is the end of the text, still a valid
// offset, and 8 is the first one past it.
constexpr const char* kPay = "660.625";
// The words with their spaces cover 0 to 5, 5 to 14 and 14 to 21.
constexpr const char* kWords = "Kein weiterer Eintrag";
// 21 characters but 22 bytes in UTF-8, because of the umlaut at offset 13. The sentences cover 0
// to 7, 7 to 19 and 19 to 21, each with the spaces that follow it.
constexpr const char* kSentences = "a, b.  Zwei Sätze! Ja";

// At the end of the text, characters and longer units differ. Offset 7 of "660.625" holds no
// character, so At is empty and Before gives the last one, 6 to 7. A word there is still the last
// word: in "Kein weiterer Eintrag", At 21 gives "Eintrag" and Before 21 gives the word in front of
// it, "weiterer ".
INSTANTIATE_TEST_SUITE_P(
    Rows, TextUnits,
    ::testing::Values(
        UnitRow{"first_character", kPay, kChar, Query::At, 0, "6", 0, 1},
        UnitRow{"last_character", kPay, kChar, Query::At, 6, "5", 6, 7},
        UnitRow{"character_at_the_end_is_empty", kPay, kChar, Query::At, 7, "", 7, 7},
        UnitRow{"character_before_the_end_is_the_last", kPay, kChar, Query::Before, 7, "5", 6, 7},
        UnitRow{"character_after_the_end_is_empty", kPay, kChar, Query::After, 7, "", 7, 7},
        UnitRow{"character_after_the_last_is_empty", kPay, kChar, Query::After, 6, "", 7, 7},
        UnitRow{"character_before_the_start_is_empty", kPay, kChar, Query::Before, 0, "", 0, 0},
        UnitRow{"character_after_the_first", kPay, kChar, Query::After, 0, "6", 1, 2},
        UnitRow{"minus_one_is_the_length", kPay, kChar, Query::At, -1, "", 7, 7},
        UnitRow{"before_minus_one_is_the_last_character", kPay, kChar, Query::Before, -1, "5", 6,
                7},
        UnitRow{"minus_two_is_the_caret", kPay, kChar, Query::At, -2, "0", 2, 3, 2},
        UnitRow{"before_the_caret", kPay, kChar, Query::Before, -2, "6", 1, 2, 2},
        UnitRow{"after_the_caret", kPay, kChar, Query::After, -2, ".", 3, 4, 2},
        UnitRow{"word_at_the_caret_at_the_start", kPay, kWord, Query::At, -2, "660.625", 0, 7, 0},
        UnitRow{"past_the_end_is_outside", kPay, kChar, Query::At, 8, "", -1, -1},
        UnitRow{"after_past_the_end_is_outside", kPay, kChar, Query::After, 8, "", -1, -1},
        UnitRow{"minus_three_is_outside", kPay, kChar, Query::Before, -3, "", -1, -1},
        UnitRow{"int_min_is_outside", kPay, kWord, Query::At, INT_MIN, "", -1, -1},
        UnitRow{"int_max_is_outside", kPay, kWord, Query::After, INT_MAX, "", -1, -1},
        UnitRow{"a_number_is_one_word", kPay, kWord, Query::At, 3, "660.625", 0, 7},
        UnitRow{"a_number_with_a_comma_is_one_word", "660,625", kWord, Query::At, 3, "660,625", 0,
                7},
        UnitRow{"the_last_word_at_the_end", kPay, kWord, Query::At, 7, "660.625", 0, 7},
        UnitRow{"the_last_word_at_minus_one", kPay, kWord, Query::At, -1, "660.625", 0, 7},
        UnitRow{"no_word_before_the_first", kPay, kWord, Query::Before, 3, "", 0, 0},
        UnitRow{"no_word_after_the_last", kPay, kWord, Query::After, 3, "", 7, 7},
        UnitRow{"a_word_carries_its_space", kWords, kWord, Query::At, 2, "Kein ", 0, 5},
        UnitRow{"the_space_is_the_words", kWords, kWord, Query::At, 4, "Kein ", 0, 5},
        UnitRow{"a_word_starts_after_the_space", kWords, kWord, Query::At, 5, "weiterer ", 5, 14},
        UnitRow{"word_before", kWords, kWord, Query::Before, 5, "Kein ", 0, 5},
        UnitRow{"word_after", kWords, kWord, Query::After, 5, "Eintrag", 14, 21},
        UnitRow{"word_at_the_end", kWords, kWord, Query::At, 21, "Eintrag", 14, 21},
        UnitRow{"word_before_the_end", kWords, kWord, Query::Before, 21, "weiterer ", 5, 14},
        UnitRow{"empty_pay_number", "0 DM", kWord, Query::At, 0, "0 ", 0, 2},
        UnitRow{"empty_pay_currency", "0 DM", kWord, Query::At, 3, "DM", 2, 4},
        UnitRow{"punctuation_goes_with_the_word_before", kSentences, kWord, Query::At, 1, "a, ", 0,
                3},
        UnitRow{"spaces_after_a_full_stop", kSentences, kWord, Query::At, 4, "b.  ", 3, 7},
        UnitRow{"a_word_with_an_umlaut", kSentences, kWord, Query::At, 13, "Sätze! ", 12, 19},
        UnitRow{"leading_space_is_a_unit", " x ", kWord, Query::At, 0, " ", 0, 1},
        UnitRow{"sentence", kSentences, kSentence, Query::At, 8, "Zwei Sätze! ", 7, 19},
        UnitRow{"sentence_before", kSentences, kSentence, Query::Before, 8, "a, b.  ", 0, 7},
        UnitRow{"sentence_after", kSentences, kSentence, Query::After, 8, "Ja", 19, 21},
        UnitRow{"one_sentence", kWords, kSentence, Query::At, 21, kWords, 0, 21},
        UnitRow{"the_line_is_the_text", kSentences, kLine, Query::At, 3, kSentences, 0, 21},
        UnitRow{"no_line_before", kSentences, kLine, Query::Before, 3, "", 0, 0},
        UnitRow{"no_line_after", kSentences, kLine, Query::After, 3, "", 21, 21},
        UnitRow{"the_paragraph_is_the_text", kPay, QAccessible::ParagraphBoundary, Query::At, 7,
                kPay, 0, 7},
        UnitRow{"no_boundary_is_the_text", kPay, QAccessible::NoBoundary, Query::At, 0, kPay, 0, 7},
        // 7: in the range of the type's values, but no kind of unit.
        UnitRow{"unknown_kind_is_outside", kPay, static_cast<QAccessible::TextBoundaryType>(7),
                Query::At, 2, "", -1, -1},
        UnitRow{"an_emoji_is_one_character", "a\U0001F642b", kChar, Query::At, 1, "\U0001F642", 1,
                2},
        UnitRow{"after_the_emoji", "a\U0001F642b", kChar, Query::At, 2, "b", 2, 3},
        UnitRow{"before_the_last_of_three", "a\U0001F642b", kChar, Query::Before, 2, "\U0001F642",
                1, 2},
        UnitRow{"three_characters_end_at_3", "a\U0001F642b", kChar, Query::At, 3, "", 3, 3},
        UnitRow{"past_three_characters_is_outside", "a\U0001F642b", kChar, Query::At, 4, "", -1,
                -1},
        UnitRow{"the_caret_after_the_emoji", "a\U0001F642b", kChar, Query::At, -2, "b", 2, 3, 2},
        UnitRow{"a_combining_accent_joins_its_letter", "e\u0301t\U0001F600!", kChar, Query::At, 1,
                "e\u0301", 0, 2},
        UnitRow{"cluster_after_the_accent", "e\u0301t\U0001F600!", kChar, Query::After, 0, "t", 2,
                3},
        UnitRow{"emoji_after_a_cluster", "e\u0301t\U0001F600!", kChar, Query::At, 3, "\U0001F600",
                3, 4},
        UnitRow{"last_after_the_emoji", "e\u0301t\U0001F600!", kChar, Query::After, 3, "!", 4, 5},
        UnitRow{"empty_text_character", "", kChar, Query::At, 0, "", 0, 0},
        UnitRow{"empty_text_word", "", kWord, Query::Before, 0, "", 0, 0},
        UnitRow{"empty_text_line_at_minus_one", "", kLine, Query::At, -1, "", 0, 0},
        UnitRow{"empty_text_past_the_end", "", kWord, Query::After, 1, "", -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Ranges of text are cut to the text; -1 and -2 are the length and the caret.
TEST(TextRange, IsCutToTheTextInCharacters) {
    // Seven characters in eight UTF-16 units: every offset behind the emoji is one less than the
    // toolkit's own index.
    Field field("a\U0001F642b.625");
    QAccessibleTextInterface* text = field.text();
    EXPECT_EQ(text->characterCount(), 7);
    EXPECT_EQ(text->text(0, 7), "a\U0001F642b.625");
    EXPECT_EQ(text->text(1, 2), "\U0001F642");
    // An end past the text is cut to the length, 7, which leaves characters 4 to 7.
    EXPECT_EQ(text->text(4, 99), "625");
    EXPECT_EQ(text->text(0, -1), "a\U0001F642b.625");
    // A start below -2 is not cut to 0 but makes the whole range empty.
    EXPECT_EQ(text->text(-3, 3), "");
    // A backwards range reads as empty and is not turned round, whereas setSelection accepts one.
    EXPECT_EQ(text->text(4, 2), "");
    EXPECT_EQ(text->text(INT_MIN, INT_MAX), "");
    text->setCursorPosition(2);
    // With the caret at 2 and the length at 7, this is the range 2 to 7.
    EXPECT_EQ(text->text(-2, -1), "b.625");
}

// The field has one run without attributes that spans the text, so each offset inside gives the
// same range, 0 to the length. For the empty text that is 0, 0, which still differs from the -1,
// -1 of an offset outside.
TEST(AttributeRun, CoversTheWholeTextAtEveryOffset) {
    for (const QString& s :
         {QStringLiteral("660.625"), QStringLiteral("Kein weiterer Eintrag"), QString()}) {
        Field field(s);
        // The size in UTF-16 units serves as the length in characters here, since none of these
        // texts holds a character of two units.
        const int length = int(s.size());
        // Starts one below the caret's -2 and ends one past the length, so both borders are tried
        // from either side.
        for (int offset = -3; offset <= length + 1; ++offset) {
            int start = -2, end = -2;
            EXPECT_EQ(field.text()->attributes(offset, &start, &end), QString());
            // -1 is the length and -2 the caret, both inside.
            const bool inside = offset >= -2 && offset <= length;
            EXPECT_EQ(start, inside ? 0 : -1) << s.toStdString() << " at " << offset;
            EXPECT_EQ(end, inside ? length : -1) << s.toStdString() << " at " << offset;
        }
    }
}

// The steps build on each other: the selection and caret that one call leaves are what the next
// refused or relative call is measured against.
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

    // The end is excluded: characters 1 and 2 of "660.625" are "60", and the caret goes to the
    // second offset given.
    text->setSelection(0, 1, 3);
    EXPECT_EQ(field.edit->selectedText(), "60");
    EXPECT_EQ(text->cursorPosition(), 3);
    text->setSelection(0, 5, 2);  // backwards: the caret at the start
    EXPECT_EQ(field.edit->selectedText(), "0.6");
    EXPECT_EQ(text->cursorPosition(), 2);
    // Four refusals in a row: an end past the length 7, a start below -2, both ends of int, and a
    // selection index other than 0. One check afterwards is enough, as an accepted call would have
    // replaced "0.6".
    text->setSelection(0, 2, 8);
    text->setSelection(0, -3, 3);
    text->setSelection(0, INT_MIN, INT_MAX);
    text->setSelection(1, 0, 1);
    EXPECT_EQ(field.edit->selectedText(), "0.6") << "refused ranges leave the selection";
    // Also moves the caret to 7, which the next call needs as its start: -2 to 1 then runs
    // backwards from 7 to 1.
    text->setSelection(0, 4, -1);  // to the length
    EXPECT_EQ(field.edit->selectedText(), "625");
    text->setSelection(0, -2, 1);  // from the caret, at the length
    EXPECT_EQ(field.edit->selectedText(), "60.625");

    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));
    text->addSelection(4, 7);
    EXPECT_EQ(field.edit->selectedText(), "625");

    text->setCursorPosition(2);
    EXPECT_EQ(field.edit->cursorPosition(), 2);
    // The caret stands at 2, so a call that cut its offset to the text instead of refusing it
    // would move the caret to 7 or 0 and show.
    text->setCursorPosition(8);
    text->setCursorPosition(-3);
    text->setCursorPosition(INT_MIN);
    EXPECT_EQ(field.edit->cursorPosition(), 2) << "refused outside the text";
    text->setCursorPosition(7);
    EXPECT_EQ(field.edit->cursorPosition(), 7) << "the end of the text is a place for the caret";
    // Moves the caret off the end first; otherwise the following -1 would have nothing to change
    // and would prove nothing.
    text->setCursorPosition(0);
    text->setCursorPosition(-1);
    EXPECT_EQ(field.edit->cursorPosition(), 7) << "-1 is the length";
    text->setCursorPosition(-2);
    EXPECT_EQ(field.edit->cursorPosition(), 7) << "-2 is the caret itself";
}

// Characters beyond the Basic Multilingual Plane are one offset each, in
// every query and every change: the toolkit stores each as two UTF-16 units.
TEST(Characters, AnEmojiIsOneOffsetEverywhere) {
    // Three characters in four UTF-16 units: the b is at offset 2 for the reader and at index 3 in
    // the line edit. The test compares the two ways of counting side by side.
    Field field("a\U0001F642b");
    QAccessibleTextInterface* text = field.text();
    QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
    ASSERT_EQ(text->characterCount(), 3);
    EXPECT_EQ(text->cursorPosition(), 3) << "at the end";
    int start = -2, end = -2;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));

    text->setSelection(0, 1, 2);
    EXPECT_EQ(field.edit->selectedText(), "\U0001F642");
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 2));
    text->setCursorPosition(2);
    EXPECT_EQ(field.edit->cursorPosition(), 3) << "after the emoji's two units";
    EXPECT_EQ(text->cursorPosition(), 2);

    const QRect emoji = text->characterRect(1);
    const QRect b = text->characterRect(2);
    EXPECT_GT(emoji.width(), 0);
    // QRect::right() is the last column inside the box, so boxes that touch pass as well.
    EXPECT_GE(b.left(), emoji.right()) << "b is right of the emoji";
    // Offset 3 is the length, a place for the caret but without a character to draw.
    EXPECT_EQ(text->characterRect(3), QRect());
    EXPECT_EQ(text->offsetAtPoint(b.center()), 2);
    EXPECT_EQ(text->offsetAtPoint(emoji.center()), 1);

    // Offset 2 lies behind the emoji. Taken as a UTF-16 index, it would fall between the emoji's
    // two units and break the character.
    editable->insertText(2, "x");
    EXPECT_EQ(field.edit->text(), "a\U0001F642xb");
    // Removes one character, which is two units; the end offset is excluded.
    editable->deleteText(1, 2);
    EXPECT_EQ(field.edit->text(), "axb");
    // Replaces the a by two emojis, so the text is now four characters in six units and offsets 1
    // to 3 hold the second emoji and the x.
    editable->replaceText(0, 1, "\U0001F600\U0001F600");
    EXPECT_EQ(field.edit->text(), "\U0001F600\U0001F600xb");
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(1, 3), "\U0001F600x");
}

// Any offset outside the text is answered at once and changes nothing; a
// point far off every screen is beside the text.
TEST(OutsideTheText, EveryQueryAnswersEmptyAndEveryChangeIsRefused) {
    Field field("660.625");
    QAccessibleTextInterface* text = field.text();
    QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
    // -1 and -2 are missing here because they name the length and the caret. -3 and 8 are the
    // nearest offsets outside a text of seven characters.
    for (const int offset : {INT_MIN, -5, -3, 8, INT_MAX}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(text->characterRect(offset), QRect());
        int start = -2, end = -2;
        text->attributes(offset, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));
        for (Query q : {Query::At, Query::Before, Query::After})
            EXPECT_EQ(ask(text, q, QAccessible::CharBoundary, offset), (Answer{"", -1, -1}));
        EXPECT_EQ(text->text(offset, offset), "");
        editable->insertText(offset, "x");
        // The bad offset is tried as the start and then as the end, each time with a valid
        // partner, so both ends have to be checked.
        editable->deleteText(offset, 3);
        editable->deleteText(3, offset);
        text->scrollToSubstring(offset, 7);
    }
    // One comparison after the loop covers every insertion and deletion above, as any that got
    // through would have left its mark on the text.
    EXPECT_EQ(field.edit->text(), "660.625");
    for (const QPoint far : {QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX),
                             QPoint(INT_MIN, INT_MAX), QPoint(INT_MAX, INT_MIN)})
        EXPECT_EQ(text->offsetAtPoint(far), -1) << far.x() << ", " << far.y();
}

// Whether the field's image holds ink (a pixel darker than the background)
// in the columns x0 to x1 (end excluded) of the rows of the text line.
struct Ink {
    // Measured in device pixels, while top, bottom and the columns passed in are in the field's
    // own coordinates; ratio converts between them.
    QImage image;
    int top;
    int bottom;  // excluded
    double ratio;

    bool between(int x0, int x1) const {
        // Rounds outwards so that partly covered pixels count, and clips to the image. With a
        // ratio of 1.5, columns 3 to 5 become 4.5 to 7.5, so pixels 4 to 7 are searched. An empty
        // range holds no ink.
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
    // At 241 the whole text fits; at 60 it is scrolled, so the first boxes lie left of the visible
    // part.
    for (const int width : {241, 60}) {
        const QString s = QStringLiteral("W660.625 Wiederholt W");
        Field field(s, width);
        // Takes away the selection highlight, whose background could count as ink, then puts the
        // caret at the end and paints, so that the scroll position is settled before the image is
        // taken and the boxes are read.
        field.edit->deselect();
        field.edit->end(false);
        field.edit->repaint();
        const QImage image = field.edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect visible = field.edit->contentsRect();
        QAccessibleTextInterface* text = field.text();
        // The interface answers in global coordinates; this brings a box back into the field's, in
        // which the image and the visible part are measured.
        const auto local = [&](int k) {
            const QRect global = text->characterRect(k);
            return QRect(field.edit->mapFromGlobal(global.topLeft()), global.size());
        };
        // The first character's box supplies the rows of the text line. Its top and bottom hold
        // even when scrolling has pushed it out of view sideways.
        const QRect line = local(0);
        const Ink ink{image, line.top(), line.bottom() + 1, image.devicePixelRatio()};
        // Lets the first box pass wherever it starts, also at a negative position when the text is
        // scrolled.
        int previousEnd = INT_MIN;
        int shown = 0;
        for (int k = 0; k < s.size(); ++k) {
            const QRect box = local(k);
            ASSERT_GT(box.width(), 0) << k;
            EXPECT_EQ(box.top(), line.top()) << k;
            EXPECT_GE(box.left(), previousEnd) << "boxes run left to right, at " << k;
            // Updated before the visibility check, so hidden boxes take part in the left-to-right
            // order and the value ends up as the end of the last box.
            previousEnd = box.left() + box.width();
            // A box that is cut off or out of view can't be compared with the image or hit by a
            // point, so only its size and order are checked.
            if (box.left() < visible.left() || box.right() > visible.right()) continue;
            ++shown;
            EXPECT_EQ(text->offsetAtPoint(field.edit->mapToGlobal(box.center())), k)
                << "width " << width;
            // A space has a box and can be hit, but draws nothing.
            if (s[k] != ' ') {
                EXPECT_TRUE(ink.between(box.left(), box.left() + box.width()))
                    << "no ink in the box of " << k << " at width " << width;
            }
        }
        // Guards the loop itself: if no box were fully visible, the checks for ink and for the
        // point would be skipped unnoticed.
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
        EXPECT_EQ(text->characterRect(-1), QRect()) << "-1 is the length: no character there";
        // Comes after the image checks, since moving the caret may scroll the narrow field and
        // shift the boxes against the image.
        field.edit->setCursorPosition(3);
        EXPECT_EQ(text->characterRect(-2), text->characterRect(3)) << "-2 is the caret";
        // The field starts at 10, 8 in the window, so 2, 2 is in the margin.
        EXPECT_EQ(text->offsetAtPoint(field.window.mapToGlobal(QPoint(2, 2))), -1)
            << "outside the field";
    }
}

TEST(Editing, WorksAsTypingAndIsRefusedOutsideTheTextOrWhenReadOnly) {
    Field field("660.625");
    QAccessibleEditableTextInterface* editable = field.iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // The new text may differ in length from the range: "660" gives way to four characters, and
    // the text grows to eight.
    editable->replaceText(0, 3, "1553");
    EXPECT_EQ(field.edit->text(), "1553.625");
    // Offset 8 is the length, so inserting there appends.
    editable->insertText(8, "0");
    EXPECT_EQ(field.edit->text(), "1553.6250");
    editable->deleteText(4, 9);
    EXPECT_EQ(field.edit->text(), "1553");
    field.edit->undo();
    EXPECT_EQ(field.edit->text(), "1553.6250") << "undoable, as typing is";

    // Unlike reading with text(4, 99), a change with an end past the text is not cut to it but
    // refused as a whole. The text has nine characters at this point, which also puts the
    // insertion at 10 outside, and the backwards range 3 to 1 is refused as well.
    editable->deleteText(2, 99);
    editable->deleteText(-1, 2);
    editable->insertText(10, "x");
    editable->replaceText(3, 1, "x");
    EXPECT_EQ(field.edit->text(), "1553.6250") << "ranges outside the text are refused";

    field.edit->setReadOnly(true);
    editable->insertText(0, "x");
    // Setting the value is a second way to change the text, so it has to respect the read-only
    // state as the editing interface does.
    field.iface->setText(QAccessible::Value, "x");
    EXPECT_EQ(field.edit->text(), "1553.6250") << "a read-only field is not edited";
    EXPECT_TRUE(field.iface->state().readOnly);
    EXPECT_FALSE(field.iface->state().editable);

    field.edit->setReadOnly(false);
    // Owned by the field. The text already there, "1553.6250", is no integer but stays: the
    // validator is asked about new text.
    field.edit->setValidator(new QIntValidator(0, 9999, field.edit));
    field.iface->setText(QAccessible::Value, "12a");
    EXPECT_EQ(field.edit->text(), "1553.6250") << "the validator refuses";
    field.iface->setText(QAccessible::Value, "1911");
    EXPECT_EQ(field.edit->text(), "1911");
}

TEST(Interfaces, TextEditableTextAndValue) {
    // Built with the regional separator, since the value interface is only there when the text
    // reads as a number in that region.
    const QString pay = "660" + QString::fromStdString(platform::decimalSeparator()) + "625";
    Field field(pay);
    EXPECT_EQ(field.iface->role(), QAccessible::EditableText);
    EXPECT_NE(dynamic_cast<platform::AccessibleEdit*>(field.iface), nullptr);
    EXPECT_NE(field.iface->textInterface(), nullptr);
    EXPECT_NE(field.iface->editableTextInterface(), nullptr);
    EXPECT_NE(field.iface->valueInterface(), nullptr);
    const QAccessible::State state = field.iface->state();
    EXPECT_TRUE(state.editable);
    EXPECT_TRUE(state.selectableText);
    EXPECT_FALSE(state.passwordEdit);
    EXPECT_EQ(field.iface->text(QAccessible::Value), pay);
}

TEST(Interfaces, PasswordFieldReadsItsMaskNeverTheSecret) {
    // A number on purpose: in a plain field this text would have a value interface, so its absence
    // below is due to the echo mode.
    Field field("1553");
    field.edit->setEchoMode(QLineEdit::Password);
    const QString shown = field.edit->displayText();
    // If the mask were equal to the text, the comparisons below would pass even for a field that
    // gave the text away.
    ASSERT_NE(shown, "1553");
    EXPECT_TRUE(field.iface->state().passwordEdit);
    EXPECT_EQ(field.text()->text(0, 4), shown);
    EXPECT_EQ(field.iface->text(QAccessible::Value), shown);
    EXPECT_EQ(field.iface->valueInterface(), nullptr) << "the mask is no number";
}

TEST(Value, IsTheNumberShownWithTheRegionalSeparator) {
    const QString sep = QString::fromStdString(platform::decimalSeparator());
    // The separator that the region does not use. A number written with it must not be taken for
    // one.
    const QString other = sep == "." ? "," : ".";
    struct Row {
        QString text;
        // An invalid QVariant marks a text that is not a number, for which no value interface is
        // expected.
        QVariant value;
    };
    // "1,553.5" holds both separators and so is no number whichever of the two the region uses. An
    // exponent is accepted, and a number followed by a currency is not.
    for (const Row& r : {Row{"660" + sep + "625", 660.625}, Row{"1553", 1553.0},
                         Row{"1640" + sep + "28999999911", 1640.28999999911},
                         Row{"-2" + sep + "5E-7", -2.5e-7}, Row{"660" + other + "625", {}},
                         Row{"1,553.5", {}}, Row{"0 DM", {}}, Row{"Pelvo", {}}, Row{"", {}}}) {
        Field field(r.text);
        QAccessibleValueInterface* value = field.iface->valueInterface();
        if (!r.value.isValid()) {
            // No value interface at all: over AT-SPI an empty value reads 0.
            EXPECT_EQ(value, nullptr) << r.text.toStdString();
            continue;
        }
        ASSERT_NE(value, nullptr) << r.text.toStdString();
        EXPECT_EQ(value->currentValue(), r.value) << r.text.toStdString();
        // Invalid variants tell the reader that the field sets no limits to its number.
        EXPECT_FALSE(value->minimumValue().isValid());
        EXPECT_FALSE(value->maximumValue().isValid());
        value->setCurrentValue(7.0);
        EXPECT_EQ(field.edit->text(), r.text) << "the value changes only with the text";
    }
}

// The same interface object is asked after each change of text, so whether there is a value must
// be decided at the time of the call and not once when the object is made.
TEST(Value, GoesWhenTheTextStopsBeingANumber) {
    Field field("1553");
    ASSERT_NE(field.iface->valueInterface(), nullptr);
    field.edit->setText("0 DM");
    EXPECT_EQ(field.iface->valueInterface(), nullptr);
    field.edit->setText("1911");
    ASSERT_NE(field.iface->valueInterface(), nullptr);
    EXPECT_EQ(field.iface->valueInterface()->currentValue(), QVariant(1911.0));
}

}  // namespace
