// What one small change on the screen costs this machine, for comparison with
// the monitor's idle figure: a main window of the monitor's size, with a tool
// bar and a status bar, where one label changes N times a second (default 7,
// the monitor's main-thread wake-ups with the Sketch Map shown) and the status
// bar's clock once a second. Prints the process's CPU time over the sample in
// percent of one core and per change. Needs an X server:
//
//   xvfb-run -a bench_qt_frame [--rate N] [--settle SECONDS] [--sample SECONDS]

#include "tests/support/ProcessCpu.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    int rate = 7, settle = 20, sample = 60;
    for (int i = 1; i < argc; i += 2) {
        int value = -1;
        if (i + 1 < argc) {
            const std::string_view text = argv[i + 1];
            if (std::from_chars(text.data(), text.data() + text.size(), value).ptr !=
                text.data() + text.size())
                value = -1;
        }
        if (std::strcmp(argv[i], "--rate") == 0 && value > 0 && value <= 100)
            rate = value;
        else if (std::strcmp(argv[i], "--settle") == 0 && value >= 0)
            settle = value;
        else if (std::strcmp(argv[i], "--sample") == 0 && value > 0)
            sample = value;
        else {
            std::fprintf(stderr, "usage: %s [--rate 1-100] [--settle S] [--sample S]\n", argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    QMainWindow window;
    window.addToolBar(QStringLiteral("tools"))->addAction(QStringLiteral("Open"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* changing = new QLabel(QStringLiteral("0"));
    layout->addWidget(changing);
    layout->addStretch();
    window.setCentralWidget(central);
    auto* clock = new QLabel;
    window.statusBar()->addWidget(clock);
    window.resize(863, 596);
    window.show();

    long changes = 0, changesBefore = 0;
    double cpuBefore = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        changing->setText(QString::number(++changes));
        if (changes % rate == 0)
            clock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    });
    tick.start(1000 / rate);
    QTimer::singleShot(settle * 1000, [&] {
        cpuBefore = ProcessCpuSeconds();
        changesBefore = changes;
    });
    QTimer::singleShot((settle + sample) * 1000, [&] {
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const long count = changes - changesBefore;
        std::printf("%d changes a second: %.2f %% of one core over %d s, %.0f us per change\n",
                    rate, 100 * cpu / sample, sample, count > 0 ? 1e6 * cpu / double(count) : 0.0);
        app.quit();
    });
    return app.exec();
}
