// A single-line edit that selects its whole text when it receives the focus
// from the keyboard or through the window's activation, but not from a mouse
// click (the click places the cursor). A screen reader reads it through
// AccessibleEdit (accessibleedit.h) and hears each arrival once, nothing as
// the focus leaves, and every change of the text, undo and redo included:
// the field keeps what the event relay knows of it and tells it what the
// relay cannot see (accessibleevents.h).
#pragma once

#include <QLineEdit>

#include "platform/qt/accessible/accessibleevents.h"

namespace platform {

class Edit : public QLineEdit {
    Q_OBJECT
  public:
    explicit Edit(QWidget* parent = nullptr);
    explicit Edit(const QString& text, QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void init();

    RelayedField relayed_{this};
};

}  // namespace platform
