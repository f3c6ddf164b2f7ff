// What a screen reader reads from an edit field, through Qt's
// accessibility interfaces: the text by character, word, sentence, line and
// paragraph, its attribute runs, the caret and the selection, where each
// character is, editing by the reader, and the number the field shows.
//
// Text units. The unit at an offset runs from the last start of such a unit
// at or before the offset to the next start, so that the units tile the text
// and each one carries the separators that follow it: in "Kein weiterer
// Eintrag" the word at 2 is "Kein " (0, 5), at 4 also "Kein ", at 21 (the end)
// "Eintrag" (14, 21). Words start where the Unicode word rules begin a word
// (a number such as 660.625 is one word), sentences where those rules begin a
// sentence, characters are grapheme clusters. The field has one line, so the
// line and the paragraph are the whole text at every offset.
//   - At the end offset the unit is the last one; only the character there is
//     empty, (length, length).
//   - The unit before an offset is the one that ends where the unit at the
//     offset starts, the unit after is the one that starts where it ends; at
//     the edges these are empty, (0, 0) and (length, length).
//   - An offset outside 0..length gives empty text and the range (-1, -1).
// The field carries no text attributes: one run with none covers the whole
// text at every offset from 0 to the length.
//
// Offsets count characters (Unicode code points), as AT-SPI counts them: in
// "a🙂b" the emoji is the character at 1 and the length is 3, though
// Qt stores the emoji as two UTF-16 units. As in Qt's own
// interfaces, the offset -1 stands for the length and -2 for the caret,
// wherever an offset is given.
//
// Every answer costs at most a walk over the text, and an offset outside it
// is answered at once. The text's offsets (TextOffsets) and its layout are
// kept between calls until the field's text or font changes, so that asking
// for each character's box in turn, as Qt's AT-SPI bridge does for a
// range, costs no more than laying the text out once.
//
// The text is what the field shows (its display text: the masked characters
// of a password field). Positions are screen pixels, as for every other
// accessible object of the window (screenaccessible.h).
#pragma once

#include <map>
#include <memory>

#include "platform/qt/accessible/screenaccessible.h"
#include "platform/qt/bus/rangerect.h"

class QLineEdit;

namespace platform {

// A range of characters, or (-1, -1) for none.
struct TextRange {
    int start;
    int end;
    bool operator==(const TextRange&) const = default;
};

// A text's characters and text units, functions of the text alone: where each
// character (code point) starts in the text's UTF-16 units, and the unit of
// each kind at, before and after an offset in characters, by the rules above
// (-1 and -2 are offsets outside the text here).
class TextOffsets {
  public:
    explicit TextOffsets(const QString& text);

    const QString& text() const { return text_; }
    int characters() const { return int(units_.size()) - 1; }
    // Where the character starts in UTF-16 units (the text's size for the
    // end), for a character from 0 to characters().
    int unitOf(int character) const { return units_[character]; }
    // The character that holds the UTF-16 unit. A unit past the text counts
    // as one character each: while the field changes its text, its caret and
    // its events may already stand past the text it shows.
    int characterAt(int unit) const;
    QString mid(TextRange range) const;

    TextRange unitAt(QAccessible::TextBoundaryType type, int offset) const;
    TextRange unitBefore(QAccessible::TextBoundaryType type, int offset) const;
    TextRange unitAfter(QAccessible::TextBoundaryType type, int offset) const;

  private:
    // Where the units of one kind start, in characters, in increasing order;
    // empty for a kind the field does not know. Found when first asked.
    const QList<int>& unitStarts(QAccessible::TextBoundaryType type) const;

    QString text_;
    QList<int> units_;  // where each character starts, then the text's size
    mutable std::map<QAccessible::TextBoundaryType, QList<int>> starts_;
};

class AccessibleEdit : public ScreenAccessible,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface,
                       public QAccessibleValueInterface,
                       public RangeRect {
  public:
    explicit AccessibleEdit(QLineEdit* edit);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Text
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    int selectionCount() const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // Editing, as if typed: undoable, and refused by a read-only field or for
    // a range outside the text.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    // Value: the number the text shows, read with the regional decimal
    // separator ("660,625" is 660.625 where the separator is a comma). Any
    // other text has no value: the field then offers no value interface at
    // all, since the AT-SPI bridge would report an empty value as 0. It has
    // no range and is changed only by editing the text, so setting it leaves
    // the field as it is.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // RangeRect, for the gate: one layout for the whole range.
    QRect rangeRect(int startOffset, int endOffset) const override;

    struct Shown;  // the shown text's offsets and its laid-out line, kept between calls

  private:
    QLineEdit* edit() const;
    // The shown text, brought up to date with the field.
    Shown& shown() const;

    mutable std::shared_ptr<Shown> shown_;
};

}  // namespace platform
