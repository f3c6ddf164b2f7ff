#include "U_io.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QScreen>

#include "core/staff.h"
#include "platform/checkedcast.h"
#include "platform/floattext.h"
#include "platform/qt/accessible/accessiblefactory.h"
#include "platform/qt/accessible/announcement.h"
#include "platform/qt/accessible/screenaccessible.h"
#include "platform/qt/base/regional.h"
#include "platform/qt/desktop/desktopfont.h"
#include "platform/qt/desktop/desktopwindow.h"
#include "platform/qt/desktop/formscaling.h"
#include "platform/qt/widgets/errorbox.h"
#include "ui_U_io.h"

TForm1* Form1 = nullptr;

namespace {
// The form's font: 13 pixels character height, designed for a text height of
// 16, kept in the desktop's UI font family by the family's own character
// height (formscaling.h).
constexpr int kFontHeight = 13;
}  // namespace

void Staff::hire(std::unique_ptr<TArbeiter> worker) {
    elements.push_back(std::make_unique<TArbeiterElement>(worker.get()));
    workers.push_back(std::move(worker));
}

Staff sampleStaff() {
    Staff s;
    for (auto& worker : sampleWorkers()) s.hire(std::move(worker));
    return s;
}

TForm1::TForm1(StaffSource staff, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()), staffSource_(std::move(staff)) {
    // Set up in this order: the window's accessible interfaces before its
    // controls are made (setupUi asks for them); the controls made and scaled
    // in the form's font before the window is placed and its client area laid
    // out at the size that gives; the first worker shown last, into the
    // finished window.
    platform::installWindowAccessibility(this);
    buildControls();
    applyFace();
    // The form description places the window by its outer frame: the form's
    // pos and size there are the frame's.
    platform::setUpOnDesktop(this, geometry(), ui_->ClientArea);
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    setUpAnnouncements();
    platform::guardEvent([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

QLabel* TForm1::Label1() const { return ui_->Label1; }
QLabel* TForm1::Label2() const { return ui_->Label2; }
platform::Edit* TForm1::Edit1() const { return ui_->Edit1; }
platform::Edit* TForm1::Edit2() const { return ui_->Edit2; }
QPushButton* TForm1::Button1() const { return ui_->Button1; }

// The window is drawn in the button-face colour behind the controls, taken
// from the application's palette again whenever that changes (the desktop's
// colour scheme followed while the window is open).
void TForm1::applyFace() {
    QPalette face = QApplication::palette(this);
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    if (face != palette()) setPalette(face);
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ApplicationPaletteChange) applyFace();
    return handled;
}

// The controls of the form description, made in the form's font (no other
// font has to be loaded for them) and scaled by it (formscaling.h).
void TForm1::buildControls() {
    const QScreen* screen = this->screen();
    const int screenDpi = screen ? qRound(screen->logicalDotsPerInch()) : platform::kDesignDpi;
    setFont(platform::formFont(kFontHeight, screenDpi));
    platform::buildInFont(font(), [this] { ui_->setupUi(this); });
    // Each control is given the form's font itself: a platform theme's font
    // for a class of controls, applied once the event loop runs (qt6ct's for
    // labels and buttons), would otherwise take the place of the font that the
    // control inherits from the form.
    for (QWidget* control : ui_->Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setFont(font());
    }
    platform::scaleControls(ui_->Client, platform::textHeight(font()));
    ui_->Label1->adjustSize();  // labels size themselves to their captions
    ui_->Label2->adjustSize();
    // Scroll bars appear when the client area is smaller than the controls' extent.
    const QRect controls = ui_->Client->childrenRect();
    ui_->Client->setMinimumSize(controls.x() + controls.width(), controls.y() + controls.height());
}

// After a press a screen reader speaks the worker now shown; the focus stays
// on the button. The window's description is read on the first visit, not
// again after every message box.
void TForm1::setUpAnnouncements() {
    announcement_ = new platform::Announcement(this);
    platform::describeOnFirstActivation(this);
}

void TForm1::FormCreate() {
    Queue = std::make_unique<TQueue>();
    Staff staff = staffSource_();
    for (auto& worker : staff.workers) workers_.push_back(std::move(worker));
    for (auto& element : staff.elements) Queue->Append(std::move(element));
    Anzeigen();
}

void TForm1::Button1Click() {
    platform::guardEvent([this] {
        Queue->RemoveFirst();
        Anzeigen();
        announceShown();
    });
}

// The two fields in the order they are read on the screen: name, then pay.
void TForm1::announceShown() {
    announcement_->announce(ui_->Edit2->text() + QStringLiteral(", ") + ui_->Edit1->text());
}

void TForm1::Anzeigen() {
    if (Queue->IsEmpty()) {
        ui_->Edit2->setText(QStringLiteral("Kein weiterer Eintrag"));
        ui_->Edit1->setText(QStringLiteral("0 DM"));
        return;
    }
    TArbeiter* person = platform::checkedCast<TArbeiterElement>(Queue->First())->Person;
    ui_->Edit2->setText(QString::fromStdString(person->Name));
    try {
        ui_->Edit1->setText(QString::fromStdString(
            platform::floatToText(widen(person->Gehalt()), platform::decimalSeparator())));
    } catch (...) {
        ui_->Edit1->clear();  // no pay beside the wrong name
        throw;
    }
}
