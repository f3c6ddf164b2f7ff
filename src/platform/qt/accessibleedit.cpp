/*
 * Presents a line edit to assistive technology as editable text, with reading by units, caret,
 * selection, editing, and conversion between characters and screen pixels. Reading works on the
 * displayed text, so a password field gives out its mask and not its content, and offsets count
 * positions in that string. The unit functions turn an offset into a range and answer() turns the
 * range into text and offsets, while ShownLine rebuilds the field's layout to relate characters to
 * positions. Deleting, inserting and replacing all meet in replaceText(), which selects and then
 * inserts. Offsets out of range are answered with nothing or ignored.
 */
#include "platform/qt/accessibleedit.h"

#include <algorithm>
#include <cstdlib>

#include <QLineEdit>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QValidator>

#include "platform/qt/edit.h"
#include "platform/qt/regional.h"
#include "platform/qt/screenpixels.h"

namespace platform {

namespace {

// Half-open: end is the offset after the last character, so the length is end - start and an empty
// range has both equal.
struct Range {
    int start;
    int end;
};

// No such unit, as opposed to an empty one; the functions below test for it by a negative start.
constexpr Range kOutside{-1, -1};

// Where the units of one kind start, in increasing order; 0 always, since
// whatever precedes the first word or sentence is a unit of its own. Empty
// for a kind the field does not know.
QList<int> unitStarts(const QString& text, QAccessible::TextBoundaryType type) {
    QTextBoundaryFinder::BoundaryType finderType{};
    bool everyBoundary = false;
    switch (type) {
        case QAccessible::CharBoundary:
            finderType = QTextBoundaryFinder::Grapheme;
            everyBoundary = true;
            break;
        case QAccessible::WordBoundary: finderType = QTextBoundaryFinder::Word; break;
        case QAccessible::SentenceBoundary: finderType = QTextBoundaryFinder::Sentence; break;
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::NoBoundary: return {0};  // one line: a single unit
        default: return {};
    }
    QList<int> starts{0};
    QTextBoundaryFinder finder(finderType, text);
    // Each step moves strictly forward and gives -1 past the end.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary()) {
        // Word and sentence boundaries also fall at the end of an item, and those must not open a
        // unit. "Hello, world" has boundaries around the comma, yet only 0 and 7 are starts, so
        // the comma and the space belong to the first word's unit.
        if (everyBoundary || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
            starts.push_back(int(at));
    }
    return starts;
}

Range unitAt(const QString& text, QAccessible::TextBoundaryType type, int offset) {
    const int length = int(text.size());
    const QList<int> starts = unitStarts(text, type);
    if (starts.isEmpty() || offset < 0 || offset > length) return kOutside;
    if (length == 0) return {0, 0};
    // Behind the last character there is no character to read, so the caret there gets an empty
    // range. For words and sentences the same offset still belongs to the last unit.
    if (type == QAccessible::CharBoundary && offset == length) return {length, length};
    // Finds the first start beyond the offset; the one before it opens the unit, and exists
    // because the starts begin with 0. With starts 0 and 7 in 12 characters, offset 5 gives 0 to
    // 7, and offset 9 finds no later start and gives 7 to 12.
    const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
    return {*std::prev(next), next == starts.end() ? length : *next};
}

Range unitBefore(const QString& text, QAccessible::TextBoundaryType type, int offset) {
    const Range at = unitAt(text, type, offset);
    // The offset just before this unit lies in the previous one: from 7 to 12 it asks for offset 6
    // and gets 0 to 7. The first unit has none before it and gives an empty range at 0.
    if (at.start <= 0) return at.start < 0 ? kOutside : Range{0, 0};
    return unitAt(text, type, at.start - 1);
}

Range unitAfter(const QString& text, QAccessible::TextBoundaryType type, int offset) {
    const Range at = unitAt(text, type, offset);
    const int length = int(text.size());
    if (at.start < 0) return kOutside;
    // A unit's end is the next one's start, except at the end of the text, where unitAt() would
    // return the last word again; an empty range there tells the reader to stop.
    if (at.end == length) return {length, length};
    return unitAt(text, type, at.end);
}

QString answer(const QString& text, Range range, int* startOffset, int* endOffset) {
    *startOffset = range.start;
    *endOffset = range.end;
    // kOutside passes -1 to both offsets along with an empty string.
    return range.start < 0 ? QString() : text.mid(range.start, range.end - range.start);
}

// The field's text laid out as the field lays it out, placed where the field
// draws it: the caret rectangle that the field reports for input methods is
// centred on the caret, and the caret's position within the layout gives the
// layout's origin, scrolled text included. Coordinates are the field's own.
class ShownLine {
  public:
    // A snapshot of text, font, caret and scroll position. Any edit or scrolling makes it stale,
    // so callers build one for each question and drop it.
    explicit ShownLine(const QLineEdit* edit) : layout_(edit->displayText(), edit->font()) {
        QTextOption option = layout_.textOption();
        option.setTextDirection(edit->layoutDirection());
        // Counts trailing spaces in the line's natural width; otherwise characterAt() would take a
        // point over them for one beside the text.
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout_.setTextOption(option);
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
        const QRectF caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        // With the caret drawn at 42 and at 140 in the layout, the origin is -98: the text is
        // scrolled left, and a character at 110 in the layout shows at 12.
        originX_ = caret.center().x() - line_.cursorToX(edit->cursorPosition());
        top_ = caret.top();
    }

