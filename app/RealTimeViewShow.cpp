/*
 * Brings a device record onto the page's widgets and adapts the page to the protocol and the
 * language. Show compares the record with the last one and passes it through the input, output,
 * state, alarm and charge-flow steps in that order. The order matters: the output step builds
 * accessible names from texts the input step has set, and the charge-flow step may replace the
 * picture and text the state step has just chosen. FLastState ties that replacement to a change of
 * the effective state, and FShown decides whether a refresh draws at all. An accepted protocol or
 * a language change clears FShown, so the same record is drawn again.
 */
#include "app/RealTimeView.h"
#include "app/RealTimeViewText.h"
#include "app/UFrmMainText.h"
#include "ui/ViewNumbers.h"
#include "base/LangText.h"
#include "base/funcUnit.h"
#include "status/StatusCodes.h"
#include "status/StatusTexts.h"
#include "ui/AngularGauge.h"
#include "ui/FlowPipe.h"
#include "ui/InstrumentColours.h"
#include "ui/LedBar.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

// The refresh steps, the layout by protocol and the language of the view.

namespace {
// State code -> picture; codes not listed show the standby picture.
struct TStateAnimation {
    int32_t State;
    TDiagramMode Mode;
};
constexpr TStateAnimation StateAnimations[] = {
    {StateBypass, TDiagramMode::Bypass},   {StateOnline, TDiagramMode::Online},
    {StateBattery, TDiagramMode::Battery}, {StateBattSelfTest, TDiagramMode::Test},
    {StateEco, TDiagramMode::Economy},     {StateFault, TDiagramMode::Fault},
};

constexpr int SketchMapPage = 1;
constexpr int CodeGroupWide = 222;        // three columns: rectifier, inverter, system words
constexpr int CodeGroupNarrow = 170;      // the system column falls outside
constexpr uint16_t PipeStopMask = 0x6000; // StatusWord3 bits 13 and 14
constexpr int DischargingBit = 8;         // of StatusWord0
constexpr int PipeIdleInterval = 500;     // ms

const QColor SwitchLit(20, 140, 60);
const QColor SwitchDim(150, 156, 162);

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString VoltText(double volts) {
    return FixedText(volts, 1) + QStringLiteral(" V");
}

// Screen readers hear a reading as its caption, value and unit; the name is
// set only when it changes, so an idle unit sends them nothing.
void Describe(QWidget* reading, const QString& name) {
    if (reading->accessibleName() != name)
        reading->setAccessibleName(name);
}

// The label's dynamic property "lit" holds what was applied last, so an unchanged label keeps its
// palette and font untouched. Before the first call the property is invalid, and the look is then
// applied even for lit == false.
void SetLit(QLabel* label, bool lit) {
    const QVariant was = label->property("lit");
    if (was.isValid() && was.toBool() == lit)
        return;
    label->setProperty("lit", lit);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, lit ? SwitchLit : SwitchDim);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(lit);
    label->setFont(font);
}
} // namespace

// Row 0, the input switch, is left alone. ApplyProtocolLayout shows the support time panel again
// for protocols 0 to 3, so this call has to come before it and not after.
void TRealTimeView::HideSwitchRows() {
    for (int r = 1; r < 4; ++r)
        for (QLabel* label :
             {FSwitchRows[r].Caption, FSwitchRows[r].On, FSwitchRows[r].Slash, FSwitchRows[r].Off})
            label->hide();
    FSupportTime.Panel->hide();
}

// A protocol above 3 returns before anything changes: the layout of the last accepted protocol
// stays, and FShown stays valid with it.
void TRealTimeView::ApplyProtocolLayout(uint8_t protocol) {
    if (protocol > 3)
        return;
    FShown.reset();
    const bool threePhase = protocol == 1;
    FBattCapacity.Panel->setVisible(!threePhase);
    FSupportTime.Panel->setVisible(true);
    // With the three-phase protocol the inner pages cannot be switched: the
    // page stays on "Data".
    pgInner->tabBar()->setVisible(!threePhase);
    pgInner->setTabEnabled(SketchMapPage, !threePhase);
    if (threePhase)
        pgInner->setCurrentIndex(0);
}

