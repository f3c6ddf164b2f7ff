#include "platform/qt/accessible/accessibleedit.h"

#include <algorithm>
#include <cstdlib>

#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QValidator>

#include "platform/qt/base/regional.h"
#include "platform/qt/base/screenpixels.h"

namespace platform {

namespace {

constexpr TextRange kOutside{-1, -1};

}  // namespace

TextOffsets::TextOffsets(const QString& text) : text_(text) {
    units_.reserve(text_.size() + 1);
    for (qsizetype at = 0; at < text_.size(); ++at) {
        units_.push_back(int(at));
        if (text_[at].isHighSurrogate() && at + 1 < text_.size() && text_[at + 1].isLowSurrogate())
            ++at;
    }
    units_.push_back(int(text_.size()));
}

int TextOffsets::characterAt(int unit) const {
    if (unit >= text_.size()) return characters() + unit - int(text_.size());
    return int(std::upper_bound(units_.begin(), units_.end(), unit) - units_.begin()) - 1;
}

QString TextOffsets::mid(TextRange r) const {
    return text_.mid(units_[r.start], units_[r.end] - units_[r.start]);
}

// 0 always starts a unit, since whatever precedes the first word or sentence
// is a unit of its own.
const QList<int>& TextOffsets::unitStarts(QAccessible::TextBoundaryType type) const {
    const auto known = starts_.find(type);
    if (known != starts_.end()) return known->second;
    QList<int>& found = starts_[type];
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
        case QAccessible::NoBoundary: found = {0}; return found;  // one line: a single unit
        default: return found;
    }
    found = {0};
    QTextBoundaryFinder finder(finderType, text_);
    // Each step moves strictly forward and gives -1 past the end.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text_.size();
         at = finder.toNextBoundary()) {
        if (everyBoundary || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
            found.push_back(characterAt(int(at)));
    }
    return found;
}

TextRange TextOffsets::unitAt(QAccessible::TextBoundaryType type, int offset) const {
    const int length = characters();
    const QList<int>& begins = unitStarts(type);
    if (begins.isEmpty() || offset < 0 || offset > length) return kOutside;
    if (length == 0) return {0, 0};
    if (type == QAccessible::CharBoundary && offset == length) return {length, length};
    const auto next = std::upper_bound(begins.begin(), begins.end(), offset);
    return {*std::prev(next), next == begins.end() ? length : *next};
}

TextRange TextOffsets::unitBefore(QAccessible::TextBoundaryType type, int offset) const {
    const TextRange at = unitAt(type, offset);
    if (at.start <= 0) return at.start < 0 ? kOutside : TextRange{0, 0};
    return unitAt(type, at.start - 1);
}

TextRange TextOffsets::unitAfter(QAccessible::TextBoundaryType type, int offset) const {
    const TextRange at = unitAt(type, offset);
    const int length = characters();
    if (at.start < 0) return kOutside;
    if (at.end == length) return {length, length};
    return unitAt(type, at.end);
}

// The shown text's offsets, and its line laid out as the field lays it out,
// for its font and direction, with the positions of the caret along the line
// (in layout coordinates) each computed once; made for one text and kept
// while the field shows it.
struct AccessibleEdit::Shown : TextOffsets {
    using TextOffsets::TextOffsets;

    // The line as the field lays it out now.
    const QTextLine& laidOut(const QLineEdit* edit) {
        if (!layout || font != edit->font() || direction != edit->layoutDirection()) {
            font = edit->font();
            direction = edit->layoutDirection();
            xs.clear();
            layout = std::make_unique<QTextLayout>(text(), font);
            QTextOption option = layout->textOption();
            option.setTextDirection(direction);
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            layout->setTextOption(option);
            layout->beginLayout();
            line = layout->createLine();
            layout->endLayout();
        }
        return line;
    }

    // The caret's position along the line before the UTF-16 unit.
    qreal x(int unit) {
        const auto known = xs.constFind(unit);
        return known != xs.cend() ? *known : *xs.insert(unit, line.cursorToX(unit));
    }

  private:
    std::unique_ptr<QTextLayout> layout;
    QTextLine line;
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QHash<int, qreal> xs;
};

namespace {

QString answer(const TextOffsets& shown, TextRange range, int* startOffset, int* endOffset) {
    *startOffset = range.start;
    *endOffset = range.end;
    return range.start < 0 ? QString() : shown.mid(range);
}

// The line placed where the field draws it: the caret rectangle that the
// field reports for input methods is centred on the caret, and the caret's
// position within the layout gives the layout's origin, scrolled text
// included. Coordinates are the field's own.
class ShownLine {
  public:
    ShownLine(const QLineEdit* edit, AccessibleEdit::Shown& shown)
        : shown_(shown), line_(shown.laidOut(edit)) {
        const QRectF caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        originX_ = caret.center().x() - shown.x(edit->cursorPosition());
        top_ = caret.top();
    }