    // The box of the characters from start to end (a whole grapheme cluster),
    // with edges rounded so that neighbouring boxes tile the line.
    QRect box(int start, int end) const {
        // Each edge is rounded by itself, not the width: edges 2.4 and 9.6 give 2 to 10, and the
        // next box starts at 10 too. In right-to-left text the end lies left of the start, hence
        // the minimum and the absolute difference below.
        const int a = qRound(originX_ + line_.cursorToX(start));
        const int b = qRound(originX_ + line_.cursorToX(end));
        return QRect(std::min(a, b), qRound(top_), std::abs(b - a), qRound(line_.height()));
    }

    // The character under x, or -1 beside the text.
    int characterAt(qreal x) const {
        const qreal left = originX_ + line_.naturalTextRect().left();
        if (x < left || x >= left + line_.naturalTextWidth()) return -1;
        const int at = line_.xToCursor(x - originX_, QTextLine::CursorOnCharacter);
        // The layout may answer with the position behind the last character, which is no
        // character.
        return at < layout_.text().size() ? at : -1;
    }

  private:
    QTextLayout layout_;
    QTextLine line_;
    qreal originX_ = 0;
    qreal top_ = 0;
};

}  // namespace

AccessibleEdit::AccessibleEdit(QLineEdit* edit)
    : ScreenAccessible(edit, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(QString)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* AccessibleEdit::edit() const { return static_cast<QLineEdit*>(widget()); }

QString AccessibleEdit::shown() const { return edit()->displayText(); }

QString AccessibleEdit::text(QAccessible::Text t) const {
    // An empty field falls through to the base for its value, and a field without a description
    // offers its placeholder instead.
    QString str = t == QAccessible::Value ? shown() : QString();
    if (str.isEmpty()) str = ScreenAccessible::text(t);
    if (str.isEmpty() && t == QAccessible::Description) str = edit()->placeholderText();
    return str;
}

void AccessibleEdit::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        ScreenAccessible::setText(t, text);
        return;
    }
    if (edit()->isReadOnly()) return;
    // The validator may rewrite its argument, so it works on a copy, and the rewritten text is
    // what gets set. Text that is merely on its way to being valid is refused too: "5" where 10 to
    // 99 is required leaves the field as it was.
    QString candidate = text;
    int position = 0;
    if (const QValidator* validator = edit()->validator();
        validator && validator->validate(candidate, position) != QValidator::Acceptable)
        return;
    edit()->setText(candidate);
}

QAccessible::State AccessibleEdit::state() const {
    QAccessible::State state = ScreenAccessible::state();
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    // Each echo mode that hides typed text in some way counts as a password field, not only the
    // one that shows dots.
    state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void* AccessibleEdit::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
        // Each interface is a separate base with its own address in the object, so the pointer
        // must be cast to exactly the one asked for before it becomes void*.
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::ValueInterface: return static_cast<QAccessibleValueInterface*>(this);
        default: return ScreenAccessible::interface_cast(type);
    }
}

QString AccessibleEdit::text(int startOffset, int endOffset) const {
    const QString s = shown();
    // A start at the very end is allowed and gives an empty string; an end beyond the text is cut
    // off by mid().
    if (startOffset < 0 || startOffset > endOffset || startOffset > s.size()) return {};
    return s.mid(startOffset, endOffset - startOffset);
}

// Counts UTF-16 units, as the offsets do: an emoji stored as a surrogate pair counts as two.
int AccessibleEdit::characterCount() const { return int(shown().size()); }

QString AccessibleEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const {
    const QString s = shown();
    return answer(s, unitAt(s, boundaryType, offset), startOffset, endOffset);
}

QString AccessibleEdit::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    const QString s = shown();
    return answer(s, unitBefore(s, boundaryType, offset), startOffset, endOffset);
}

QString AccessibleEdit::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
    const QString s = shown();
    return answer(s, unitAfter(s, boundaryType, offset), startOffset, endOffset);
}

QString AccessibleEdit::attributes(int offset, int* startOffset, int* endOffset) const {
    const int length = characterCount();
    // The whole text is one run without attributes, so a reader stepping from run to run is done
    // after one step. The offset behind the last character belongs to it as well.
    const Range run = offset < 0 || offset > length ? kOutside : Range{0, length};
    *startOffset = run.start;
    *endOffset = run.end;
    return {};
}