// Only the captions change here. FLanguage is read by the state and alarm steps, and they run
// again for an unchanged record only because FShown is cleared.
void TRealTimeView::ApplyLanguage(uint8_t language) {
    FLanguage = language;
    FShown.reset();
    ApplyCaptionRows(this, RealTimeViewCaptions(), language);
    // The page's tabs are named by their own texts; the pages as a whole by
    // the tree node that shows them.
    pgInner->setAccessibleName(QString::fromUtf8(PickText(TreeChildCaptionTexts[0], language)));
    // Has to follow the caption rows, because the names are joined from the caption labels'
    // current texts.
    DescribeReadings();
}

// Captions run through both sides in one array: index 1 belongs to FInputGauges[1], index 4 to
// FOutputGauges[1]. The value parts are read back from the gauges and load labels, so those must
// be set before this is called.
void TRealTimeView::DescribeReadings() {
    for (std::size_t i = 0; i < FGaugeCaptions.size(); ++i) {
        TAngularGauge* gauge = i < 3 ? FInputGauges[i] : FOutputGauges[i - 3];
        Describe(gauge, FGaugeCaptions[i]->text() + ' ' + gauge->ValueText());
    }
    const QString load = FLoadTitle->text();
    for (std::size_t i = 0; i < FLoadCaptions.size(); ++i)
        Describe(FLoadBars[i], load + ' ' + FLoadCaptions[i]->text() + ' ' + FLoadTexts[i]->text());
}

// A request for a disabled page is dropped: with protocol 1, index 1 leaves "Data" in front.
void TRealTimeView::ShowInnerPage(int index) {
    if (pgInner->isTabEnabled(index))
        pgInner->setCurrentIndex(index);
}

void TRealTimeView::SetDebugVisible(bool visible) {
    lblUpsState->setVisible(visible);
}

int TRealTimeView::CurrentInnerPage() const {
    return pgInner->currentIndex();
}

bool TRealTimeView::IsSketchMapReachable() const {
    // isHidden reports the tab bar's own hidden flag; isVisible would also be false while the
    // window itself is not shown.
    return !pgInner->tabBar()->isHidden() && pgInner->isTabEnabled(SketchMapPage);
}

void TRealTimeView::ApplyVoltScales(TVoltClass voltClass) {
    // FDialClass is empty until the first call, and an empty optional equals no class, so the
    // first record always gives the dials their scale.
    if (FDialClass == voltClass)
        return; // a dial face is rebuilt only when its scale changes
    FDialClass = voltClass;
    using namespace InstrumentColours;
    const TVoltScales& s = VoltScalesOf(voltClass);
    const std::vector<TScaleSection> sections = {{s.Low.From, s.Low.To, SectionLow},
                                                 {s.Normal.From, s.Normal.To, SectionNormal},
                                                 {s.High.From, s.High.To, SectionHigh}};
    for (const auto& gauges : {FInputGauges, FOutputGauges})
        for (TAngularGauge* gauge : gauges) {
            gauge->SetScale(0, s.DialMaximum, s.DialLabels, s.DialMinorPerLabel);
            gauge->SetSections(sections);
        }
}

// For one unchanged record, the first call stores it with AtRest false and draws, the second sets
// AtRest and draws, and the third returns early. A different record or protocol starts this count
// again.
void TRealTimeView::Show(const TUpsInfoRec& rec, uint8_t protocol) {
    // Byte for byte: a record stored otherwise but equal (padding, a negative
    // zero) is only shown once more.
    const bool same = FShown && FShown->Protocol == protocol &&
                      std::memcmp(&FShown->Record, &rec, sizeof rec) == 0;
    // The page comes to rest in two refreshes of one record, not always in
    // one: a unit just lost shows the standby picture for a refresh, and the
    // next takes it away.
    if (same && FShown->AtRest)
        return;
    if (same)
        FShown->AtRest = true;
    else
        FShown = TShown{rec, protocol, false};
    ShowInputSide(rec);
    ShowOutputSide(rec);
    ShowStates(rec, protocol);
    ShowAlarms(rec);
    ShowChargeFlow(rec, protocol);
}

