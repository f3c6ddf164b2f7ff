// What a screen reader is told of the edit fields, and in which order.
// Qt's own order makes a reader say more than the user needs:
//   - a field makes its selection while the focus arrives, before Qt
//     says that the field has the focus, so the reader reads the selection,
//     then the field with its selection again;
//   - a field drops its selection as the focus leaves, and the reader says
//     "unselected" for a field the user has already left;
//   - undo and redo change the text without telling it, so the reader is
//     silent; and a selection they drop or restore is told before the text,
//     so the reader says "unselected" before it says "redo".
// A relay between the widgets and Qt's accessibility bridge mends
// this for the fields given to it: a field's selection and caret events
// raised while the focus arrives follow the field's focus event (the reader
// reads the field once, with its selection, and takes that selection as
// known); a field without the focus tells no selection or caret (the reader
// follows the focus: what it hears of a field is told when the focus comes);
// a text change that Qt leaves untold is told, at the field's
// signal, as the text it removes and inserts; and the selection an undo or
// redo changes follows that change.
// The positions a field's events carry are told in characters (code points),
// as a screen reader counts them, not in Qt's UTF-16 units. Every
// other event passes as it comes.
#pragma once

#include <QString>

class QAccessibleEvent;
class QLineEdit;

namespace platform {

// A field given to the relay, and all the relay knows of it: whether its
// selection and caret events are held, who tells the change of its text it
// signals next, and its text as a reader last learnt it. The field owns it
// (Edit keeps one as a member) and calls it at the moments the relay cannot
// see: the focus arriving, an undo or a redo, the signal of a changed text.
// The relay finds it by the field while it lives; once it has ended, the
// field's events pass as they come.
class RelayedField {
  public:
    // Puts the relay in front of the bridge (once) and gives it the field.
    explicit RelayedField(QLineEdit* field);
    ~RelayedField();
    RelayedField(const RelayedField&) = delete;
    RelayedField& operator=(const RelayedField&) = delete;

    // The focus arrives at the field: its selection and caret events are
    // held until its focus event has been told (or, should none come, until
    // control returns to the event loop).
    void holdUntilFocusTold();

    // While one lives (around an undo or a redo), the field's selection and
    // caret events are held; they are told, as the field then is, when it
    // ends.
    class HeldSelection {
      public:
        explicit HeldSelection(RelayedField& relayed);
        ~HeldSelection();
        HeldSelection(const HeldSelection&) = delete;
        HeldSelection& operator=(const HeldSelection&) = delete;

      private:
        RelayedField& relayed_;
    };

    // The field has signalled that its text is now `text` (its textChanged):
    // the change is told once. Qt tells a typed change before it signals it,
    // and a text set by the program (setText, which leaves neither undo nor
    // redo behind) right after the signal; an undo or a redo it does not
    // tell, and it is told here as the text it takes away and brings back.
    void textChanged(const QString& text);

  private:
    static void relay(QAccessibleEvent* event);
    void pass(QAccessibleEvent* event);
    void release();

    enum class Hold {
        Off,
        Holding,  // events held, none yet
        Waiting,  // events held and waiting to be told
    };
    // Who tells the change of the text that the field signals next.
    enum class Change {
        Untold,         // nobody has: the field tells it (undo, redo)
        ToldByQt,       // Qt has, before its signal (typing)
        AwaitedFromQt,  // signalled, and Qt tells it right after (a set text)
    };

    QLineEdit* field_;
    Hold hold_ = Hold::Off;
    Change change_ = Change::Untold;
    QString toldText_;  // the text as a reader last learnt it
};

}  // namespace platform