int AccessibleEdit::cursorPosition() const { return edit()->cursorPosition(); }

void AccessibleEdit::setCursorPosition(int position) {
    if (position < 0 || position > characterCount()) return;
    edit()->setCursorPosition(position);
}

int AccessibleEdit::selectionCount() const { return edit()->hasSelectedText() ? 1 : 0; }

void AccessibleEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const bool exists = selectionIndex == 0 && edit()->hasSelectedText();
    *startOffset = exists ? edit()->selectionStart() : -1;
    *endOffset = exists ? edit()->selectionEnd() : -1;
}

void AccessibleEdit::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);  // a line edit has one selection
}

void AccessibleEdit::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) edit()->deselect();
}

void AccessibleEdit::setSelection(int selectionIndex, int startOffset, int endOffset) {
    const int length = characterCount();
    if (selectionIndex != 0 || startOffset < 0 || endOffset < 0 || startOffset > length ||
        endOffset > length)
        return;
    // An end before the start gives a negative length, which selects backwards: 5 and 2 select
    // three characters and leave the caret at 2.
    edit()->setSelection(startOffset, endOffset - startOffset);  // caret at endOffset
}

QRect AccessibleEdit::characterRect(int offset) const {
    const QString s = shown();
    if (offset < 0 || offset >= s.size()) return {};
    // Offsets within one cluster share its box: for an "e" followed by a combining accent, 0 and 1
    // both give the box of 0 to 2.
    const Range cluster = unitAt(s, QAccessible::CharBoundary, offset);
    return screenRect(edit(), ShownLine(edit()).box(cluster.start, cluster.end));
}

int AccessibleEdit::offsetAtPoint(const QPoint& point) const {
    const QPoint local = widgetPointAt(edit(), point);
    // Checked first because scrolled text reaches beyond the field in the layout, and a point
    // outside would otherwise hit a character that is not shown. Within the field only x matters.
    if (!edit()->rect().contains(local)) return -1;
    return ShownLine(edit()).characterAt(local.x());
}

void AccessibleEdit::scrollToSubstring(int startIndex, int endIndex) {
    const int length = characterCount();
    if (startIndex < 0 || startIndex > endIndex || endIndex > length) return;
    // The field scrolls to keep its caret in view.
    edit()->setCursorPosition(endIndex);
    // Going to the start last leaves the caret there, whichever way the range was reached.
    edit()->setCursorPosition(startIndex);
}

void AccessibleEdit::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void AccessibleEdit::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void AccessibleEdit::replaceText(int startOffset, int endOffset, const QString& text) {
    // The read-only check is needed here, since insert() is a call for programs and does not heed
    // that flag itself.
    if (edit()->isReadOnly() || startOffset < 0 || startOffset > endOffset ||
        endOffset > characterCount())
        return;
    if (startOffset == endOffset) {
        // A selection left by the user would be replaced by insert(): with 2 to 5 selected,
        // inserting at 0 must not cost those characters.
        edit()->deselect();
        edit()->setCursorPosition(startOffset);
    } else {
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    // Unlike setText(), this keeps the undo history, and the field's validator judges the result.
    edit()->insert(text);  // replaces the selection, as typing does
}

QVariant AccessibleEdit::currentValue() const {
    QString number = shown();
    const QString separator = QString::fromStdString(decimalSeparator());
    if (separator != QLatin1String(".")) {
        // Where the separator is a comma, "1,5" is read as 1.5 but "1.5" is no number; let
        // through, its point would pass for the decimal separator.
        if (number.contains(QLatin1Char('.'))) return {};
        number.replace(separator, QLatin1String("."));
    }
    QLocale c = QLocale::c();
    // With a point as separator, "1,234" would otherwise be read as 1234 by the C locale's
    // grouping; now it gives no value, like an empty field or other text that is not a number.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(number, &ok);
    return ok ? QVariant(value) : QVariant();
}

// A number is not written through this interface; the content changes through setText() or the
// editing calls.
void AccessibleEdit::setCurrentValue(const QVariant&) {}

// Invalid variants here and below say that the field has no bounds and no step.
QVariant AccessibleEdit::maximumValue() const { return {}; }

QVariant AccessibleEdit::minimumValue() const { return {}; }

QVariant AccessibleEdit::minimumStepSize() const { return {}; }

QAccessibleInterface* accessibleEditFor(const QString& className, QObject* object) {
    auto* edit = qobject_cast<Edit*>(object);
    // The cast also accepts classes derived from Edit, so the name decides: an object is served
    // only when asked for under Edit's own class name, and null leaves other names to whoever else
    // answers for them.
    if (!edit || className != QLatin1String(Edit::staticMetaObject.className())) return nullptr;
    return new AccessibleEdit(edit);
}

}  // namespace platform