void TRealTimeView::ShowInputSide(const TUpsInfoRec& rec) {
    // Comes first, so that the values below are set on dials that already carry the scale chosen
    // for this record.
    ApplyVoltScales(FVoltClass.Update(rec));
    const double volts[3] = {rec.InputVoltA, rec.InputVoltB, rec.InputVoltC};
    for (int i = 0; i < 3; ++i) {
        FInputGauges[i]->SetValue(volts[i]);
        FInputGauges[i]->SetValueText(VoltText(volts[i]));
    }
    FOutputFreq.Value->setText(FixedText(rec.OutputFreq, 1));
}

void TRealTimeView::ShowOutputSide(const TUpsInfoRec& rec) {
    const double volts[3] = {rec.OutputVoltA, rec.OutputVoltB, rec.OutputVoltC};
    const double loads[3] = {rec.LoadPctA, rec.LoadPctB, rec.LoadPctC};
    for (int i = 0; i < 3; ++i) {
        FOutputGauges[i]->SetValue(volts[i]);
        FLoadBars[i]->SetValue(loads[i]);
        FOutputGauges[i]->SetValueText(VoltText(volts[i]));
        FLoadTexts[i]->setText(FixedText(loads[i], 0) + QStringLiteral(" %"));
    }
    // Needs the value texts of both sides: the input texts come from ShowInputSide, which does not
    // refresh the names itself, and the output and load texts from the loop above.
    DescribeReadings();
    FDcInputVolt.Value->setText(FixedText(rec.DcInputVolt, 1));
    FSupportTime.Value->setText(QString::number(rec.BattSupportTime));
    FBattCapacity.Value->setText(QString::number(rec.BattCapacity));
}

void TRealTimeView::ShowStates(const TUpsInfoRec& rec, uint8_t protocol) {
    ShowStateAnimation(rec.UpsState);
    // Without a state the text is that of a lost connection, while the line above hides the
    // picture altogether, since AnimationForState returns nothing for StateNone.
    SetStateText(rec.UpsState == StateNone ? StateCommLost : rec.UpsState, false);
    ShowSwitchRows(rec);
    ShowSupplyTexts(rec);
    ShowCodeLabels(rec, protocol);
    lblUpsState->setText(QStringLiteral("%1(%2)").arg(rec.DevState).arg(rec.UpsState));
}

void TRealTimeView::ShowAlarms(const TUpsInfoRec& rec) {
    QStringList lines;
    // Keeps the loop within MaxAlarmCodes even if the record carries a larger count. Codes without
    // a text are skipped, so the list can be shorter than AlarmCount.
    const int count = std::min<int>(rec.AlarmCount, MaxAlarmCodes);
    for (int i = 0; i < count; ++i)
        if (const std::string text = AlarmText(rec.AlarmCodes[i], FLanguage); !text.empty())
            lines << Utf8(text);
    // Refilled only on a change, so that a list the user scrolled stays put.
    if (lines == FAlarmLines)
        return;
    FAlarmLines = lines;
    FAlarmList->setPlainText(lines.join(u'\n'));
}