    // The box of the characters between the UTF-16 units start and end (a
    // whole grapheme cluster), with edges rounded so that neighbouring boxes
    // tile the line.
    QRect box(int start, int end) const {
        const int a = qRound(originX_ + shown_.x(start));
        const int b = qRound(originX_ + shown_.x(end));
        return QRect(std::min(a, b), qRound(top_), std::abs(b - a), qRound(line_.height()));
    }

    // The UTF-16 unit of the character under x, or -1 beside the text.
    int unitAt(qreal x) const {
        const qreal left = originX_ + line_.naturalTextRect().left();
        if (x < left || x >= left + line_.naturalTextWidth()) return -1;
        const int at = line_.xToCursor(x - originX_, QTextLine::CursorOnCharacter);
        return at < shown_.text().size() ? at : -1;
    }

  private:
    AccessibleEdit::Shown& shown_;
    const QTextLine& line_;
    qreal originX_ = 0;
    qreal top_ = 0;
};

// The offset a caller means, in Qt's terms: -1 is the length, -2
// the caret; any other offset is itself.
int meant(int offset, const TextOffsets& shown, const QLineEdit* edit) {
    if (offset == -1) return shown.characters();
    if (offset == -2) return shown.characterAt(edit->cursorPosition());
    return offset;
}

}  // namespace

// The controlling signals, text(), setText() and state() as
// QAccessibleLineEdit (simplewidgets.cpp) gives them; compare after an upgrade.
AccessibleEdit::AccessibleEdit(QLineEdit* edit)
    : ScreenAccessible(edit, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(QString)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* AccessibleEdit::edit() const { return static_cast<QLineEdit*>(widget()); }

AccessibleEdit::Shown& AccessibleEdit::shown() const {
    const QString text = edit()->displayText();
    // The field hands out its own copy of the text: the same buffer while
    // the text is unchanged.
    if (!shown_ || (shown_->text().constData() != text.constData() && shown_->text() != text))
        shown_ = std::make_shared<Shown>(text);
    return *shown_;
}

QString AccessibleEdit::text(QAccessible::Text t) const {
    QString str = t == QAccessible::Value ? edit()->displayText() : QString();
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
    state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void* AccessibleEdit::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::ValueInterface:
            return currentValue().isValid() ? static_cast<QAccessibleValueInterface*>(this)
                                            : nullptr;
        default: return ScreenAccessible::interface_cast(type);
    }
}

QString AccessibleEdit::text(int startOffset, int endOffset) const {
    const Shown& s = shown();
    const int start = meant(startOffset, s, edit());
    const int end = std::min(meant(endOffset, s, edit()), s.characters());
    if (start < 0 || start > end) return {};
    return s.mid({start, end});
}

int AccessibleEdit::characterCount() const { return shown().characters(); }

QString AccessibleEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const {
    const Shown& s = shown();
    return answer(s, s.unitAt(boundaryType, meant(offset, s, edit())), startOffset, endOffset);
}

QString AccessibleEdit::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    const Shown& s = shown();
    return answer(s, s.unitBefore(boundaryType, meant(offset, s, edit())), startOffset, endOffset);
}

QString AccessibleEdit::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
    const Shown& s = shown();
    return answer(s, s.unitAfter(boundaryType, meant(offset, s, edit())), startOffset, endOffset);
}

QString AccessibleEdit::attributes(int offset, int* startOffset, int* endOffset) const {
    const Shown& s = shown();
    const int at = meant(offset, s, edit());
    const int length = s.characters();
    const TextRange run = at < 0 || at > length ? kOutside : TextRange{0, length};
    *startOffset = run.start;
    *endOffset = run.end;
    return {};
}

int AccessibleEdit::cursorPosition() const { return shown().characterAt(edit()->cursorPosition()); }

void AccessibleEdit::setCursorPosition(int position) {
    const Shown& s = shown();
    const int at = meant(position, s, edit());
    if (at < 0 || at > s.characters()) return;
    edit()->setCursorPosition(s.unitOf(at));
}

int AccessibleEdit::selectionCount() const { return edit()->hasSelectedText() ? 1 : 0; }

void AccessibleEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const bool exists = selectionIndex == 0 && edit()->hasSelectedText();
    *startOffset = exists ? shown().characterAt(edit()->selectionStart()) : -1;
    *endOffset = exists ? shown().characterAt(edit()->selectionEnd()) : -1;
}

void AccessibleEdit::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);  // a line edit has one selection
}

void AccessibleEdit::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) edit()->deselect();
}

void AccessibleEdit::setSelection(int selectionIndex, int startOffset, int endOffset) {
    const Shown& s = shown();
    const int start = meant(startOffset, s, edit());
    const int end = meant(endOffset, s, edit());
    const int length = s.characters();
    if (selectionIndex != 0 || start < 0 || end < 0 || start > length || end > length) return;
    // The caret ends at endOffset.
    edit()->setSelection(s.unitOf(start), s.unitOf(end) - s.unitOf(start));
}

QRect AccessibleEdit::characterRect(int offset) const {
    Shown& s = shown();
    const int at = meant(offset, s, edit());
    if (at < 0 || at > s.characters()) return {};
    const ShownLine line(edit(), s);
    if (at == s.characters()) {
        // After the last character: a box of no width where the caret stands
        // there, so that a magnifier following the caret sees where it is.
        QRect caret = line.box(s.unitOf(at), s.unitOf(at));
        caret = screenRect(edit(), caret.adjusted(0, 0, 1, 0));
        caret.setWidth(0);
        return caret;
    }
    const TextRange cluster = s.unitAt(QAccessible::CharBoundary, at);
    return screenRect(edit(), line.box(s.unitOf(cluster.start), s.unitOf(cluster.end)));
}

QRect AccessibleEdit::rangeRect(int startOffset, int endOffset) const {
    Shown& s = shown();
    const int start = std::max(meant(startOffset, s, edit()), 0);
    const int end = std::min(meant(endOffset, s, edit()), s.characters());
    if (start >= end) return {};
    const ShownLine line(edit(), s);
    const TextRange first = s.unitAt(QAccessible::CharBoundary, start);
    QRect box;
    // Each cluster's box, as the characters may run in either direction.
    for (TextRange cluster = first; cluster.start < end && cluster.start != cluster.end;
         cluster = s.unitAfter(QAccessible::CharBoundary, cluster.start))
        box |= line.box(s.unitOf(cluster.start), s.unitOf(cluster.end));
    return screenRect(edit(), box);
}

int AccessibleEdit::offsetAtPoint(const QPoint& point) const {
    const QPoint local = widgetPointAt(edit(), point);
    if (!edit()->rect().contains(local)) return -1;
    Shown& s = shown();
    const int unit = ShownLine(edit(), s).unitAt(local.x());
    return unit < 0 ? -1 : s.characterAt(unit);
}

void AccessibleEdit::scrollToSubstring(int startIndex, int endIndex) {
    const Shown& s = shown();
    const int start = meant(startIndex, s, edit());
    const int end = meant(endIndex, s, edit());
    if (start < 0 || start > end || end > s.characters()) return;
    const int startUnit = s.unitOf(start);
    // The field scrolls to keep its caret in view.
    edit()->setCursorPosition(s.unitOf(end));
    edit()->setCursorPosition(startUnit);
}

void AccessibleEdit::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void AccessibleEdit::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void AccessibleEdit::replaceText(int startOffset, int endOffset, const QString& text) {
    const Shown& s = shown();
    const int start = meant(startOffset, s, edit());
    const int end = meant(endOffset, s, edit());
    if (edit()->isReadOnly() || start < 0 || start > end || end > s.characters()) return;
    const int startUnit = s.unitOf(start);
    const int endUnit = s.unitOf(end);
    if (startUnit == endUnit) {
        edit()->deselect();
        edit()->setCursorPosition(startUnit);
    } else {
        edit()->setSelection(startUnit, endUnit - startUnit);
    }
    edit()->insert(text);  // replaces the selection, as typing does
}

QVariant AccessibleEdit::currentValue() const {
    QString number = edit()->displayText();
    const QString separator = QString::fromStdString(decimalSeparator());
    if (separator != QLatin1String(".")) {
        if (number.contains(QLatin1Char('.'))) return {};
        number.replace(separator, QLatin1String("."));
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(number, &ok);
    return ok ? QVariant(value) : QVariant();
}

void AccessibleEdit::setCurrentValue(const QVariant&) {}

QVariant AccessibleEdit::maximumValue() const { return {}; }

QVariant AccessibleEdit::minimumValue() const { return {}; }

QVariant AccessibleEdit::minimumStepSize() const { return {}; }

}  // namespace platform
