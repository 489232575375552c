/*
 * Plots three phase voltages on each of two graphs and keeps their axes, titles and the device
 * caption in step with the device and language. A refresh calls ShowDevice first, so that old
 * traces are gone before new points come, then AddInputVolts, which also sets the voltage axes of
 * both graphs, then AddOutputVolts. Both feeds end in AddVolts, which adds one point per phase and
 * empties a graph once it is full.
 */
#include "app/TrendGraphs.h"

#include "app/LocalClock.h"
#include "base/LangText.h"
#include "ui/LineGraph.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// {Chinese, English}
constexpr TTextPair InputTitle = {"输入电压(V)", "Input Voltage(V)"};
constexpr TTextPair OutputTitle = {"输出电压(V)", "Output Voltage(V)"};
constexpr TTextPair TimeAxisTitle = {"时间", "Time"};

struct TSeriesLook {
    const char* Name;
    QColor Colour;
};
// The order fixes the series numbers, 0 to 2, by which AddVolts places the voltages of phases A, B
// and C.
const TSeriesLook Phases[3] = {
    {"A", QColor(220, 30, 30)}, {"B", QColor(20, 160, 50)}, {"C", QColor(30, 70, 220)}};
} // namespace

// An empty clock is replaced by the local one, so FClock can be called without a check. The label
// and both graphs must exist before the scales and the language are applied, as those calls use
// them at once.
TTrendGraphs::TTrendGraphs(QWidget* parent, TClock clock)
    : QWidget(parent),
      FClock(clock ? std::move(clock) : TClock(LocalClockNow)) {
    setObjectName(QStringLiteral("TrendGraphs"));
    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    QFont bold = lblDevice->font();
    bold.setBold(true);
    lblDevice->setFont(bold);
    chtInputVolt = NewGraph("chtInputVolt");
    chtOutputVolt = NewGraph("chtOutputVolt");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    layout->addWidget(lblDevice);
    layout->addWidget(chtInputVolt);
    layout->addWidget(chtOutputVolt);
    ApplyVoltScales(TVoltClass::Mains220); // until a device tells otherwise
    ApplyLanguage(1);                      // the built-in texts are the Chinese ones
}

TLineGraph* TTrendGraphs::NewGraph(const char* name) {
    auto* graph = new TLineGraph(this);
    graph->setObjectName(QLatin1String(name));
    for (const TSeriesLook& phase : Phases)
        graph->AddSeries(QLatin1String(phase.Name), phase.Colour);
    return graph;
}

// The language is kept because a later change of device builds its caption from it. The points
// already plotted stay.
void TTrendGraphs::ApplyLanguage(uint8_t language) {
    FLanguage = language;
    chtInputVolt->SetTitle(QString::fromUtf8(PickText(InputTitle, language)));
    chtOutputVolt->SetTitle(QString::fromUtf8(PickText(OutputTitle, language)));
    const QString timeAxis = QString::fromUtf8(PickText(TimeAxisTitle, language));
    for (TLineGraph* graph : {chtInputVolt, chtOutputVolt})
        graph->SetAxisTitles(timeAxis, QStringLiteral("V"));
    ShowDeviceCaption();
}

void TTrendGraphs::ShowDevice(uint8_t address, const QString& name) {
    // Only a new address empties the graphs, and going to address 0 counts as one; a device that
    // is merely renamed keeps its traces and gets a new caption.
    if (address != FAddress) {
        for (TLineGraph* graph : {chtInputVolt, chtOutputVolt})
            for (int s = 0; s < graph->SeriesCount(); ++s)
                graph->ClearSeries(s);
    }
    if (address == FAddress && name == FName)
        return;
    FAddress = address;
    FName = name;
    ShowDeviceCaption();
}

QString TTrendGraphs::DeviceCaption() const {
    return lblDevice->text();
}

void TTrendGraphs::ShowDeviceCaption() {
    // Address 0 means no device, so the line is left blank.
    if (FAddress == 0) {
        lblDevice->clear();
        return;
    }
    lblDevice->setText(QStringLiteral("%1  (%2 %3)")
                           .arg(FName, QString::fromUtf8(PickText(AddressText, FLanguage)))
                           .arg(FAddress));
}

void TTrendGraphs::ApplyVoltScales(TVoltClass voltClass) {
    // FAxisClass starts empty, so the first call gets past this test whatever the class; later
    // ones touch the axes only when the class changes.
    if (FAxisClass == voltClass)
        return;
    FAxisClass = voltClass;
    const TVoltScales& s = VoltScalesOf(voltClass);
    for (TLineGraph* graph : {chtInputVolt, chtOutputVolt})
        graph->SetAxes(1, ClearAtPoints, s.GraphMinimum, s.GraphMaximum, s.GraphStep);
}

void TTrendGraphs::AddInputVolts(const TUpsInfoRec& rec) {
    // Runs before the points are added, so that they land on the axes of their own voltage class.
    // The output graph gets its axes here too.
    ApplyVoltScales(FVoltClass.Update(rec));
    AddVolts(*chtInputVolt, {rec.InputVoltA, rec.InputVoltB, rec.InputVoltC});
}

void TTrendGraphs::AddOutputVolts(const TUpsInfoRec& rec) {
    AddVolts(*chtOutputVolt, {rec.OutputVoltA, rec.OutputVoltB, rec.OutputVoltC});
}

void TTrendGraphs::AddVolts(TLineGraph& graph, const double (&volts)[3]) {
    // Read once, so that the three phases of one sample carry the same time.
    const QString label = FClock().toString(QStringLiteral("hh:mm:ss"));
    for (int s = 0; s < 3; ++s)
        graph.AddPoint(s, volts[s], label);
    // Tested after adding, so an empty series, whose count of 0 would also pass, is not met here:
    // 119 points stay, the 120th gives 120 % 120 = 0. One full series empties all three, which
    // keeps the phases aligned.
    bool full = false;
    for (int s = 0; s < 3; ++s)
        full = full || graph.PointCount(s) % ClearAtPoints == 0;
    if (full)
        for (int s = 0; s < 3; ++s)
            graph.ClearSeries(s);
}
