// A click on "Löschen", in process on the offscreen platform: Button1Click
// through to Edit1 repainted, beside a bare program that writes the same two
// fields and repaints the pay field (the floor the aim is held against) and
// beside one bare QLineEdit::setText plus repaint; the queue and numeric work
// inside a click; and the cost per click as the queue grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <vector>

#include "U_io.h"
#include "bare_form.h"
#include "core/staff.h"
#include "platform/checkedcast.h"
#include "platform/floattext.h"
#include "platform/qt/base/regional.h"
#include "platform/qt/widgets/edit.h"
#include "support/sample_state_table.h"

namespace {

// n workers: the six sample workers, over and over.
Staff staffOf(std::size_t n) {
    const std::vector<StaffRow>& rows = sampleStaffRows();
    Staff s;
    for (std::size_t i = 0; i < n; ++i) s.hire(makeWorker(rows[i % rows.size()]));
    return s;
}

// The field of each sample worker as a click shows it: the first rows of the
// sample states, one per worker.
std::vector<QString> shownTexts(const char* SampleState::*field) {
    std::vector<QString> texts;
    for (std::size_t i = 0; i < sampleStaffRows().size(); ++i)
        texts.push_back(QString::fromUtf8(kSampleStates[i].*field));
    return texts;
}

constexpr std::int64_t kClicks = 200'000;

void BM_ClickRepaint(benchmark::State& state) {
    TForm1 form([] { return staffOf(kClicks + 1); });
    form.show();
    for (auto _ : state) {
        form.Button1()->click();
        form.Edit1()->repaint();
    }
}
BENCHMARK(BM_ClickRepaint)->Iterations(kClicks);

void BM_BareSetTextRepaint(benchmark::State& state) {
    QLineEdit edit;
    edit.setGeometry(80, 56, 241, 24);
    edit.show();
    const std::vector<QString> texts = shownTexts(&SampleState::pay);
    std::size_t i = 0;
    for (auto _ : state) {
        edit.setText(texts[i++ % texts.size()]);
        edit.repaint();
    }
}
BENCHMARK(BM_BareSetTextRepaint)->Iterations(kClicks);

// What a click must do at the least: both fields get a new text, the pay
// field is repainted.
void BM_BareTwoFieldsRepaint(benchmark::State& state) {
    QWidget window;
    auto* pay = new QLineEdit(&window);
    auto* name = new QLineEdit(&window);
    pay->setGeometry(80, 56, 241, 24);
    name->setGeometry(80, 16, 241, 24);
    window.show();
    const std::vector<QString> pays = shownTexts(&SampleState::pay);
    const std::vector<QString> names = shownTexts(&SampleState::name);
    std::size_t i = 0;
    for (auto _ : state) {
        name->setText(names[i % names.size()]);
        pay->setText(pays[i++ % pays.size()]);
        pay->repaint();
    }
}
BENCHMARK(BM_BareTwoFieldsRepaint)->Iterations(kClicks);

// The work of a click without the widgets: remove the head, cast the next
// element, compute its pay and its text.
void BM_QueueAndPay(benchmark::State& state) {
    Staff staff = staffOf(kClicks + 1);
    TQueue queue;
    for (auto& e : staff.elements) queue.Append(std::move(e));
    for (auto _ : state) {
        queue.RemoveFirst();
        TArbeiter* person = platform::checkedCast<TArbeiterElement>(queue.First())->Person;
        std::string text =
            platform::floatToText(widen(person->Gehalt()), platform::decimalSeparator());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_QueueAndPay)->Iterations(kClicks);

// A queue of n workers shown and removed one by one; reports ns per click.
void BM_ClicksThroughQueue(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        TForm1 form([n] { return staffOf(n); });
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < n; ++i) form.Button1()->click();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["ns_per_click"] = seconds * 1e9 / static_cast<double>(n);
    }
}
BENCHMARK(BM_ClicksThroughQueue)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Creating and showing the window, beside the same five controls built in
// code: what start-up costs in process, without the X server.
void BM_CreateShowForm(benchmark::State& state) {
    for (auto _ : state) {
        TForm1 form;
        form.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CreateShowForm)->Unit(benchmark::kMicrosecond);

void BM_CreateShowBare(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        buildBareForm(window);
        window.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CreateShowBare)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