void TRealTimeView::ShowChargeFlow(const TUpsInfoRec& rec, uint8_t protocol) {
    const bool communicating = rec.CommState == CommCommunicating;
    // Narrowed to a byte to be comparable with FLastState. A device that does not communicate
    // counts as StateCommLost here, whatever UpsState holds.
    const uint8_t effective = communicating ? uint8_t(rec.UpsState) : uint8_t(StateCommLost);
    // Runs only when the effective state changes. For a unit just lost with UpsState -1,
    // ShowStates hides the picture and this block shows standby; at the next refresh ShowStates
    // hides it again and this block is skipped, so the page ends without a picture.
    if (effective != FLastState) {
        FLastState = effective;
        ShowStateAnimation(effective);
        SetStateText(effective, true);
    }
    // No pipe without a state to show it for (port closed, just reopened).
    if (!communicating || rec.UpsState == StateNone || protocol == 1 || protocol > 3) {
        SetPipeShown(false);
        PipCharge->SetFlowing(false);
        return;
    }
    SetPipeShown(true);
    // FLastState equals the current state by now, because the block above has updated it. In these
    // cases the pipe stays visible but stands still.
    if ((rec.StatusWord[3] & PipeStopMask) != 0 || FLastState == StateEpo ||
        FLastState == StateFault) {
        PipCharge->SetFlowing(false);
        return;
    }
    const bool discharging = BitIsSet(rec.StatusWord[0], DischargingBit) != 0;
    // The discharge bit selects both the current that sets the speed and the direction. If that
    // current is zero or negative, the pipe keeps the direction but stops.
    const double current = discharging ? rec.DischargeCur : rec.ChargeCur;
    PipCharge->SetReversed(discharging);
    if (current > 0) {
        PipCharge->SetInterval(discharging ? DischargeFlowInterval(current)
                                           : ChargeFlowInterval(current));
        PipCharge->SetFlowing(true);
    } else {
        PipCharge->SetInterval(PipeIdleInterval);
        PipCharge->SetFlowing(false);
    }
}

int TRealTimeView::ChargeFlowInterval(double chargeCur) {
    // The current is cut to whole units and capped before the conversion to int: 10.7 gives 500 -
    // 4 * 10 = 460 ms, and 120 or more gives 500 - 480 = 20 ms. A negative current would exceed
    // 500, but ShowChargeFlow passes only positive ones.
    return PipeIdleInterval - 4 * int(std::min(120.0, std::trunc(chargeCur)));
}

int TRealTimeView::DischargeFlowInterval(double dischargeCur) {
    // Steeper than for charging and capped earlier: 5.9 gives 500 - 22 * 5 = 390 ms, and 20 or
    // more gives 500 - 440 = 60 ms.
    return PipeIdleInterval - 22 * int(std::min(20.0, std::trunc(dischargeCur)));
}

// CommState, WorkMode and the two battery currents keep their values. The old currents do not
// reach the pipe, because ShowChargeFlow hides it for StateNone before reading them.
void TRealTimeView::ClearMeasurements(TUpsInfoRec& rec) {
    rec.UpsState = StateNone;
    rec.InputVoltA = rec.InputVoltB = rec.InputVoltC = 0;
    rec.OutputVoltA = rec.OutputVoltB = rec.OutputVoltC = 0;
    rec.LoadPctA = rec.LoadPctB = rec.LoadPctC = 0;
    rec.OutputFreq = 0;
    rec.DcInputVolt = 0;
    rec.BattCapacity = 0;
    rec.BattSupportTime = 0;
    rec.StatusWord.fill(0);
    rec.DevState = 0;
    rec.Spare1 = rec.Spare2 = rec.Spare3 = rec.Spare4 = 0;
    // "No state logged yet", not 0: with UpsState now -1, a 0 here would make
    // the next good reply log a state change to -1 before any state is decoded.
    rec.LoggedState = StateNone;
    std::fill_n(rec.AlarmCodes.begin(), 65, 0);
    rec.AlarmCount = 0;
    rec.AlarmsReported = 0;
    rec.UpsSupply = rec.InputSupply = 0;
    rec.InputSwitch = rec.MaintBypassSwitch = rec.BypassSwitch = rec.OutputSwitch = 0;
}

std::optional<TDiagramMode> TRealTimeView::AnimationForState(int32_t code) {
    if (code == StateNone)
        return std::nullopt;
    for (const TStateAnimation& row : StateAnimations)
        if (row.State == code)
            return row.Mode;
    return TDiagramMode::Standby;
}

std::optional<TDiagramMode> TRealTimeView::ShownAnimation() const {
    // Tests each diagram's own hidden flag. With isVisible, a diagram on an inner page that is not
    // in front would count as not shown, and ShowStateAnimation would restart it at every refresh.
    for (const TSingleLineDiagram* animation : FAnimations)
        if (!animation->isHidden())
            return animation->Mode();
    return std::nullopt;
}

const TSingleLineDiagram& TRealTimeView::Animation(TDiagramMode mode) const {
    // The mode's numeric value is the index, so FAnimations has to be filled in the order of
    // TDiagramMode.
    return *FAnimations[std::size_t(mode)];
}

