// A single-line edit that selects its whole text when it receives the focus
// from the keyboard or through the window's activation, but not from a mouse
// click (the click places the cursor). A screen reader reads it through
// AccessibleEdit (accessibleedit.h).
#pragma once

#include <QLineEdit>

namespace platform {

class Edit : public QLineEdit {
    Q_OBJECT
  public:
    explicit Edit(QWidget* parent = nullptr);
    explicit Edit(const QString& text, QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace platform
