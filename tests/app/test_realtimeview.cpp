/*
 * Builds the monitoring page without a main window, feeds it hand-made device records and checks
 * the widgets it fills: dials, load bars, texts, code words, alarm lines, animated pictures and
 * the charge pipe. Before each test a new view is made and brought to English and the modular
 * layout; tests then either push a whole record through one refresh or call a single show method
 * to isolate a step. Expected values mostly sit in data tables, so a new case is usually a new
 * row. The later tests put real windows on the screen, because timers, repaints and minimising
 * depend on window events, and they let the event loop run before they look.
 */
#include "app/RealTimeView.h"
#include "ui/ViewNumbers.h"
#include "base/LangText.h"
#include "status/StatusCodes.h"
#include "ui/AngularGauge.h"
#include "ui/BeatTimer.h"
#include "ui/FlowPipe.h"
#include "ui/InstrumentColours.h"
#include "ui/LedBar.h"

#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {
// Stands for an empty optional in the integer columns of the tables. Picture numbers start at 0,
// so -1 can't collide with a mode.
constexpr int NoAnimation = -1;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A communicating device in the given state.
TUpsInfoRec Device(int32_t state = 4) {
    // Whatever isn't set here keeps the record's own defaults, so a test names just the fields it
    // is about. CommCommunicating has the value 0, which is why the charge flow table writes 0 for
    // a device that answers.
    TUpsInfoRec rec;
    rec.Address = 1;
    rec.CommState = CommCommunicating;
    rec.UpsState = state;
    return rec;
}

// Turns the optional into a plain number so that one int column can hold both a picture and its
// absence, and a failed comparison prints a readable value.
int AnimationIndex(std::optional<TDiagramMode> mode) {
    return mode ? int(*mode) : NoAnimation;
}

// The Chinese literals are UTF-8 bytes in this source. Decoding them explicitly keeps the
// comparison independent of how a plain char string would be converted.
QString Zh(const char* text) {
    return QString::fromUtf8(text);
}

// Counts the paint events of the widgets it watches.
class TPaintCounter : public QObject {
public:
    // Watching a widget again sets its count back to 0; Qt doesn't install the same filter twice
    // on one object, so a paint is still counted once.
    void Watch(QWidget* widget) {
        widget->installEventFilter(this);
        FCounts[widget] = 0;
    }
    // A widget that was not watched also reads 0, so a check for "no repaint" means something only
    // if Watch was called for that widget first.
    int Count(const QWidget* widget) const { return FCounts.value(widget); }

protected:
    // Sees a paint event before the widget does. The static_cast holds because Watch accepts
    // widgets and nothing else installs this filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++FCounts[static_cast<QWidget*>(watched)];
        // False passes the event on. Returning true would swallow the paint and the widget would
        // stay undrawn.
        return false;
    }

private:
    QHash<const QWidget*, int> FCounts;
};

// Collects what the paint events of one widget cover.
class TPaintedArea : public QObject {
public:
    // The widget must be painted and settled before this is constructed, or its first full paint
    // ends up in the area and hides what a single step covers.
    explicit TPaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    const QRegion& Area() const { return FArea; }
    void Clear() { FArea = {}; }

protected:
    // Unites the regions of successive paints, in the widget's own coordinates. Overlapping paints
    // count once, and the area grows until Clear or destruction.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            FArea += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion FArea;
};

// The rectangles of a QRegion don't overlap, so adding up their sizes gives the true number of
// pixels. An empty region gives 0.
int AreaOf(const QRegion& region) {
    int area = 0;
    for (const QRect& rect : region)
        area += rect.width() * rect.height();
    return area;
}
} // namespace

// Qt Test runs the private slots in order of declaration and pairs a slot with the one of the same
// name ending in _data. Helpers stay outside that section, otherwise they would be run as tests.
class TestRealTimeView : public QObject {
    Q_OBJECT

    std::unique_ptr<TRealTimeView> FView;

    // Looks a widget up by object name and type, with QLabel as the usual case. A missing name or
    // a wrong type ends the whole program through qFatal, so callers may use the result without a
    // null check, and renaming a widget in the view breaks the tests here.
    template <typename T = QLabel> T* Child(const char* name) {
        auto* child = FView->findChild<T*>(QLatin1String(name));
        if (child == nullptr)
            qFatal("no child %s", name);
        return child;
    }
    QString Text(const char* name) { return Child(name)->text(); }
    // Asks for the widget's own hidden flag, not isVisible(): in most tests the view is not on the
    // screen, and isVisible() would then be false for its children whatever the view had decided.
    bool Shown(const char* name) { return !Child<QWidget>(name)->isHidden(); }

    // One view refresh, as the main window makes it.
    void Refresh(const TUpsInfoRec& rec, uint8_t protocol = 0) { FView->Show(rec, protocol); }

private slots:
    // The order matters. HideSwitchRows also hides the support time panel, and the modular layout
    // applied after it brings the panel back; the other way round it would stay hidden.
    void init() {
        // The text table is shared by the whole program, and some tests leave it in Chinese.
        // Refilling it here keeps tests independent of the order they run in.
        FillLangText(0);
        FView = std::make_unique<TRealTimeView>();
        FView->HideSwitchRows();
        // Needed because a new view carries Chinese captions, even when the table already holds
        // the English texts.
        FView->ApplyLanguage(0);
        FView->ApplyProtocolLayout(0);
    }
    void cleanup() { FView.reset(); }

