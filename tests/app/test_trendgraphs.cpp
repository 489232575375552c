/*
 * Drives the two voltage graphs with made-up readings and a clock that moves only when a test
 * moves it, then checks the stored points, labels, titles, axes and captions. Most tests build a
 * record, feed it to both graphs as one view refresh and read the result back from the line
 * graphs. Since each test gets a new widget and the time 10:00:00, point counts and labels can be
 * stated exactly. The last test leaves the graphs aside and compares the program's clock with
 * Qt's.
 */
#include "app/TrendGraphs.h"
#include "app/LocalClock.h"
#include "ui/LineGraph.h"

#include <QTest>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

namespace {
// Input voltages 200 + n, 210 + n, 220 + n; output 100 more.
TUpsInfoRec Reading(int n) {
    // The six voltages of one record differ, so a mixed-up phase or graph changes an expected
    // value.
    TUpsInfoRec rec;
    rec.InputVoltA = 200 + n;
    rec.InputVoltB = 210 + n;
    rec.InputVoltC = 220 + n;
    rec.OutputVoltA = 300 + n;
    rec.OutputVoltB = 310 + n;
    rec.OutputVoltC = 320 + n;
    return rec;
}
} // namespace

class TestTrendGraphs : public QObject {
    Q_OBJECT

    QTime FNow{10, 0, 0};
    // Its clock callback reads FNow through this object, so a change to FNow shows in the labels
    // of later points.
    std::unique_ptr<TTrendGraphs> FGraphs;

    // One view refresh, 0.66 s after the previous one.
    void Refresh(const TUpsInfoRec& rec) {
        // The clock moves before the points are added, so the first refresh of a test is at
        // 10:00:00.660, not 10:00:00.
        FNow = FNow.addMSecs(660);
        FGraphs->AddInputVolts(rec);
        FGraphs->AddOutputVolts(rec);
    }
    void Refreshes(int count) {
        for (int i = 0; i < count; ++i)
            Refresh(Reading(i));
    }
    const TLineGraph& Graph(int g) const {
        return g == 0 ? FGraphs->InputGraph() : FGraphs->OutputGraph();
    }

private slots:
    void init() {
        FNow = QTime(10, 0, 0);
        FGraphs = std::make_unique<TTrendGraphs>(nullptr, [this] { return FNow; });
    }
    void cleanup() { FGraphs.reset(); }

