// What a screen reader reads from an edit field, through the toolkit's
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
// The text is what the field shows (its display text: the masked characters
// of a password field). Positions are screen pixels, as for every other
// accessible object of the window (screenaccessible.h).
#pragma once

#include "platform/qt/screenaccessible.h"

class QLineEdit;

namespace platform {

class AccessibleEdit : public ScreenAccessible,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface,
                       public QAccessibleValueInterface {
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
    // separator ("660,625" is 660.625 where the separator is a comma), and no
    // value for any other text. It has no range and is changed only by
    // editing the text, so setting it leaves the field as it is.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    QLineEdit* edit() const;
    QString shown() const;
};

// The accessibility factory's entry for platform::Edit.
QAccessibleInterface* accessibleEditFor(const QString& className, QObject* object);

}  // namespace platform