    // The rows pin down the two roundings: first to five significant digits, then to the asked
    // decimals. 12345.67 becomes 12346 and is then written with one decimal as 12346.0, so the
    // last digit shown is not a measured one.
    void FixedTextFormats_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one decimal") << 228.44 << 1 << "228.4";
        QTest::newRow("rounds up") << 229.96 << 1 << "230.0";
        QTest::newRow("zero") << 0.0 << 1 << "0.0";
        // A half is rounded away from zero: 45.5 gives 46. The load texts further down rely on the
        // same rule.
        QTest::newRow("no decimals") << 45.5 << 0 << "46";
        QTest::newRow("five significant digits") << 12345.67 << 1 << "12346.0";
        // -0.04 rounds to zero with one decimal, and the result must read 0.0 rather than -0.0.
        QTest::newRow("negative zero loses its sign") << -0.04 << 1 << "0.0";
        QTest::newRow("negative") << -12.34 << 1 << "-12.3";
        QTest::newRow("six digits: exponent form") << 123456.7 << 1 << "1.2346E+5";
        // The choice of the exponent form is made after rounding: 99999.7 has five digits before
        // the point, but rounds to 100000, which has six.
        QTest::newRow("rounds into six digits") << 99999.7 << 0 << "1.0000E+5";
        QTest::newRow("not a number") << NaN << 1 << "NAN";
        QTest::newRow("infinite") << -Inf << 1 << "-INF";
    }
    void FixedTextFormats() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(FixedText(value, decimals), expected);
    }

    // One voltage goes to the six dials and one load to the three texts, so a row proves the
    // formatting and the limits. Which field feeds which widget is not proved here, since equal
    // values would hide a mix-up; ShowsEachValueInItsPlace covers that.
    void ShowsMeasurements_data() {
        QTest::addColumn<double>("volts");
        QTest::addColumn<double>("load");
        QTest::addColumn<QString>("voltText");
        QTest::addColumn<QString>("loadText");
        QTest::addColumn<double>("needle");
        QTest::newRow("normal") << 228.44 << 45.5 << "228.4 V"
                                << "46 %" << 228.44;
        QTest::newRow("zero") << 0.0 << 0.0 << "0.0 V"
                              << "0 %" << 0.0;
        // Beyond the dial the needle rests at its end, the text still tells.
        QTest::newRow("over the scale") << 350.0 << 160.0 << "350.0 V"
                                        << "160 %" << 300.0;
        // NaN needs its own needle rule, because it compares false with both ends of the scale.
        // The needle rests at 0 while the text says NAN.
        QTest::newRow("not a number") << NaN << NaN << "NAN V"
                                      << "NAN %" << 0.0;
    }
    void ShowsMeasurements() {
        QFETCH(double, volts);
        QFETCH(double, load);
        QFETCH(QString, voltText);
        QFETCH(QString, loadText);
        QFETCH(double, needle);
        TUpsInfoRec rec = Device();
        rec.InputVoltA = rec.InputVoltB = rec.InputVoltC = volts;
        rec.OutputVoltA = rec.OutputVoltB = rec.OutputVoltC = volts;
        rec.LoadPctA = rec.LoadPctB = rec.LoadPctC = load;
        Refresh(rec);
        for (const char* gauge :
             {"gagInputA", "gagInputB", "gagInputC", "gagOutputA", "gagOutputB", "gagOutputC"}) {
            QCOMPARE(Child<TAngularGauge>(gauge)->ValueText(), voltText);
            // The needle is checked apart from the text because it is held within the scale: at
            // 350 V the text reads 350.0 V and the needle stands at 300.
            QCOMPARE(Child<TAngularGauge>(gauge)->NeedleValue(), needle);
        }
        for (const char* text : {"txtLoadA", "txtLoadB", "txtLoadC"})
            QCOMPARE(Text(text), loadText);
    }

    // The dials are drawn for the unit's voltage class: a healthy 120 V unit
    // reads in the green band, a 220 V unit keeps the 0-300 V dial.
    void DialsFollowTheVoltageClass_data() {
        using namespace InstrumentColours;
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("volts");
        QTest::addColumn<double>("dialMaximum");
        QTest::addColumn<QColor>("band");
        QTest::newRow("no reading yet") << 0 << 0.0 << 300.0 << SectionLow;
        // With level 0 the measured voltage decides the class: 230 V gives the 300 V dial, 120 V
        // the 160 V dial, and 0 V falls back to 300.
        QTest::newRow("230 V measured") << 0 << 230.0 << 300.0 << SectionNormal;
        QTest::newRow("230 V unit at 265 V") << 230 << 265.0 << 300.0 << SectionHigh;
        // A reported level outranks the measurement. A sagging supply of 120 V on a 230 V unit
        // must read as low on the 300 V dial; choosing by measurement would switch to the 160 V
        // dial and colour it as normal.
        QTest::newRow("230 V unit with mains at 120 V") << 230 << 120.0 << 300.0 << SectionLow;
        QTest::newRow("120 V level reported") << 120 << 120.0 << 160.0 << SectionNormal;
        QTest::newRow("120 V measured") << 0 << 120.0 << 160.0 << SectionNormal;
        QTest::newRow("120 V unit at 150 V") << 120 << 150.0 << 160.0 << SectionHigh;
        QTest::newRow("120 V unit at 80 V") << 120 << 80.0 << 160.0 << SectionLow;
    }
    void DialsFollowTheVoltageClass() {
        QFETCH(int, level);
        QFETCH(double, volts);
        QFETCH(double, dialMaximum);
        QFETCH(QColor, band);
        TUpsInfoRec rec = Device();
        // The level is a byte in the record, so values in the table must stay below 256.
        rec.SysVoltLevel = uint8_t(level);
        rec.InputVoltA = rec.InputVoltB = rec.InputVoltC = volts;
        rec.OutputVoltA = rec.OutputVoltB = rec.OutputVoltC = volts;
        Refresh(rec);
        for (const char* gauge :
             {"gagInputA", "gagInputB", "gagInputC", "gagOutputA", "gagOutputB", "gagOutputC"}) {
            QCOMPARE(Child<TAngularGauge>(gauge)->Maximum(), dialMaximum);
            // Asks for the band under the very voltage shown, so the band limits are tested
            // together with the dial. 120 V is normal on the 160 V dial and low on the 300 V one.
            QCOMPARE(Child<TAngularGauge>(gauge)->SectionColourAt(volts), band);
        }
    }

    // Different values per phase expose swapped fields or widgets. The fractions are chosen to
    // test rounding as well: 222.06 must show as 222.1 and 219.96 as 220.0.
    void ShowsEachValueInItsPlace() {
        TUpsInfoRec rec = Device();
        rec.InputVoltA = 221.04;
        rec.InputVoltB = 222.06;
        rec.InputVoltC = 223;
        rec.OutputVoltC = 219.96;
        rec.LoadPctB = 101.2;
        rec.OutputFreq = 49.96;
        rec.DcInputVolt = 432.54;
        rec.BattSupportTime = 35;
        rec.BattCapacity = 87;
        Refresh(rec);
        QCOMPARE(Child<TAngularGauge>("gagInputA")->ValueText(), "221.0 V");
        QCOMPARE(Child<TAngularGauge>("gagInputB")->ValueText(), "222.1 V");
        QCOMPARE(Child<TAngularGauge>("gagInputC")->ValueText(), "223.0 V");
        QCOMPARE(Child<TAngularGauge>("gagOutputC")->ValueText(), "220.0 V");
        // The gauge keeps the exact reading; rounding belongs to the text alone. The load bar
        // below does likewise and holds 101.2 while its label says 101.
        QCOMPARE(Child<TAngularGauge>("gagOutputC")->Value(), 219.96);
        QCOMPARE(Child<TLedBar>("barLoadB")->Value(), 101.2);
        // A load slightly above 100 % lights 20 segments. The bar has to cope with overload
        // values, since the record isn't limited to 100.
        QCOMPARE(Child<TLedBar>("barLoadB")->LitSegments(), 20);
        QCOMPARE(Text("txtLoadB"), "101 %");
        QCOMPARE(Text("txtOutputFreq"), "50.0"); // no unit in the text
        QCOMPARE(Text("txtDcInputVolt"), "432.5");
        QCOMPARE(Text("txtSupportTime"), "35");
        QCOMPARE(Text("txtBattCapacity"), "87");
    }

    // A refresh that finds the record it showed last shows nothing anew; any
    // change shows, also one the record does not make (language, protocol).
    void RefreshShowsWhatChanged() {
        TUpsInfoRec rec = Device();
        rec.InputSupply = 1;
        rec.OutputFreq = 50;
        rec.StatusWord[8] = 0x5A5A;
        Refresh(rec);
        // One field differs from the record shown before, which must be enough to get past the
        // check for an unchanged record.
        rec.OutputFreq = 49.5;
        Refresh(rec);
        QCOMPARE(Text("txtOutputFreq"), "49.5");
        // Both calls are needed: the supply texts come from the shared table, while the view keeps
        // its own language for captions. The record stays as it was, so the refresh must notice
        // the language by itself.
        FillLangText(1);
        FView->ApplyLanguage(1);
        Refresh(rec);
        QCOMPARE(Text("txtInputSupply"), Zh("市电供电"));
        FView->ApplyProtocolLayout(3);
        Refresh(rec, 3);
        // Protocol 3 has no system code words, so the label is emptied although word 8 of the
        // record still holds 5A5A.
        QCOMPARE(Text("lbSysState"), QString());
        // The protocol number given to the refresh takes part in the comparison too. Were only the
        // record compared, the label would stay empty here.
        Refresh(rec, 2); // a protocol passed without a new layout
        QCOMPARE(Text("lbSysState"), "5A5A");
    }

    // States 4, 3, 5, 6, 8 and 11 have pictures of their own; the other non-negative ones in the
    // table share the standby picture and differ in text. 42 stands for a state without text,
    // which must clear the label, not leave the old words.
    void StateAnimationAndText_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("animation");
        QTest::addColumn<QString>("text");
        QTest::newRow("online") << 4 << int(TDiagramMode::Online) << "Online";
        QTest::newRow("bypass") << 3 << int(TDiagramMode::Bypass) << "Bypass Status";
        QTest::newRow("battery") << 5 << int(TDiagramMode::Battery) << "Battery Status";
        QTest::newRow("self-test") << 6 << int(TDiagramMode::Test) << "Battery Self-Test";
        QTest::newRow("economy") << 8 << int(TDiagramMode::Economy) << "ECO Status";
        QTest::newRow("fault") << 11 << int(TDiagramMode::Fault) << "Fault Status";
        QTest::newRow("standby") << 1 << int(TDiagramMode::Standby) << "Standby Status";
        QTest::newRow("maintenance bypass")
            << 10 << int(TDiagramMode::Standby) << "Maintain Bypass Status";
        QTest::newRow("EPO") << 9 << int(TDiagramMode::Standby) << "EPO Status";
        QTest::newRow("no text") << 42 << int(TDiagramMode::Standby) << "";
        // -1 means that no state is known, and then no picture is shown at all. It differs from an
        // unknown number such as 42, which still gets the standby picture.
        QTest::newRow("no state") << -1 << NoAnimation << "Communication lost";
    }
    void StateAnimationAndText() {
        QFETCH(int, state);
        QFETCH(int, animation);
        QFETCH(QString, text);
        FView->ShowStates(Device(state), 0);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), animation);
        QCOMPARE(Text("stComStatus"), text);
        // Counts the pictures that are not hidden, as ShownAnimation alone could name the right
        // one while an earlier picture is still left showing.
        int shown = 0;
        for (int m = 0; m < DiagramModeCount; ++m)
            shown += FView->Animation(TDiagramMode(m)).isHidden() ? 0 : 1;
        QCOMPARE(shown, animation == NoAnimation ? 0 : 1);
    }

    void SameAnimationKeepsRunning() {
        FView->ShowStates(Device(4), 0);
        auto& online = *Child<TSingleLineDiagram>("aniOnline");
        online.Step();
        online.Step();
        // A refresh comes round again and again with the same state. Restarting the picture each
        // time would hold it near its first frame, so the two steps made above must survive.
        FView->ShowStates(Device(4), 0);
        QCOMPARE(online.Frame(), 2);
        FView->ShowStates(Device(5), 0);
        FView->ShowStates(Device(4), 0);
        QCOMPARE(online.Frame(), 0); // shown anew: from the first frame
    }

    void FrameCounts() {
        // Listed in the order of TDiagramMode. The array takes its size from DiagramModeCount, so
        // a mode added without a number here gets an expected count of 0 and the test points to
        // it.
        const int expected[DiagramModeCount] = {1, 9, 9, 9, 9, 9, 5};
        for (int m = 0; m < DiagramModeCount; ++m) {
            TSingleLineDiagram diagram{TDiagramMode(m)};
            QCOMPARE(diagram.FrameCount(), expected[m]);
            for (int i = 0; i < expected[m]; ++i)
                diagram.Step();
            QCOMPARE(diagram.Frame(), 0); // a full cycle comes back to the start
        }
    }

    void SupplyTexts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("inputSupply");
        QTest::addColumn<int>("upsSupply");
        QTest::addColumn<int>("workMode");
        QTest::addColumn<QString>("inputText");
        QTest::addColumn<QString>("upsText");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << "No Supply"
                              << "No Supply";
        QTest::newRow("mains, inverter") << 0 << 1 << 1 << 0 << "Mains Supply"
                                         << "Inverter Supply";
        QTest::newRow("battery, bypass") << 0 << 2 << 2 << 0 << "Battery Supply"
                                         << "Bypass Supply";
        // In work mode 1 the bypass supply, value 2, is named ECO. Work mode 4 with the same
        // supply value keeps the ordinary bypass text, so the mode must be compared with 1 and not
        // merely tested for non-zero.
        QTest::newRow("ECO work mode") << 0 << 1 << 2 << 1 << "Mains Supply"
                                       << "ECO";
        QTest::newRow("parallel work mode") << 0 << 1 << 2 << 4 << "Mains Supply"
                                            << "Bypass Supply";
        QTest::newRow("unknown values keep the texts") << 0 << 7 << 3 << 0 << "Mains Supply"
                                                       << "Inverter Supply";
        QTest::newRow("Chinese") << 1 << 1 << 2 << 0 << Zh("市电供电") << Zh("旁路供电");
        QTest::newRow("Chinese ECO") << 1 << 0 << 2 << 1 << Zh("均不供电") << "ECO";
    }
    void SupplyTexts() {
        QFETCH(int, language);
        QFETCH(int, inputSupply);
        QFETCH(int, upsSupply);
        QFETCH(int, workMode);
        QFETCH(QString, inputText);
        QFETCH(QString, upsText);
        TUpsInfoRec rec = Device();
        // Seeds the labels with "Mains Supply" and "Inverter Supply". The row with the values 7
        // and 3 has no text to show and expects these to remain; without this first call it would
        // compare against the labels' initial content.
        rec.InputSupply = 1;
        rec.UpsSupply = 1;
        FView->ShowStates(rec, 0); // earlier texts for the rows with unknown values
        // The table is refilled without ApplyLanguage, which shows that the supply texts are read
        // from it at display time.
        FillLangText(uint8_t(language));
        rec.InputSupply = uint8_t(inputSupply);
        rec.UpsSupply = uint8_t(upsSupply);
        rec.WorkMode = workMode;
        FView->ShowStates(rec, 0);
        QCOMPARE(Text("txtInputSupply"), inputText);
        QCOMPARE(Text("txtUpsSupply"), upsText);
    }

    void CodeLabels_data() {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QStringList>("labels"); // CMM state, INV state, CMM alarm, INV alarm, sys
        QTest::addColumn<int>("groupWidth");
        // Words are written as four upper-case hex digits with leading zeros, two to a label:
        // 0x0002 becomes 0002, so 0x4000 and 0x0002 give 4000-0002.
        const QStringList pairs = {"0123-ABCD", "00F0-1200", "4000-0002", "0000-FFFF"};
        QTest::newRow("modular") << 0 << pairs + QStringList{"5A5A", "0003"} << 222;
        QTest::newRow("three-phase") << 1 << pairs + QStringList{"", ""} << 170;
        QTest::newRow("Modbus") << 2 << pairs + QStringList{"5A5A", "0003"} << 222;
        QTest::newRow("VEX") << 3 << pairs + QStringList{"", ""} << 170;
    }
    void CodeLabels() {
        QFETCH(int, protocol);
        QFETCH(QStringList, labels);
        QFETCH(int, groupWidth);
        TUpsInfoRec rec = Device();
        // The labels don't take the words in a simple run. Words 0-1 go to lblCMMState, 2-3 to
        // lblCMMAlarm, 4-5 to lblINVState and 6-7 to lblINVAlarm; 8 and 9 are the single system
        // words. The ten values differ, so a wrong index shows.
        rec.StatusWord = {0x0123, 0xABCD, 0x4000, 0x0002, 0x00F0,
                          0x1200, 0x0000, 0xFFFF, 0x5A5A, 0x0003};
        FView->ShowStates(rec, uint8_t(protocol));
        QCOMPARE(Text("lblCMMState"), labels[0]);
        QCOMPARE(Text("lblINVState"), labels[1]);
        QCOMPARE(Text("lblCMMAlarm"), labels[2]);
        QCOMPARE(Text("lblINVAlarm"), labels[3]);
        QCOMPARE(Text("lbSysState"), labels[4]);
        QCOMPARE(Text("lbSysAlarm"), labels[5]);
        // Protocols 1 and 3 narrow the group from 222 to 170 pixels, which cuts off the column
        // that they leave empty.
        QCOMPARE(Child<QWidget>("grpCode")->width(), groupWidth);
        // The third column lies outside the narrow group.
        QVERIFY(Child("lbSysState")->geometry().left() >= 170);
    }

    // The text is written as DevState(UpsState) even while the label is hidden, so switching debug
    // on shows current values without waiting for a refresh.
    void DebugLabel() {
        TUpsInfoRec rec = Device(5);
        rec.DevState = 3;
        FView->ShowStates(rec, 0);
        QCOMPARE(Text("lblUpsState"), "3(5)");
        QVERIFY(!Shown("lblUpsState"));
        FView->SetDebugVisible(true);
        QVERIFY(Shown("lblUpsState"));
    }

    void AlarmLines_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << 0 << QList<int>{} << QStringList{};
        QTest::newRow("in order") << 0 << QList<int>{3, 0}
                                  << QStringList{"Rectifier over current", "Rectifier fault"};
        // Whether a code has a text depends on the language: 70 has none in English and adds no
        // line, yet has one in Chinese, as the last row shows. 999 tests a number outside the
        // known codes.
        QTest::newRow("codes without text add no line")
            << 0 << QList<int>{70, 1, 999} << QStringList{"Rectifier over temperature"};
        QTest::newRow("Chinese") << 1 << QList<int>{70, 0}
                                 << QStringList{Zh("机型错误"), Zh("整流器故障")};
    }
    void AlarmLines() {
        QFETCH(int, language);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, lines);
        // Alarm texts follow the view's own language. The shared table isn't refilled here
        // directly, unlike in SupplyTexts.
        FView->ApplyLanguage(uint8_t(language));
        TUpsInfoRec rec = Device();
        // Matters in the row "none": the count is 0 there and entry 0 still holds 5. In the other
        // rows the loop overwrites it with the first code.
        rec.AlarmCodes[0] = 5; // a stale entry beyond the count is not shown
        rec.AlarmCount = 0;
        for (int code : codes)
            rec.AlarmCodes[rec.AlarmCount++] = code;
        FView->ShowAlarms(rec);
        QCOMPARE(FView->AlarmLines(), lines);
        QCOMPARE(Child<QPlainTextEdit>("memAlarm")->toPlainText(), lines.join('\n'));
    }

    // The count is a byte; the list holds 80 codes and no more are read.
    void AlarmCountBeyondTheList() {
        TUpsInfoRec rec = Device();
        // Code 0 has a text, so each entry that is read adds a line, and the number of lines
        // equals the number of codes read. A code without text would make the test pass or fail
        // for the wrong reason.
        rec.AlarmCodes.fill(0);
        rec.AlarmCount = 200;
        FView->ShowAlarms(rec);
        QCOMPARE(FView->AlarmLines().size(), MaxAlarmCodes);
    }

    // Intervals start at 500 ms and shrink with the whole amperes of the current. Charging takes
    // off 4 ms per ampere: 30.7 counts as 30, giving 500 - 120 = 380. Discharging takes off 22 ms:
    // 7.9 counts as 7, giving 500 - 154 = 346. Below one ampere the 500 ms remain, but the pipe
    // still flows.
    void ChargeFlow_data() {
        QTest::addColumn<int>("commState");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("word0");
        QTest::addColumn<int>("word3");
        QTest::addColumn<double>("charge");
        QTest::addColumn<double>("discharge");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("flowing");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("interval");
        // A fresh pipe is normal, 500 ms, stopped; rows that stop it early keep that.
        QTest::newRow("charging 30.7")
            << 0 << 0 << 4 << 0 << 0 << 30.7 << 0.0 << true << true << false << 380;
        // 200 A would give 500 - 800, a negative interval. The result is held at 20 ms, the value
        // that 120 A reaches.
        QTest::newRow("charging 200 is capped")
            << 0 << 2 << 4 << 0 << 0 << 200.0 << 0.0 << true << true << false << 20;
        QTest::newRow("charging 0.5")
            << 0 << 3 << 4 << 0 << 0 << 0.5 << 0.0 << true << true << false << 500;
        // A discharge current of 9 is present but the unit is charging, so it must not move the
        // pipe. The current of the other direction is ignored.
        QTest::newRow("no charge current")
            << 0 << 0 << 4 << 0 << 0 << 0.0 << 9.0 << true << false << false << 500;
        // The discharge is capped at 20 A: 25 gives 500 - 20 * 22 = 60, where the uncapped 550
        // would turn the interval negative.
        QTest::newRow("discharging 25")
            << 0 << 0 << 5 << 0x0100 << 0 << 3.0 << 25.0 << true << true << true << 60;
        QTest::newRow("discharging 0.5")
            << 0 << 0 << 5 << 0x0100 << 0 << 0.0 << 0.5 << true << true << true << 500;
        QTest::newRow("discharging 7.9")
            << 0 << 0 << 5 << 0x0100 << 0 << 0.0 << 7.9 << true << true << true << 346;
        // Direction and flow are independent: with no discharge current the pipe stands still but
        // is already turned. The 30 A of charge current must not start it.
        QTest::newRow("discharging, no current")
            << 0 << 0 << 5 << 0x0100 << 0 << 30.0 << 0.0 << true << false << true << 500;
        QTest::newRow("not a number")
            << 0 << 0 << 4 << 0 << 0 << NaN << 0.0 << true << false << false << 500;
        // 0x2000 is bit 13 and 0x4000 is bit 14 of status word 3. Either one stops the flow in
        // spite of a current, and it does so before direction or interval are set, so the
        // discharging row still expects an unturned pipe.
        QTest::newRow("stop bit 13")
            << 0 << 0 << 4 << 0 << 0x2000 << 30.7 << 0.0 << true << false << false << 500;
        QTest::newRow("stop bit 14")
            << 0 << 0 << 5 << 0x0100 << 0x4000 << 0.0 << 25.0 << true << false << false << 500;
        QTest::newRow("EPO") << 0 << 0 << 9 << 0 << 0 << 30.7 << 0.0 << true << false << false
                             << 500;
        QTest::newRow("fault") << 0 << 0 << 11 << 0 << 0 << 30.7 << 0.0 << true << false << false
                               << 500;
        // The last three rows hide the pipe instead of stopping it: there is either no valid data
        // or no charge path for that protocol.
        QTest::newRow("communication error")
            << 1 << 0 << 4 << 0 << 0 << 30.7 << 0.0 << false << false << false << 500;
        QTest::newRow("three-phase")
            << 0 << 1 << 4 << 0 << 0 << 30.7 << 0.0 << false << false << false << 500;
        QTest::newRow("unknown protocol")
            << 0 << 4 << 4 << 0 << 0 << 30.7 << 0.0 << false << false << false << 500;
    }
    void ChargeFlow() {
        QFETCH(int, commState);
        QFETCH(int, protocol);
        QFETCH(int, state);
        QFETCH(int, word0);
        QFETCH(int, word3);
        QFETCH(double, charge);
        QFETCH(double, discharge);
        QFETCH(bool, visible);
        QFETCH(bool, flowing);
        QFETCH(bool, reversed);
        QFETCH(int, interval);
        TUpsInfoRec rec = Device(state);
        rec.CommState = uint8_t(commState);
        rec.StatusWord[0] = uint16_t(word0);
        rec.StatusWord[3] = uint16_t(word3);
        rec.ChargeCur = charge;
        rec.DischargeCur = discharge;
        FView->ShowChargeFlow(rec, uint8_t(protocol));
        // Each row gets its pipe from a new view, so the defaults left by an early stop are really
        // the initial ones and not those of the row before.
        const TFlowPipe& pipe = FView->ChargePipe();
        QCOMPARE(!pipe.isHidden(), visible);
        QCOMPARE(pipe.IsFlowing(), flowing);
        QCOMPARE(pipe.IsReversed(), reversed);
        QCOMPARE(pipe.Interval(), interval);
    }

    // The view remembers the last effective state apart from the picture on show. ShowChargeFlow
    // draws when that remembered state changes, whereas ShowStates draws from the record it is
    // given and leaves the memory alone. That is how the two can disagree in the middle of this
    // test.
    void EffectiveStateChangesThePicture() {
        QCOMPARE(int(FView->LastState()), 0);
        FView->ShowChargeFlow(Device(4), 0);
        QCOMPARE(int(FView->LastState()), 4);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), int(TDiagramMode::Online));
        QCOMPARE(Text("stComStatus"), "Online");
        // Unchanged effective state: the picture and text are left alone.
        FView->ShowStates(Device(5), 0);
        // State 4 is already the remembered one, so this call draws nothing and the battery
        // picture set by ShowStates stays.
        FView->ShowChargeFlow(Device(4), 0);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), int(TDiagramMode::Battery));
        QCOMPARE(Text("stComStatus"), "Battery Status");
        // -1 as an 8-bit value is 255, which has no picture of its own.
        FView->ShowChargeFlow(Device(-1), 0);
        QCOMPARE(int(FView->LastState()), 255);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), int(TDiagramMode::Standby));
        QCOMPARE(Text("stComStatus"), "");
    }

    // A device that stops answering: its record is cleared each refresh.
    void LostDeviceShowsStandbyOnceThenNothing() {
        TUpsInfoRec rec = Device(4);
        rec.InputVoltA = 230;
        // Code 0 has a text, so one alarm line is up before the loss and its removal can be
        // observed.
        rec.AlarmCodes[0] = 0;
        rec.AlarmCount = 1;
        Refresh(rec);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), int(TDiagramMode::Online));
        rec.CommState = CommLost;
        // The caller sets the communication state and clears the values; ClearMeasurements itself
        // leaves CommState untouched.
        TRealTimeView::ClearMeasurements(rec);
        Refresh(rec);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), int(TDiagramMode::Standby));
        QCOMPARE(Text("stComStatus"), "Communication lost");
        QCOMPARE(Child<TAngularGauge>("gagInputA")->ValueText(), "0.0 V");
        QCOMPARE(FView->AlarmLines(), QStringList{});
        QVERIFY(FView->ChargePipe().isHidden());
        // The record equals the one just shown, yet this refresh must still do its work: it takes
        // the standby picture away. An equal record is therefore not by itself a reason to skip a
        // refresh.
        Refresh(rec);
        QCOMPARE(AnimationIndex(FView->ShownAnimation()), NoAnimation);
        QCOMPARE(Text("stComStatus"), "Communication lost");
    }

    // Gives fields on both sides of the border a non-default value first, so that a cleared field
    // and a kept one can be told apart. When a field is added to the record, decide which group it
    // belongs to and check it here.
    void ClearMeasurements() {
        TUpsInfoRec rec = Device(4);
        rec.SendCount = 7;
        rec.InputVoltA = rec.OutputVoltC = rec.LoadPctB = rec.OutputFreq = rec.DcInputVolt = 1;
        rec.BattCapacity = 80;
        rec.BattSupportTime = 30;
        rec.ChargeCur = 3;
        rec.DischargeCur = 4;
        rec.BattTestFlag = 1;
        rec.DataValid = 1;
        rec.WorkMode = 1;
        rec.StatusWord.fill(0xFFFF);
        rec.DevState = rec.Spare1 = rec.Spare4 = 9;
        rec.LoggedState = 4;
        rec.AlarmCodes.fill(7);
        rec.AlarmCount = 80;
        rec.UpsSupply = rec.InputSupply = rec.InputSwitch = rec.MaintBypassSwitch = 1;
        rec.BypassSwitch = rec.OutputSwitch = 1;
        TRealTimeView::ClearMeasurements(rec);
        // -1 marks the state as unknown. Zero would be taken for a state number and get a text and
        // picture.
        QCOMPARE(rec.UpsState, -1);
        QCOMPARE(rec.InputVoltA + rec.OutputVoltC + rec.LoadPctB + rec.OutputFreq + rec.DcInputVolt,
                 0.0);
        QCOMPARE(rec.BattCapacity, 0);
        QCOMPARE(int(rec.BattSupportTime), 0);
        // The inner parentheses are required: without them the preprocessor takes the comma in the
        // template arguments for a second argument of QVERIFY.
        QVERIFY(rec.StatusWord == (std::array<uint16_t, 10>{}));
        QCOMPARE(rec.DevState + rec.Spare1 + rec.Spare4, 0);
        QCOMPARE(rec.LoggedState, -1); // no state logged yet: the return logs its first state
        // With the count at 0 the entries left in the list are not read, so the codes from index
        // 65 on may stay as they are.
        QCOMPARE(int(rec.AlarmCount), 0);
        QCOMPARE(rec.AlarmCodes[64], 0);
        QCOMPARE(rec.AlarmCodes[65], 7); // only the first 65 entries
        QCOMPARE(rec.UpsSupply + rec.InputSupply + rec.InputSwitch + rec.MaintBypassSwitch +
                     rec.BypassSwitch + rec.OutputSwitch,
                 0);
        // Kept as they were.
        QCOMPARE(rec.ChargeCur, 3.0);
        QCOMPARE(rec.DischargeCur, 4.0);
        QCOMPARE(int(rec.BattTestFlag), 1);
        QCOMPARE(int(rec.DataValid), 1);
        QCOMPARE(rec.WorkMode, 1);
        QCOMPARE(rec.SendCount, 7);
        QCOMPARE(int(rec.CommState), 0);
    }

    void ProtocolLayout_data() {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("capacity");
        QTest::addColumn<bool>("supportTime");
        QTest::addColumn<bool>("sketchMap");
        QTest::newRow("modular") << 0 << true << true << true;
        QTest::newRow("three-phase") << 1 << false << true << false;
        QTest::newRow("Modbus") << 2 << true << true << true;
        // Tells "left alone" from "set": HideSwitchRows has hidden the support time panel, the
        // capacity panel is still as built, and protocol 9 must change neither.
        QTest::newRow("VEX") << 3 << true << true << true;
        // Nothing changes: what HideSwitchRows and the last layout left.
        QTest::newRow("unknown") << 9 << true << false << true;
    }
    void ProtocolLayout() {
        QFETCH(int, protocol);
        QFETCH(bool, capacity);
        QFETCH(bool, supportTime);
        QFETCH(bool, sketchMap);
        // The view from init won't do, because it has already been through the modular layout, and
        // the row for an unknown protocol would then see that layout's panels.
        TRealTimeView view; // as at main window creation
        view.HideSwitchRows();
        // Opens the sketch map before the layout is applied. For protocol 1 the page disappears
        // from under the user, and the view must fall back to page 0.
        view.ShowInnerPage(1);
        view.ApplyProtocolLayout(uint8_t(protocol));
        auto shown = [&](const char* name) {
            return !view.findChild<QWidget*>(QLatin1String(name))->isHidden();
        };
        QCOMPARE(shown("pnlBattCapacity"), capacity);
        QCOMPARE(shown("pnlSupportTime"), supportTime);
        QCOMPARE(view.IsSketchMapReachable(), sketchMap);
        QCOMPARE(view.CurrentInnerPage(), sketchMap ? 1 : 0);
        // Asking for the page again must not bring it back while the protocol rules it out; the
        // request is ignored and page 0 stays.
        view.ShowInnerPage(1);
        QCOMPARE(view.CurrentInnerPage(), sketchMap ? 1 : 0);
    }

    // A layout has to undo what another one hid, as the same view serves devices of different
    // protocols one after the other.
    void ThreePhaseThenModularRestoresTheTabs() {
        FView->ApplyProtocolLayout(1);
        FView->ApplyProtocolLayout(0);
        QVERIFY(FView->IsSketchMapReachable());
        QVERIFY(Shown("pnlBattCapacity"));
    }

    void SwitchRows() {
        // Compares a view straight after construction with FView, on which HideSwitchRows has run.
        // One row is hidden from the start, the others and the support time panel are hidden by
        // that call.
        TRealTimeView fresh;
        QVERIFY(fresh.findChild<QLabel*>("lblInputSwitch")->isHidden());
        QVERIFY(!fresh.findChild<QLabel*>("lblBypassSwitch")->isHidden());
        QVERIFY(!fresh.findChild<QWidget*>("pnlSupportTime")->isHidden());
        for (const char* row :
             {"lblInputSwitch", "lblBypassSwitch", "lblOutputSwitch", "lblMaintBypassSwitch"})
            QVERIFY(!Shown(row));
        QVERIFY(Shown("lblInputSupply"));
        QVERIFY(Shown("lblUpsSupply"));
    }

    void LanguageSwitch() {
        // Built after init has filled the table with English, and still Chinese: the captions come
        // with the widgets and change when ApplyLanguage is called.
        TRealTimeView fresh; // built with the Chinese texts
        auto* tabs = fresh.findChild<QTabWidget*>("pgInner");
        QCOMPARE(tabs->tabText(1), Zh("示意图"));
        QCOMPARE(fresh.findChild<QLabel*>("lblInputA")->text(), Zh("输入A相电压"));
        fresh.ApplyLanguage(0);
        QCOMPARE(tabs->tabText(0), "Data");
        QCOMPARE(tabs->tabText(1), "Sketch Map");
        QCOMPARE(fresh.findChild<QLabel*>("lblOutputC")->text(), "Output C Phase V");
        QCOMPARE(fresh.findChild<QLabel*>("lblLoadTitle")->text(), "Load percent");
        QCOMPARE(fresh.findChild<QLabel*>("lblOutputFreqTitle")->text(), "Output Frequence");
        QCOMPARE(fresh.findChild<QLabel*>("lblMaintBypassSwitch")->text(),
                 "Manu-Bypass Switch Status:");
        auto* group = fresh.findChild<QGroupBox*>("grpSwitch");
        QCOMPARE(group->title(), "Switch Status");
        QCOMPARE(group->toolTip(), "ON express switch is closed,OFF express switch is open");
        fresh.ApplyLanguage(7); // anything but 1 is English
        QCOMPARE(fresh.findChild<QGroupBox*>("grpAlarm")->title(), "Alarm");
        fresh.ApplyLanguage(1);
        QCOMPARE(tabs->tabText(0), Zh("数据"));
        QCOMPARE(fresh.findChild<QLabel*>("lblUpsSupply")->text(), Zh("UPS供电状态:"));
        QCOMPARE(group->toolTip(), Zh("ON为闭合,OFF为断开"));
    }

    void StateTextFollowsTheLanguageAtTheNextRefresh() {
        Refresh(Device(4));
        QCOMPARE(Text("stComStatus"), "Online");
        // Switching the language changes captions at once but not the state text, which is written
        // during a refresh. The refresh that follows carries an identical record and must redraw
        // nevertheless.
        FView->ApplyLanguage(1);
        QCOMPARE(Text("stComStatus"), "Online");
        Refresh(Device(4));
        QCOMPARE(Text("stComStatus"), Zh("市电状态"));
    }

    // On a wide page (a maximised window) the picture and its code words sit
    // in the middle; a protocol with fewer code words moves nothing.
    void SketchMapHeldInTheMiddle() {
        FView->resize(1600, 900);
        // The page must be the current one before positions are read, since a tab page that was
        // not shown may not have been laid out yet.
        FView->ShowInnerPage(1);
        FView->show();
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
        auto* page = Child<QWidget>("tsSketchMap");
        auto* picture = Child<QWidget>("pnlAnimation");
        auto* codes = Child<QWidget>("grpCode");
        // Maps both widgets into page coordinates, because they may have different parents, and
        // takes the rectangle around the pair: the pair as a whole is centred, not the picture
        // alone.
        const QRect whole = QRect(picture->mapTo(page, QPoint(0, 0)), picture->size())
                                .united(QRect(codes->mapTo(page, QPoint(0, 0)), codes->size()));
        // QRect::right() is left + width - 1, hence the extra 1. On a page 1000 wide, a block from
        // 200 with width 600 has right() 799 and a right margin of 1000 - 799 - 1 = 200. Two
        // pixels of difference allow for odd widths and rounding.
        QVERIFY2(std::abs(whole.left() - (page->width() - whole.right() - 1)) <= 2,
                 qPrintable(QString("%1 of %2").arg(whole.left()).arg(page->width())));
        const QPoint before = picture->mapTo(page, QPoint(0, 0));
        FView->ShowStates(Device(), 1); // the narrow code group
        // A changed width leads to a layout pass that is only posted. Without running the events
        // the old position would be compared and the test would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(codes->width(), 170);
        QCOMPARE(picture->mapTo(page, QPoint(0, 0)), before);
    }

    // Timers run only while their picture is on screen.
    void HiddenAnimationsStop() {
        FView->resize(683, 560);
        FView->show();
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
        TUpsInfoRec rec = Device(4);
        rec.ChargeCur = 30.7;
        Refresh(rec);
        const TSingleLineDiagram& online = FView->Animation(TDiagramMode::Online);
        const TFlowPipe& pipe = FView->ChargePipe();
        // The picture is already chosen and the pipe already flows, but page 0 is in front. State
        // and timer are separate: showing the page must be enough to start both.
        QVERIFY(!online.IsRunning()); // on the "Sketch Map" page, not shown yet
        QVERIFY(!pipe.IsTimerRunning());
        FView->ShowInnerPage(1);
        QVERIFY(online.IsRunning());
        QVERIFY(pipe.IsTimerRunning());
        QVERIFY(!FView->Animation(TDiagramMode::Standby).IsRunning()); // one frame only
        // The fault record replaces the online picture while the page is open, so the old timer
        // has to stop and the new one start within the same refresh.
        Refresh(Device(11));
        QVERIFY(!online.IsRunning());
        QVERIFY(FView->Animation(TDiagramMode::Fault).IsRunning());
        QVERIFY(!pipe.IsTimerRunning()); // fault: flow stopped
        Refresh(rec);
        QVERIFY(online.IsRunning());
        FView->ShowInnerPage(0);
        QVERIFY(!online.IsRunning());
        QVERIFY(!pipe.IsTimerRunning());
        FView->ShowInnerPage(1);
        QVERIFY(online.IsRunning());
        // Hiding the window stops the timers although page 1 is still the current one, so the
        // check must cover the window as well as the tab.
        FView->hide();
        QVERIFY(!online.IsRunning());
        QVERIFY(!pipe.IsTimerRunning());
    }

    // A minimised window's children still count as visible; nothing may run.
    void MinimisedWindowRunsNothing() {
        FView->resize(683, 560);
        FView->show();
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
        FView->ShowInnerPage(1);
        TUpsInfoRec rec = Device(4);
        rec.ChargeCur = 30.7;
        Refresh(rec);
        const TSingleLineDiagram& online = FView->Animation(TDiagramMode::Online);
        const TSingleLineDiagram& battery = FView->Animation(TDiagramMode::Battery);
        const TFlowPipe& pipe = FView->ChargePipe();
        QVERIFY(online.IsRunning());
        FView->showMinimized();
        // Minimising goes through the window system and is reported by a later event, so the check
        // is repeated until it holds or times out. The pipe is then checked once, as the same
        // event stops it.
        QTRY_VERIFY(!online.IsRunning());
        QVERIFY(!pipe.IsTimerRunning());
        // Refreshes go on while minimised: a new picture and a new flow wait.
        TUpsInfoRec onBattery = Device(5);
        onBattery.StatusWord[0] = 0x0100;
        onBattery.DischargeCur = 25;
        Refresh(onBattery);
        QVERIFY(!battery.IsRunning());
        // Flowing is what the data says, the timer is what the screen needs. Keeping them apart
        // lets the flow resume after restoring without another refresh.
        QVERIFY(pipe.IsFlowing());
        QVERIFY(!pipe.IsTimerRunning());
        FView->showNormal();
        QTRY_VERIFY(battery.IsRunning());
        QVERIFY(pipe.IsTimerRunning());
        // 25 A of discharge is counted as 20, giving 500 - 20 * 22 = 60. The interval was set
        // while the timer was stopped and must not be lost.
        QCOMPARE(pipe.Interval(), 60);
    }

    // A step of the pipe or of a picture repaints that control, never the page.
    void AnimationsRepaintOnlyThemselves() {
        FView->resize(683, 560);
        FView->show();
        FView->ShowInnerPage(1);
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
        TUpsInfoRec rec = Device(1); // standby: a still picture
        rec.ChargeCur = 30.7;
        Refresh(rec);
        auto& pipe = *Child<TFlowPipe>("PipCharge");
        auto& standby = *Child<TSingleLineDiagram>("aniStandby");
        // Let the refresh's own repaints (and the layout passes they start) finish.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        // Created after the event rounds, so that paints left over from showing and refreshing are
        // not counted.
        TPaintCounter paints;
        for (QWidget* w : {static_cast<QWidget*>(FView.get()), Child<QWidget>("tsSketchMap"),
                           Child<QWidget>("pnlAnimation"), Child<QWidget>("grpCode"),
                           Child<QWidget>("stComStatus"), static_cast<QWidget*>(&pipe),
                           static_cast<QWidget*>(&standby)})
            paints.Watch(w);
        // A step merely requests a repaint; the paint event arrives while the events are
        // processed. The pipe is stepped first so that the still picture can be checked for 0
        // before it is updated on purpose.
        pipe.Step();
        QCoreApplication::processEvents();
        QVERIFY(paints.Count(&pipe) >= 1);
        QCOMPARE(paints.Count(&standby), 0);
        QCOMPARE(paints.Count(Child<QWidget>("pnlAnimation")), 0);
        QCOMPARE(paints.Count(Child<QWidget>("tsSketchMap")), 0);
        QCOMPARE(paints.Count(FView.get()), 0);
        standby.update(); // as a frame step does
        QCoreApplication::processEvents();

        // At least one, not exactly one, since the system may add a repaint of its own. For the
        // neighbours the count must be exactly 0.
        QVERIFY(paints.Count(&standby) >= 1);
        QCOMPARE(paints.Count(Child<QWidget>("grpCode")), 0);
        QCOMPARE(paints.Count(Child<QWidget>("stComStatus")), 0);
        QCOMPARE(paints.Count(FView.get()), 0);
    }

    // Going from a unit whose pipe flows to one in EPO: the stopped pipe is
    // drawn dim at once, not when something else happens to repaint it.
    void PipeRepaintsWhenTheFlowStartsOrStops() {
        TFlowPipe pipe(Qt::Vertical);
        pipe.resize(16, 60);
        pipe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pipe));
        // A new pipe stands still, so true is a real start and the false after it a real stop. The
        // events are drained before each change, otherwise a paint still due from showing the pipe
        // would pass for the one being tested.
        for (bool flowing : {true, false}) {
            for (int round = 0; round < 10; ++round)
                QCoreApplication::processEvents();
            TPaintCounter paints;
            paints.Watch(&pipe);
            pipe.SetFlowing(flowing);
            QCoreApplication::processEvents();
            QVERIFY2(paints.Count(&pipe) >= 1, flowing ? "start" : "stop");
        }
    }

    // Communicating again but no state read yet: nothing to draw a flow for.
    void NoPipeWithoutAState() {
        FView->ShowInnerPage(1);
        TUpsInfoRec rec = Device(4);
        rec.ChargeCur = 30.7;
        Refresh(rec);
        QVERIFY(!Child<TFlowPipe>("PipCharge")->isHidden());
        // The device still communicates and the charge current is still 30.7, so the missing state
        // is the one reason left to hide the pipe.
        rec.UpsState = StateNone;
        Refresh(rec);
        QVERIFY(Child<TFlowPipe>("PipCharge")->isHidden());
    }

    // A frame step repaints only where marks move. Every pixel that changes
    // from one frame to the next must lie there, or old marks stay on screen.
    void FrameStepsRepaintAllThatChanges() {
        for (int m = 0; m < DiagramModeCount; ++m) {
            TSingleLineDiagram picture{TDiagramMode(m)};
            picture.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picture));
            for (int round = 0; round < 10; ++round)
                QCoreApplication::processEvents(); // the first full paint
            TPaintedArea painted(&picture);
            QRegion moving;
            if (picture.FrameCount() > 1) {
                picture.Step();
                QTRY_VERIFY(!painted.Area().isEmpty());
                // Copied before the first grab(), because grabbing paints the whole picture and
                // that paint reaches the filter too. With the full area recorded, no changed pixel
                // could fall outside it.
                moving = painted.Area();
                // Keeps the test meaningful: a step that repainted everything would contain any
                // change, so the area must stay below half of the picture.
                QVERIFY(AreaOf(moving) < picture.width() * picture.height() / 2);
            }
            // The picture's own timer may step in between; what changes over
            // two steps must lie in the same place.
            QImage previous = picture.grab().toImage();
            // Takes as many steps as there are frames, so the change from the last frame back to
            // the first is covered. For the still picture the moving region is empty and a single
            // changed pixel fails.
            for (int frame = 0; frame < picture.FrameCount(); ++frame) {
                picture.Step();
                // grab() draws the widget completely, whatever region was requested for repaint,
                // so it shows how the frame should look and not what is left on the screen.
                const QImage next = picture.grab().toImage();
                for (int y = 0; y < next.height(); ++y)
                    for (int x = 0; x < next.width(); ++x)
                        if (next.pixel(x, y) != previous.pixel(x, y) &&
                            !moving.contains(QPoint(x, y)))
                            QFAIL(qPrintable(QStringLiteral("mode %1 frame %2: (%3, %4) changed")
                                                 .arg(m)
                                                 .arg(frame)
                                                 .arg(x)
                                                 .arg(y)));
                previous = next;
            }
        }
    }

    // The pipe keeps the pictures it has drawn at each offset: after a change
    // of look it must show the new look, as a pipe made with that look does.
    void PipeShowsEveryChangeOfLook() {
        struct TLook {
            bool Flowing = true, Reversed = false;
            QColor Surround = Qt::black;
            QSize Size{16, 60};
        };
        const auto apply = [](TFlowPipe& pipe, const TLook& look) {
            pipe.resize(look.Size);
            pipe.SetFlowing(look.Flowing);
            pipe.SetReversed(look.Reversed);
            pipe.SetSurround(look.Surround);
        };
        // Makes a pipe that has had no other look and steps it to the same offset without drawing
        // on the way, so nothing kept from earlier can be in its picture. The loop ends because a
        // pipe with the same direction passes the same offsets.
        const auto drawnAfresh = [&](const TLook& look, int offset) {
            TFlowPipe pipe(Qt::Vertical);
            apply(pipe, look);
            while (pipe.Offset() != offset)
                pipe.Step();
            return pipe.grab().toImage();
        };
        TLook look;
        TFlowPipe pipe(Qt::Vertical);
        apply(pipe, look);
        // The changes build up in one shared look: by the time of "new size" the pipe flows, is
        // reversed and has the dark blue surround. Their order is therefore part of the test.
        const std::vector<std::pair<const char*, std::function<void()>>> changes = {
            {"stops", [&] { look.Flowing = false; }},
            {"flows again", [&] { look.Flowing = true; }},
            {"turns", [&] { look.Reversed = true; }},
            {"new surround", [&] { look.Surround = Qt::darkBlue; }},
            {"new size", [&] { look.Size = {20, 80}; }},
        };
        for (const auto& [what, change] : changes) {
            for (int step = 0; step < 6; ++step) { // every offset drawn in the old look
                pipe.Step();
                (void)pipe.grab();
            }
            // Changes the shared look, which the next line applies to the used pipe and
            // drawnAfresh to a new one. The offset is read from the used pipe, so both are
            // compared at the same position.
            change();
            apply(pipe, look);
            QVERIFY2(pipe.grab().toImage() == drawnAfresh(look, pipe.Offset()), what);
        }
    }

    void PipeStepsTheWayItFlows() {
        TFlowPipe pipe(Qt::Vertical);
        pipe.Step();
        const int forward = pipe.Offset();
        QVERIFY(forward > 0);
        pipe.SetReversed(true);
        // The offset must not jump when the direction changes; only the steps after that go the
        // other way.
        QCOMPARE(pipe.Offset(), forward); // turning keeps the marks where they are
        pipe.SetInterval(60);
        pipe.SetFlowing(true);
        // Interval and flow may be set before the pipe is shown. They are remembered, and the
        // timer starts with the show event.
        QVERIFY(!pipe.IsTimerRunning()); // never shown
        pipe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pipe)); // runs once on the screen
        QVERIFY(pipe.IsTimerRunning());
        QCOMPARE(pipe.Interval(), 60);
    }

    // Marks 14 pixels apart that move 12 between two pictures are seen
    // moving 2 back: a charge would look like a discharge. A flow that slow
    // pictures can show runs at the stride of the other animations.
    void AFastFlowStillReadsTheRightWay() {
        TFlowPipe pipe(Qt::Vertical);
        const auto* beat = pipe.findChild<TBeatTimer*>();
        QVERIFY(beat != nullptr);
        // 100 and 99 ms test both sides of the limit: from 100 ms on the pipe uses the shared
        // stride, below it the stride is 1. An interval of 0 must also end up with a usable
        // stride.
        const struct {
            int Interval;
            int Stride;
        } cases[] = {
            {500, TBeatTimer::ScreenStride}, {100, TBeatTimer::ScreenStride}, {99, 1}, {20, 1},
            {0, 1}};
        for (const auto& c : cases) {
            pipe.SetInterval(c.Interval);
            QCOMPARE(beat->Stride(), c.Stride);
        }
        const int before = pipe.Offset();
        // Five steps of 20 ms are 100 ms, the time that may pass between two pictures at the slow
        // rate.
        pipe.Step(5); // a beat's worth at 20 ms
        // Distance moved within the 14 pixel pattern; adding 14 first keeps it positive when the
        // offset has wrapped, so 10 to 2 gives (2 - 10 + 14) % 14 = 6. Below 7, half the spacing,
        // the eye reads the move as forward; 12 would be seen as 2 back.
        const int moved = (pipe.Offset() - before + 14) % 14;
        QVERIFY2(moved > 0 && moved < 7, qPrintable(QString::number(moved)));
    }
};

// Supplies a main with a QApplication, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRealTimeView)
#include "test_realtimeview.moc"