    void SeriesAndTitles() {
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Graph(g).SeriesCount(), 3);
            QCOMPARE(Graph(g).SeriesName(0), "A");
            QCOMPARE(Graph(g).SeriesName(1), "B");
            QCOMPARE(Graph(g).SeriesName(2), "C");
            // name() gives the #rrggbb text, so the comparison leaves alpha out.
            QCOMPARE(Graph(g).SeriesColour(0).name(), QColor(220, 30, 30).name());
            QVERIFY(Graph(g).SeriesColour(1).green() > 150); // green
            QVERIFY(Graph(g).SeriesColour(2).blue() > 200);  // blue
        }
        // Built with the Chinese texts, then as the language says.
        QCOMPARE(Graph(0).Title(), QString::fromUtf8("输入电压(V)"));
        QCOMPARE(Graph(1).Title(), QString::fromUtf8("输出电压(V)"));
        FGraphs->ApplyLanguage(0);
        QCOMPARE(Graph(0).Title(), "Input Voltage(V)");
        // Read through the meta-object this time, so the title must also be reachable as a
        // property named "title"; an unknown name would give an empty string.
        QCOMPARE(Graph(1).property("title").toString(), "Output Voltage(V)");
        FGraphs->ApplyLanguage(1);
        QCOMPARE(Graph(1).Title(), QString::fromUtf8("输出电压(V)"));
    }

    void PointsCarryVoltsIndexAndTime() {
        Refreshes(3);
        for (int g = 0; g < 2; ++g)
            for (int s = 0; s < 3; ++s) {
                QCOMPARE(Graph(g).PointCount(s), 3);
                for (int i = 0; i < 3; ++i) {
                    const TLineGraph::TPoint& p = Graph(g).PointAt(s, i);
                    QCOMPARE(p.X, double(i));
                    // For graph 1, series 2, point 1 this is 100 + 200 + 20 + 1 = 321, the
                    // OutputVoltC of Reading(1).
                    QCOMPARE(p.Y, 100.0 * g + 200 + 10 * s + i);
                }
            }
        QCOMPARE(Graph(0).PointAt(0, 0).Label, "10:00:00");
        // The third refresh is at 10:00:01.980; the label drops the milliseconds and does not
        // round up.
        QCOMPARE(Graph(1).PointAt(2, 2).Label, "10:00:01");
    }

    void ClearsAtTheHundredTwentiethPoint() {
        Refreshes(119);
        for (int g = 0; g < 2; ++g)
            for (int s = 0; s < 3; ++s) {
                QCOMPARE(Graph(g).PointCount(s), 119);
                QCOMPARE(Graph(g).PointAt(s, 118).X, 118.0);
            }
        // The 120th reading empties the graph and is not kept itself: the count goes from 119 to
        // 0, not to 1.
        Refresh(Reading(119));
        for (int g = 0; g < 2; ++g)
            for (int s = 0; s < 3; ++s)
                QCOMPARE(Graph(g).PointCount(s), 0);
        Refresh(Reading(500));
        for (int g = 0; g < 2; ++g)
            for (int s = 0; s < 3; ++s) {
                QCOMPARE(Graph(g).PointCount(s), 1);
                QCOMPARE(Graph(g).PointAt(s, 0).X, 0.0);
                QCOMPARE(Graph(g).PointAt(s, 0).Y, 100.0 * g + 700 + 10 * s);
            }
    }

    // The graphs clear on their own rhythm: feeding graph 1 alone leaves graph 2.
    void EachGraphClearsByItsOwnCount() {
        // Only the input graph is fed here, so the Refresh below is its 120th reading but the
        // output graph's first.
        for (int i = 0; i < 119; ++i)
            FGraphs->AddInputVolts(Reading(i));
        Refresh(Reading(0));
        QCOMPARE(Graph(0).PointCount(0), 0);
        QCOMPARE(Graph(1).PointCount(0), 1);
    }

    void AnotherDeviceContinuesTheTrace() {
        Refreshes(5);
        TUpsInfoRec silent; // a device that does not communicate: 0 V
        // No ShowDevice call comes before this, so the zero reading is appended as the sixth point
        // at X 5.
        Refresh(silent);
        QCOMPARE(Graph(0).PointCount(0), 6);
        QCOMPARE(Graph(0).PointAt(0, 4).Y, 204.0);
        QCOMPARE(Graph(0).PointAt(0, 5).Y, 0.0);
        QCOMPARE(Graph(0).PointAt(0, 5).X, 5.0);
    }

    // A new selection starts fresh traces under the new device's name, so
    // its first point is never joined to the last device's trace.
    void AnotherSelectionStartsAFreshTrace() {
        FGraphs->ShowDevice(1, "UPS 1");
        QCOMPARE(FGraphs->DeviceCaption(), QString::fromUtf8("UPS 1  (地址 1)"));
        Refreshes(5);
        // Repeating the selection must not clear: 5 points and 1 more make the 6 expected below.
        FGraphs->ShowDevice(1, "UPS 1"); // the same device at the next refresh
        Refresh(Reading(9));
        QCOMPARE(Graph(1).PointCount(0), 6);
        FGraphs->ShowDevice(2, "UPS 2");
        Refresh(Reading(50));
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Graph(g).PointCount(0), 1);
            QCOMPARE(Graph(g).PointAt(2, 0).X, 0.0);
        }
        FGraphs->ApplyLanguage(0);
        QCOMPARE(FGraphs->DeviceCaption(), QString("UPS 2  (Address 2)"));
        FGraphs->ShowDevice(0, "");
        QCOMPARE(FGraphs->DeviceCaption(), QString());
    }

    // The voltage axis follows the device's voltage class, so a 120 V unit's
    // trace is inside the graph; a 220 V unit keeps 180 to 300 V.
    void VoltageAxisFollowsTheClass() {
        // Before any reading arrives, both graphs already have the 180 to 300 V axis.
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Graph(g).YMinimum(), 180.0);
            QCOMPARE(Graph(g).YMaximum(), 300.0);
        }
        FGraphs->ShowDevice(2, "UPS 2");
        TUpsInfoRec low;
        low.Address = 2;
        low.InputVoltA = low.InputVoltB = low.InputVoltC = 120.3;
        low.OutputVoltA = low.OutputVoltB = low.OutputVoltC = 119.8;
        Refresh(low);
        for (int g = 0; g < 2; ++g) {
            const double y = Graph(g).PointAt(0, 0).Y;
            QVERIFY(Graph(g).YMinimum() < y && y < Graph(g).YMaximum());
            // The whole axis has moved below the default one, whose lower end is 180.
            QVERIFY(Graph(g).YMaximum() < 180);
        }
        // The outputs stay at 119.8 V; a zero input alone must not bring the input graph back to
        // the 180 to 300 V axis.
        low.InputVoltA = low.InputVoltB = low.InputVoltC = 0; // mains fail: same axis
        Refresh(low);
        QVERIFY(Graph(0).YMaximum() < 180);
        FGraphs->ShowDevice(3, "UPS 3");
        TUpsInfoRec high = Reading(20);
        high.Address = 3;
        Refresh(high);
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Graph(g).YMinimum(), 180.0);
            QCOMPARE(Graph(g).YMaximum(), 300.0);
        }
    }

    void LanguageChangeKeepsThePoints() {
        Refreshes(4);
        FGraphs->ApplyLanguage(0);
        QCOMPARE(Graph(0).PointCount(1), 4);
        QCOMPARE(Graph(1).PointCount(2), 4);
    }

    void PaintsAnyReading() {
        FGraphs->resize(683, 560);
        FGraphs->show();
        QVERIFY(QTest::qWaitForWindowExposed(FGraphs.get()));
        TUpsInfoRec odd = Reading(0);
        // NaN, infinity and a value near the limit of double go through the scaling code; the
        // ordinary points added after them make the traces run on from these values.
        odd.InputVoltA = std::numeric_limits<double>::quiet_NaN();
        odd.InputVoltB = std::numeric_limits<double>::infinity();
        odd.InputVoltC = -1e308;
        Refresh(odd);
        Refreshes(3);
        // grab() renders the widget, so this passes when painting gets through; the pixels are not
        // compared.
        const QImage image = FGraphs->grab().toImage();
        QVERIFY(!image.isNull());
    }

    // The labels' clock (and the status bar's) is local time, as Qt reads it,
    // in a zone eight hours from UTC.
    void ClockIsLocalTime() {
        // The optional keeps an unset TZ apart from an empty one, so that the exact state can be
        // put back.
        const std::optional<QByteArray> zone =
            qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        const int apart = std::abs(LocalClockNow().msecsTo(QTime::currentTime()));
        // TZ is restored before the check, because a failing QVERIFY2 returns at once and would
        // leave the zone changed for the rest of the process.
        if (zone)
            qputenv("TZ", *zone);
        else
            qunsetenv("TZ");
        tzset();
        // The second range covers midnight falling between the two clock reads: 23:59:59.900 and
        // 00:00:00.100 are 86,399,800 ms apart and pass, while an eight-hour error of 28,800,000
        // ms fails.
        QVERIFY2(apart < 2000 || apart > 86'400'000 - 2000, qPrintable(QString::number(apart)));
    }
};

QTEST_MAIN(TestTrendGraphs)
#include "test_trendgraphs.moc"
