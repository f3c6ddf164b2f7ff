// What a screen reader is told of the edit fields, and in which order. The
// toolkit's own order makes a reader say more than the user needs:
//   - a field makes its selection while the focus arrives, before the toolkit
//     says that the field has the focus, so the reader reads the selection,
//     then the field with its selection again;
//   - a field drops its selection as the focus leaves, and the reader says
//     "unselected" for a field the user has already left;
//   - undo and redo change the text without telling it, so the reader is
//     silent; and a selection they drop or restore is told before the text,
//     so the reader says "unselected" before it says "redo".
// A relay between the widgets and the toolkit's accessibility bridge mends
// this for the fields given to it: a field's selection and caret events
// raised while the focus arrives follow the field's focus event (the reader
// reads the field once, with its selection, and takes that selection as
// known); a field without the focus tells no selection or caret (the reader
// follows the focus: what it hears of a field is told when the focus comes);
// a text change that the toolkit leaves untold is told (by the field) as
// the text it removes and inserts; and the selection an undo or redo changes
// follows that change.
// The positions a field's events carry are told in characters (code points),
// as a screen reader counts them, not in the toolkit's UTF-16 units. Every
// other event passes as it comes.
#pragma once

class QObject;
class QWidget;

namespace platform {

// Puts the relay in front of the bridge (once) and gives it the field.
void relayFieldEvents(QWidget* field);

// The focus arrives at the field: its selection and caret events are held
// until its focus event has been told (or, should none come, until control
// returns to the event loop).
void holdUntilFocusTold(QWidget* field);

// While one lives (around an undo or a redo), the field's selection and caret
// events are held; they are told, as the field then is, when it ends.
class HeldSelection {
  public:
    explicit HeldSelection(QWidget* field);
    ~HeldSelection();
    HeldSelection(const HeldSelection&) = delete;
    HeldSelection& operator=(const HeldSelection&) = delete;

  private:
    QWidget* field_;
};

// Whether a change of the field's text was told since the last call; each
// call starts a new count.
bool takeTextChangeTold(QObject* field);

// The toolkit tells the change of the field's text that it has just
// signalled right after the signal (it does so for a text set by the
// program): the change it tells next is that one, and counts for no later
// change.
void expectTextChangeTold(QObject* field);

}  // namespace platform