void TRealTimeView::ShowStateAnimation(int32_t code) {
    const std::optional<TDiagramMode> chosen = AnimationForState(code);
    if (chosen && chosen == ShownAnimation())
        return; // already showing: left running
    // Hiding all of them first keeps at most one diagram shown, which ShownAnimation relies on
    // when it returns the first one it finds. With no chosen mode, all stay hidden.
    for (TSingleLineDiagram* animation : FAnimations)
        animation->hide();
    if (chosen) {
        TSingleLineDiagram* animation = FAnimations[std::size_t(*chosen)];
        animation->Restart();
        animation->show();
    }
}

void TRealTimeView::SetStateText(int32_t code, bool trimmed) {
    const QString text = Utf8(StateText(code, FLanguage));
    stComStatus->setText(trimmed ? text.trimmed() : text);
    // The picture is heard as the state it draws.
    const QString name = text.trimmed();
    // Every diagram gets the name, including the hidden ones, so whichever is shown next already
    // carries it. The name is always trimmed, so the two callers do not make it alternate.
    for (TSingleLineDiagram* animation : FAnimations) {
        if (animation->accessibleName() != name)
            animation->setAccessibleName(name);
    }
}

// Exactly one of the two words is lit in each row. Any flag other than 1 counts as open, so a
// cleared record lights "Off" everywhere.
void TRealTimeView::ShowSwitchRows(const TUpsInfoRec& rec) {
    const uint8_t flags[4] = {rec.InputSwitch, rec.BypassSwitch, rec.OutputSwitch,
                              rec.MaintBypassSwitch};
    for (int r = 0; r < 4; ++r) {
        SetLit(FSwitchRows[r].On, flags[r] == 1);
        SetLit(FSwitchRows[r].Off, flags[r] != 1);
    }
}

void TRealTimeView::ShowSupplyTexts(const TUpsInfoRec& rec) {
    switch (rec.InputSupply) {
    case 0:
        FInputSupplyText->setText(Utf8(LangText.NoSupply));
        break;
    case 1:
        FInputSupplyText->setText(Utf8(LangText.MainsSupply));
        break;
    case 2:
        FInputSupplyText->setText(Utf8(LangText.BatterySupply));
        break;
    default: // unknown values leave the text as it was
        break;
    }
    switch (rec.UpsSupply) {
    case 0:
        FUpsSupplyText->setText(Utf8(LangText.NoSupply));
        break;
    case 1:
        FUpsSupplyText->setText(Utf8(LangText.InverterSupply));
        break;
    case 2:
        // Supply value 2 stands for two cases, told apart by the work mode: economy for WorkMode
        // 1, bypass for any other.
        FUpsSupplyText->setText(Utf8(rec.WorkMode == 1 ? LangText.Economy : LangText.BypassSupply));
        break;
    default:
        break;
    }
}

void TRealTimeView::ShowCodeLabels(const TUpsInfoRec& rec, uint8_t protocol) {
    const auto& w = rec.StatusWord;
    lblCMMState->setText(Hex4Pair(w[0], w[1]));
    lblINVState->setText(Hex4Pair(w[4], w[5]));
    lblCMMAlarm->setText(Hex4Pair(w[2], w[3]));
    lblINVAlarm->setText(Hex4Pair(w[6], w[7]));
    // For other protocols the two system labels are emptied and the group is narrowed, so no words
    // of a previously shown device remain.
    const bool systemWords = protocol == 0 || protocol == 2;
    grpCode->setFixedWidth(systemWords ? CodeGroupWide : CodeGroupNarrow);
    lbSysState->setText(systemWords ? QString::fromStdString(WordToHex4(w[8])) : QString());
    lbSysAlarm->setText(systemWords ? QString::fromStdString(WordToHex4(w[9])) : QString());
}

void TRealTimeView::SetPipeShown(bool shown) {
    // Equal values mean that the pipe's state differs from the request: hidden and wanted, or
    // shown and unwanted. Otherwise the pipe is left untouched.
    if (PipCharge->isHidden() == shown)
        PipCharge->setVisible(shown);
}
