// The main window: shows the worker at the head of the staff queue (name in
// Edit2, pay text in Edit1); "Löschen" drops the head and shows the next one.
//
// Ownership: the window owns the queue and, for the whole run, the workers;
// the queue owns its elements; an element refers to its worker without
// owning it.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/payroll.h"
#include "core/queue.h"

class QLabel;
class QPushButton;
namespace platform {
class Announcement;
class Edit;
}  // namespace platform
namespace Ui {
class TForm1;
}

// A queue element that carries a worker (not owned).
class TArbeiterElement : public TElement {
  public:
    explicit TArbeiterElement(TArbeiter* person) : Person(person) {}

    TArbeiter* const Person;
};

// The staff that the window is created with: the workers, kept for the whole
// run, and the queue elements in queue order.
struct Staff {
    std::vector<std::unique_ptr<TArbeiter>> workers;
    std::vector<std::unique_ptr<TElement>> elements;

    // Adds a worker and an element that carries it.
    void hire(std::unique_ptr<TArbeiter> worker);
};

// The six sample workers.
Staff sampleStaff();

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    using StaffSource = std::function<Staff()>;

    explicit TForm1(StaffSource staff = sampleStaff, QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, by their designer names.
    QLabel* Label1() const;
    QLabel* Label2() const;
    platform::Edit* Edit1() const;
    platform::Edit* Edit2() const;
    QPushButton* Button1() const;

  public slots:
    void Button1Click();

  protected:
    bool event(QEvent* event) override;

  private:
    void buildControls();
    void applyFace();
    void setUpAnnouncements();
    void FormCreate();
    void Anzeigen();
    void announceShown();

    std::unique_ptr<Ui::TForm1> ui_;
    StaffSource staffSource_;
    std::vector<std::unique_ptr<TArbeiter>> workers_;
    std::unique_ptr<TQueue> Queue;
    platform::Announcement* announcement_ = nullptr;  // owned by the window
};

// The one main window of the running program.
extern TForm1* Form1;
