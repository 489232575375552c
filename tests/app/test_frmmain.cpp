// The main window driven tick by tick: start-up, status step and view refresh
// cadence, lamps, menus by protocol, the port button, the exit question, the
// language switch and the debug display. Each case runs in a fresh program
// folder of its own.

#include "app/DeviceTree.h"
#include "app/UFrmMain.h"
#include "base/LangText.h"
#include "base/ProgramFolder.h"
#include "base/SharedFlags.h"
#include "comm/BusHealth.h"
#include "comm/PortControl.h"
#include "config/UUserParaIni.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewView.h"
#include "record/EquipList.h"
#include "record/UpsInfoRec.h"
#include "status/StatusCodes.h"
#include "tests/support/AccessibleNames.h"
#include "ui/BeatTimer.h"
#include "ui/Lamp.h"
#include "ui/LineGraph.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>
#include <stdexcept>

namespace {
// Runs a real TFrmMain on a fake serial port and a temporary program folder, with its beats called
// by hand so that they can be counted. The usual path is PrepareFolder, Create, Tick, then a look
// at child widgets found by object name. Create stops the window's own timer, puts recorders in
// place of its prompts and hands it the fake port. The folder must be set before Create, because
// the constructor already reads the settings and the device list from it. Window and tests also
// share globals such as UserPara, UpsTable, EquipList and DbgVal, through which the cases feed
// data in and read results.
struct TFakePort : TPortControl {
    bool Open = false;
    int Opens = 0;
    int Closes = 0;
    int PortCloses = 0;
    std::string OpenError; // thrown by OpenComm when set

    bool IsCommOpen() const override { return Open; }
    void OpenComm() override {
        // Counted before the throw, so a failed attempt still shows in Opens while Open keeps its
        // value.
        ++Opens;
        if (!OpenError.empty())
            throw std::runtime_error(OpenError);
        Open = true;
    }
    void CloseComm() override {
        ++Closes;
        Open = false;
    }
    // Counted apart from CloseComm, so that the exit cases can tell the final stop from a press of
    // the port button.
    void StopForExit() override {
        ++PortCloses;
        Open = false;
    }
};

// Every key the settings file must hold after a save.
const char* const IniKeys[] = {"ComName",    "BaudRate",    "StopBits",  "ReadIntervalTimeout",
                               "AutoStart",  "Protocol",    "WaitTimer", "MaxReSend",
                               "CommErrCnt", "CommLostCnt", "Language",  "RecInterval"};

// A failed QVERIFY returns from this helper alone: the case is marked as failed, but its caller
// runs on.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Yes button of a confirmation box, which Qt labels itself.
QString YesButtonText() {
    // Made anew at each call and never shown. The button takes its label when it is created, so
    // the text tells which translation is in force at that moment.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

// Writes the whole file, so it holds one record and a second call would replace the first. Call it
// before Create, which loads the list; the Record folder is made here because the window that
// would create it does not exist yet.
void WriteDevice(const QString& folder, uint8_t address, const std::string& name) {
    QDir().mkpath(folder + "Record");
    TEquipItem item;
    item.Address = address;
    item.Name = name;
    const TEquipRecord record = EncodeEquipRecord(item);
    WriteFile(folder + "Record/TreeNode.dat",
              QByteArray(reinterpret_cast<const char*>(record.data()), int(record.size())));
}
} // namespace

// One object serves all the cases. Qt Test calls init before and cleanup after each of them, so
// the window and its folder live for one case, or for one row of a case with a _data function.
class TestFrmMain : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Ends with a slash; file names are appended to it directly.
    QString FFolder;
    std::unique_ptr<TFrmMain> FWin;
    // The window is given the address of this member. init assigns a new value into it instead of
    // replacing the object, and cleanup ends the window first.
    TFakePort FPort;
    QStringList FAsked;
    QMessageBox::StandardButton FAskedDefault = QMessageBox::NoButton; // of the last question
    QStringList FTold;
    // The reply to every question until a case changes it; init sets it to No.
    bool FAnswer = false;

    // Program folder for the next window, with optional settings file content.
    void PrepareFolder(const QByteArray& ini = {}) {
        // With no content nothing is written, so a later check that UserParaIni.ini does not exist
        // proves that the window wrote none.
        if (!ini.isEmpty())
            WriteFile(FFolder + "UserParaIni.ini", ini);
        SetProgramFolder(FFolder.toStdString());
    }

    TFrmMain& Create() {
        // The new window is built before the assignment destroys the one held so far. A case that
        // starts a second window therefore resets FWin first, or the two would overlap.
        FWin = std::make_unique<TFrmMain>();
        // The tests drive the ticks themselves.
        FWin->findChild<TBeatTimer*>("Timer1")->Stop();
        FWin->Prompts.Ask = [this](QWidget*, const QString& text,
                                   QMessageBox::StandardButton byDefault) {
            FAsked << text;
            FAskedDefault = byDefault;
            return FAnswer;
        };
        // Installed after the constructor has run, so only what the window tells later is
        // recorded. The cases about files refused at start-up show the window and wait for the
        // message with QTRY_COMPARE.
        FWin->Prompts.Tell = [this](QWidget*, QMessageBox::Icon, const QString& text) {
            FTold << text;
        };
        FWin->SetPortControl(&FPort);
        return *FWin;
    }

    void Tick(int count) {
        // One beat per call. Timer1Timer(n) instead stands for n beats arriving together; the
        // cases about sleeping and paired beats call it directly.
        for (int i = 0; i < count; ++i)
            FWin->Timer1Timer();
    }

    // Needs a window from Create. An unknown name ends the whole test program with that name in
    // the message, rather than handing a null pointer to the caller.
    template <typename T> T* Child(const char* name) {
        T* child = FWin->findChild<T*>(name);
        if (child == nullptr)
            qFatal("no child %s", name);
        return child;
    }

    // Panel 1 shows the port state, 2 the length of the bus cycle, 3 the version and 4 the clock.
    QString Panel(int n) {
        return Child<QLabel>(qPrintable(QString("StatusPanel%1").arg(n)))->text();
    }

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FFolder = FDir->path() + "/";
        FPort = TFakePort{};
        FAsked.clear();
        FTold.clear();
        FAnswer = false;
        // These are globals; a count left by an earlier case would light a lamp here.
        TxLedCount = RxLedCount = 0;
        DebugShow = false;
    }

    void cleanup() {
        // The window is destroyed while its folder and the fake port still exist.
        FWin.reset();
        FDir.reset();
        BusHealth.Reset();
    }

    // Size, place and splitter come back at the next start; a place off every
    // screen or a size below the default does not.
    void placementRestoredAtNextStart() {
        PrepareFolder();
        TFrmMain& w = Create();
        w.show();
        // Added to the starting size, since that is also the minimum and a smaller window would
        // not be accepted.
        const QSize grown = w.size() + QSize(240, 130);
        w.resize(grown);
        w.move(40, 30);
        auto* splitter = Child<QSplitter>("Splitter1");
        // The splitter may settle on other widths than the two asked for, so the one it took is
        // read back and compared after the restart.
        splitter->setSizes({260, grown.width() - 260});
        const int treeWidth = splitter->sizes().at(0);
        QVERIFY(treeWidth > 180);
        // The placement is stored on the way out, so the close has to be answered with Yes.
        FAnswer = true;
        QVERIFY(w.close());
        FWin.reset();

        TFrmMain& again = Create();
        again.show();
        QCOMPARE(again.size(), grown);
        QCOMPARE(again.pos(), QPoint(40, 30));
        QTRY_COMPARE(Child<QSplitter>("Splitter1")->sizes().at(0), treeWidth);
        QVERIFY(!again.isMaximized());
        FWin.reset();

        // Replaces the file just saved. The place is far left of any screen and 200 x 100 is below
        // the minimum, so both are refused, but the maximised state in the same section is still
        // taken over.
        WriteFile(FFolder + "UserParaIni.ini",
                  "[MainWindow]\nLeft=-90000\nTop=5\nWidth=200\nHeight=100\nMaximized=1\n");
        TFrmMain& odd = Create();
        QCOMPARE(odd.size(), odd.minimumSize());
        QVERIFY(odd.pos().x() > -90000);
        QVERIFY(odd.windowState() & Qt::WindowMaximized);
    }

    // A growing window gives the tree a fifth of what it gains, so that its
    // captions get room. (A maximised start is looked at on a real screen:
    // the offscreen one is smaller than the window.)
    void theTreeSharesTheGrowth() {
        PrepareFolder();
        TFrmMain& w = Create();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* splitter = Child<QSplitter>("Splitter1");
        const int tree = splitter->sizes().at(0);
        w.resize(w.size() + QSize(500, 0));
        // About a fifth: the splitter rounds by its own rules.
        QTRY_VERIFY(qAbs(splitter->sizes().at(0) - (tree + 100)) <= 5);
    }

    void startupBuildsWindowFoldersAndRecords() {
        PrepareFolder();
        // Wrong values are planted before the window exists, so the checks below show that
        // start-up itself resets the table and the debug switch: the address goes back to the
        // index 7 and the state to -1.
        UpsTable[7].Address = 99;
        UpsTable[7].CommState = CommCommunicating;
        DebugShow = true;
        TFrmMain& w = Create();
        w.show();

        // 863 x 596 below the menu bar.
        QCOMPARE(w.size(), QSize(863, 596 + w.menuBar()->sizeHint().height()));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a menu bar
        // 22 high, bottom is 21 and the window 618, which gives 618 - 21 - 1 = 596.
        QCOMPARE(w.height() - w.menuBar()->geometry().bottom() - 1, 596);
        QCOMPARE(w.minimumSize(), w.size()); // it grows, never shrinks below the design
        QVERIFY(w.maximumWidth() > 1920);
        QVERIFY(QDir(FFolder + "Record").exists());
        QVERIFY(QDir(FFolder + "Backup").exists());
        QVERIFY(!DebugShow);
        QCOMPARE(w.windowTitle(), QString("Pelmora Monitor"));
        QCOMPARE(Panel(3), QString("Version " PELMORA_VERSION));
        QCOMPARE(Child<QLabel>("lblProtocol")->text(), QString("0"));
        QCOMPARE(UpsTable[7].Address, uint8_t(7));
        QCOMPARE(UpsTable[7].CommState, uint8_t(2));
        QCOMPARE(UpsTable[7].UpsState, -1);
        QCOMPARE(w.GetSelDevAddr(), uint8_t(0));

        const int widths[] = {180, 272, 232, 174};
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(Child<QLabel>(qPrintable(QString("StatusPanel%1").arg(n)))->width(),
                     widths[n - 1]);
        QStringList shown;
        for (QAction* action : Child<QToolBar>("ToolBar1")->actions())
            if (action->isVisible() && action->objectName().startsWith("ToolButton"))
                shown << action->objectName().mid(10);
        // The overview's button (9) follows the log buttons.
        QCOMPARE(shown, QStringList({"1", "4", "5", "8", "9", "6", "7"}));
    }

    void statusStepAtEveryBeatViewRefreshAtEverySixth() {
        PrepareFolder();
        Create();
        // Taken after Create and compared as differences, because nothing is assumed about where
        // the counters start.
        const int refreshes = DbgVal[DbgMainViewRefreshes];
        const int ticks = DbgVal[DbgMainTicks];
        // The status step counts the lamp counter down, so it shows each step.
        TxLedCount = 100;
        Tick(1);
        QCOMPARE(TxLedCount, uint8_t(99));
        QCOMPARE(Panel(1), QString("COM is closed"));
        Tick(1);
        QCOMPARE(TxLedCount, uint8_t(98));

        // Two beats are done; three more make five, one short of the first refresh. The clock
        // panel is still empty then, as it is filled by the refresh and not by the status step.
        Tick(6 - 2 - 1);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes);
        QVERIFY(Panel(4).isEmpty());
        Tick(1);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes + 1);
        QVERIFY(QTime::fromString(Panel(4), "hh:mm:ss").isValid());
        Tick(5);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes + 1);
        Tick(1);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes + 2);
        // Twelve beats took twelve off the counter, so the beats that also refresh the view do
        // their status step too.
        QCOMPARE(TxLedCount, uint8_t(100 - 12));
        QCOMPARE(DbgVal[DbgMainTicks], ticks + 12);
        QCOMPARE(DbgVal[DbgMainTimerInterval], 100);
    }

    // The bus cycle's panel shows each new cycle's length, and its name
    // follows the language.
    void busCyclePanelFollowsTheCycle() {
        PrepareFolder();
        Create();
        BusHealth.LastCycleMs = 1500;
        // Any six beats in a row contain one view refresh, so the panel is up to date whatever the
        // count stood at.
        Tick(6);
        QVERIFY(Panel(2).endsWith(" 1.5 s"));
        BusHealth.LastCycleMs = 2460;
        Tick(6);
        // 2460 ms is 2.46 s, rounded to one decimal. Only the end of the text is compared, because
        // what stands before it depends on the language.
        QVERIFY(Panel(2).endsWith(" 2.5 s"));
        const QString english = Child<QLabel>("StatusPanel2")->accessibleName();
        Child<QAction>("mni401")->trigger(); // Chinese
        Tick(6);
        QVERIFY(Child<QLabel>("StatusPanel2")->accessibleName() != english);
        QVERIFY(Child<QLabel>("StatusPanel2")->accessibleName().endsWith(" 2.5 s"));
    }

    // Minimised, the window refreshes nothing but the graphs' points, and the
    // beat may sleep between them; the first beat after it comes back
    // refreshes it at once.
    void aMinimisedWindowOnlyFeedsTheGraphs() {
        PrepareFolder();
        TFrmMain& w = Create();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* graph = Child<TLineGraph>("chtInputVolt");
        Tick(6);
        const int refreshes = DbgVal[DbgMainViewRefreshes];
        const int points = graph->PointCount(0);
        // A value well above zero, so that a lamp step taken while minimised would show as a lower
        // number.
        TxLedCount = 50;

        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        Tick(12);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes);
        // One point for each six beats, as with the window open: twelve beats give two.
        QCOMPARE(graph->PointCount(0), points + 2);
        QCOMPARE(TxLedCount, uint8_t(50)); // the lamps wait too
        // So the beat may sleep until the next graph point; the beats it
        // slept through count towards that point.
        auto* beat = Child<TBeatTimer>("Timer1");
        // The number of beats that may be left out before one has work to do. After a graph point
        // it is 5 and the sixth beat adds the next point, so handing over spare + 1 beats in one
        // call must give exactly one.
        const int spare = beat->BeatsToSpare();
        QVERIFY(spare > 0);
        FWin->Timer1Timer(spare + 1);
        QCOMPARE(graph->PointCount(0), points + 3);
        QCOMPARE(beat->BeatsToSpare(), 5);

        w.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(beat->BeatsToSpare(), 0); // the exposure ends the sleep
        // A single beat is enough here, although the six beats of the normal cadence are not over.
        Tick(1);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes + 1);
        QCOMPARE(TxLedCount, uint8_t(49));

        w.hide(); // to the tray
        Tick(6);
        QCOMPARE(DbgVal[DbgMainViewRefreshes], refreshes + 1);
        // The five are three while minimised, one with the refresh on return and one from the six
        // beats while hidden. A hidden window thus behaves like a minimised one: points, but no
        // refresh.
        QCOMPARE(graph->PointCount(0), points + 5); // one more at the refresh on return
    }

    void framesLightLampsForThreeStatusSteps() {
        PrepareFolder();
        Create();
        auto* tx = Child<TLamp>("iLedTx");
        auto* rx = Child<TLamp>("iLedRx");
        TxLedCount = 3;
        RxLedCount = 1;
        // Indexed by step. The lamp shows the count as it stood before the step: 3, 2 and 1 are
        // lit, 0 is dark. The receive lamp starts at 1 and is lit for one step.
        const bool txLit[] = {true, true, true, false, false};
        const bool rxLit[] = {true, false, false, false, false};
        for (int step = 0; step < 5; ++step) {
            Tick(1);
            QCOMPARE(tx->IsLit(), txLit[step]);
            QCOMPARE(rx->IsLit(), rxLit[step]);
        }
        // A steady stream keeps the lamp lit.
        for (int step = 0; step < 5; ++step) {
            // Topped up before each step, so the count never reaches zero.
            RxLedCount = 3;
            Tick(1);
            QVERIFY(rx->IsLit());
        }
        // The beat brings its steps in pairs: a lamp keeps its time, not
        // twice as long.
        TxLedCount = 3;
        // The first pair takes 3 to 1 and the second takes 1 to 0, so both find a count and light
        // the lamp; the third finds none. The count has to stop at zero: 1 - 2 in a uint8_t would
        // be 255 and keep the lamp lit.
        const bool pairLit[] = {true, true, false};
        for (bool lit : pairLit) {
            FWin->Timer1Timer(2);
            QCOMPARE(tx->IsLit(), lit);
        }
    }

    void controlMenusByProtocol_data() {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("shown");
        QTest::newRow("modular") << 0 << false;
        QTest::newRow("three-phase") << 1 << false;
        QTest::newRow("Modbus") << 2 << true;
        QTest::newRow("VEX") << 3 << true;
        // A number that belongs to no protocol is treated like those without control: the items
        // stay hidden.
        QTest::newRow("unknown") << 7 << false;
    }

    void controlMenusByProtocol() {
        QFETCH(int, protocol);
        QFETCH(bool, shown);
        PrepareFolder();
        Create();
        // A protocol changed in memory shows within one status step.
        UserPara.PortInfo.Protocol = uint8_t(protocol);
        Tick(1);
        QCOMPARE(Child<QAction>("mni101")->isVisible(), shown);
        // Asked through the menu's action, because a QMenu itself counts as visible only while it
        // is popped up.
        QCOMPARE(Child<QMenu>("mni300")->menuAction()->isVisible(), shown);
        QCOMPARE(Child<QAction>("mni301")->isVisible(), shown);
        QCOMPARE(Child<QAction>("mniTurnOn")->isVisible(), shown);
        // The software parameters stay reachable under any protocol, or the user could not change
        // to another one.
        QVERIFY(Child<QAction>("mni102")->isVisible());
        // Back to the modular protocol in the same window.
        UserPara.PortInfo.Protocol = 0;
        Tick(1);
        QVERIFY(!Child<QAction>("mniTurnOn")->isVisible());
    }

    void portButtonFollowsPortAndSwitchesIt() {
        PrepareFolder("[CommPort]\nComName=COM3\n");
        Create();
        auto* btnCom = Child<QPushButton>("btnCom");
        // Opened behind the window's back: caption and panel follow the state read from the port
        // at the next beat, not the last click.
        FPort.Open = true;
        Tick(1);
        QCOMPARE(Panel(1), QString("COM3 is Link"));
        QCOMPARE(btnCom->text(), QString("Close COM"));
        btnCom->click();
        QCOMPARE(FPort.Closes, 1);
        Tick(1);
        QCOMPARE(Panel(1), QString("COM is closed"));
        QCOMPARE(btnCom->text(), QString("Open COM"));

        // Opening reads the whole settings file again first.
        UserPara.PortInfo.ComName = "COM9";
        btnCom->click();
        QCOMPARE(FPort.Opens, 1);
        QCOMPARE(UserPara.PortInfo.ComName, std::string("COM3"));
        Tick(1);
        QCOMPARE(Panel(1), QString("COM3 is Link"));

        // A long device path loses its middle, never the state word.
        btnCom->click();
        UserPara.PortInfo.ComName =
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        FPort.Open = true;
        Tick(1);
        const auto* panel = Child<QLabel>("StatusPanel1");
        QVERIFY(Panel(1).endsWith(" is Link"));
        // The ellipsis character that stands for the part cut out. The full text moves to the tool
        // tip, which is empty again once the name fits.
        QVERIFY(Panel(1).contains(QChar(0x2026)));
        QCOMPARE(panel->toolTip(), QString::fromStdString(UserPara.PortInfo.ComName) + " is Link");
        QVERIFY(panel->fontMetrics().horizontalAdvance(Panel(1)) <= panel->contentsRect().width());
        UserPara.PortInfo.ComName = "COM3";
        Tick(1);
        QCOMPARE(panel->toolTip(), QString());

        FPort.Open = false;
        FPort.OpenError = "Error opening serial port";
        Tick(1);
        // OpenComm throws. The window has to catch that and tell the message as it is; the port
        // stays closed, so the button still offers to open it.
        btnCom->click();
        QCOMPARE(FTold, QStringList{"Error opening serial port"});
        Tick(1);
        QCOMPARE(btnCom->text(), QString("Open COM"));
    }

    void exitAnsweredNoKeepsRunningAndWritesNothing() {
        PrepareFolder();
        TFrmMain& w = Create();
        // Create stopped the timer; without this start, the check below that it is still active
        // after a No could not hold.
        w.findChild<TBeatTimer*>("Timer1")->Start();
        QSignalSpy closed(&w, &TFrmMain::Closed);
        w.show();
        FAnswer = false;
        QVERIFY(!w.close());
        QCOMPARE(FAsked, QStringList{"Exit Program ?"});
        QVERIFY(w.isVisible());
        QVERIFY(w.findChild<TBeatTimer*>("Timer1")->IsActive());
        QVERIFY(!QFile::exists(FFolder + "UserParaIni.ini"));
        QCOMPARE(FPort.PortCloses, 0);
        QCOMPARE(closed.count(), 0);
    }

    // Delete names the unit and asks, Enter answering No; No keeps it in the
    // list and the file.
    void deleteAsksNamingTheUnit() {
        WriteDevice(FFolder, 5, "UPS-A");
        PrepareFolder();
        TFrmMain& w = Create();
        auto* tree = Child<QTreeWidget>("TreeView1");
        // The current item is a page below the unit, not the unit's own node; Delete still acts on
        // the unit it belongs to.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        const QByteArray file = ReadFile(FFolder + "Record/TreeNode.dat");
        FAnswer = false;
        Child<QPushButton>("btnDelete")->click();
        QCOMPARE(FAsked, QStringList{"Remove UPS-A (address 5) from the device list? It will no "
                                     "longer be polled."});
        // The default button is the one Enter presses.
        QCOMPARE(FAskedDefault, QMessageBox::No);
        QCOMPARE(EquipList.Count, 1);
        QCOMPARE(ReadFile(FFolder + "Record/TreeNode.dat"), file);
        FAnswer = true;
        Child<QPushButton>("btnDelete")->click();
        QCOMPARE(EquipList.Count, 0);
        QCOMPARE(tree->topLevelItemCount(), 0);
        (void)w;
    }

    void exitAnsweredYesSavesClosesPortAndCloses() {
        PrepareFolder();
        TFrmMain& w = Create();
        QSignalSpy closed(&w, &TFrmMain::Closed);
        w.show();
        FAnswer = true;
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.findChild<TBeatTimer*>("Timer1")->IsActive());
        QCOMPARE(FPort.PortCloses, 1);
        QCOMPARE(closed.count(), 1);
        QFile ini(FFolder + "UserParaIni.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(ini.readAll());
        // The line break put before the key makes it match only at the start of a line, so the
        // tail of a longer name does not count.
        for (const char* key : IniKeys)
            QVERIFY2(content.contains(QString("\n%1=").arg(key)), key);
    }

    void exitQuestionInChinese() {
        PrepareFolder("[Language]\nLanguage=1\n");
        TFrmMain& w = Create();
        w.show();
        // init left the answer at No, so the close is refused and the window stays.
        QVERIFY(!w.close());
        QCOMPARE(FAsked, QStringList{"您确定要退出系统吗?"});
    }

    void unwritableProgramFolderKeepsWindowOpen() {
        // A program folder below a plain file cannot be written, not even by root.
        WriteFile(FFolder + "plain", "x");
        // The path now runs through a file, so nothing can be created below it, whatever the
        // user's rights.
        FFolder += "plain/";
        PrepareFolder();
        TFrmMain& w = Create();
        QSignalSpy closed(&w, &TFrmMain::Closed);
        w.show();
        FAnswer = true;
        // Yes was answered, but the settings are saved before the port is stopped. The failed save
        // calls off the exit: the port is untouched and Closed is not sent.
        QVERIFY(!w.close());
        QCOMPARE(FTold, QStringList{"Unable to write to " + FFolder + "UserParaIni.ini"});
        QVERIFY(w.isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(FPort.PortCloses, 0);
        // Create had stopped the timer, so an active one here has been started again since; the
        // monitoring goes on after the failed exit.
        QVERIFY(w.findChild<TBeatTimer*>("Timer1")->IsActive());
    }

    void unreadableSettingsFileIsToldAndKeptAtExit() {
        // 1 << 20 is 1048576 bytes, exactly 1 MiB, and the lines after it push the file over the
        // limit. The port name stands behind the padding; COM1 below shows that nothing of the
        // file is used.
        const QByteArray huge = QByteArray(1 << 20, '#') + "\n[CommPort]\nComName=/dev/ttyUSB3\n";
        PrepareFolder(huge);
        TFrmMain& w = Create();
        QCOMPARE(UserPara.PortInfo.ComName, std::string("COM1")); // the defaults
        w.show();
        QTRY_COMPARE(FTold.size(), 1);
        QVERIFY2(FTold[0].startsWith("The settings file " + FFolder +
                                     "UserParaIni.ini cannot be read (larger than 1 MiB)"),
                 qPrintable(FTold[0]));
        FAnswer = true;
        QVERIFY(w.close()); // the exit is not held up by the file it keeps
        // Still one: the exit does not repeat the message, nor does it replace the file with the
        // defaults now in memory.
        QCOMPARE(FTold.size(), 1);
        QFile ini(FFolder + "UserParaIni.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll() == huge);
    }

    void deviceListWithSkippedEntriesIsToldAndKept() {
        QByteArray bytes;
        // Two of the five are taken, 5 and 9. The 0, the second 5 and the 253 are the three that
        // the message counts.
        for (const uint8_t address : {5, 0, 5, 253, 9}) {
            TEquipItem item;
            item.Address = address;
            item.Name = "UPS";
            const TEquipRecord record = EncodeEquipRecord(item);
            bytes.append(reinterpret_cast<const char*>(record.data()), int(record.size()));
        }
        QDir().mkpath(FFolder + "Record");
        WriteFile(FFolder + "Record/TreeNode.dat", bytes);
        PrepareFolder("[Language]\nLanguage=1\n");
        TFrmMain& w = Create();
        QCOMPARE(EquipList.Count, uint8_t(2));
        w.show();
        QTRY_COMPARE(FTold.size(), 1);
        QVERIFY2(FTold[0].startsWith("设备列表 " + FFolder +
                                     "Record/TreeNode.dat 中有 3 条记录未被采用"),
                 qPrintable(FTold[0]));
        FAnswer = true;
        QVERIFY(w.close());
        QFile file(FFolder + "Record/TreeNode.dat");
        // Byte for byte as written, skipped entries included: the shorter list in memory must not
        // be saved over it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == bytes);
    }

    void readOnlyRunSavesNothingAtExit() {
        PrepareFolder();
        SetReadOnlyRun(true);
        TFrmMain& w = Create();
        w.show();
        FAnswer = true;
        const bool closed = w.close();
        // Switched off before the first check, because a failing QVERIFY leaves the function at
        // once and the cases after it would then run read-only.
        SetReadOnlyRun(false);
        QVERIFY(closed);
        QVERIFY(FTold.isEmpty());
        QVERIFY(!QFile::exists(FFolder + "UserParaIni.ini"));
    }

    void sessionEndSavesWithoutAsking() {
        PrepareFolder();
        TFrmMain& w = Create();
        QSignalSpy closed(&w, &TFrmMain::Closed);
        w.show();
        // The answer stands at No, so if a question were asked the window would stay open and the
        // checks below would fail.
        w.EndSession();
        QVERIFY(FAsked.isEmpty());
        QVERIFY(!w.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(FPort.PortCloses, 1);
        QVERIFY(QFile::exists(FFolder + "UserParaIni.ini"));
    }

    void languageMenuSwitchesTextsAtOnce() {
        WriteDevice(FFolder, 5, "UPS-A");
        PrepareFolder();
        TFrmMain& w = Create();
        auto* tree = Child<QTreeWidget>("TreeView1");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QString("Real-time Info"));
        // The only unit in the list is selected at start; the switch of language must keep that
        // selection although the captions in the tree change.
        QCOMPARE(w.GetSelDevAddr(), uint8_t(5));

        Child<QAction>("mni401")->trigger();
        QCOMPARE(UserPara.Language, uint8_t(1));
        // Stored at once: Open COM reads the file again and must not undo it.
        UserPara.Language = 0;
        LoadUserPara();
        QCOMPARE(UserPara.Language, uint8_t(1));
        QCOMPARE(w.windowTitle(), QString("Pelmora监控"));
        QCOMPARE(Child<QMenu>("mni100")->title(), QString("系统(&S)"));
        QCOMPARE(Child<QAction>("mni101")->text(), QString("用户设置(&U)"));
        QCOMPARE(Child<QAction>("ToolButton6")->toolTip(), QString("帮助"));
        QCOMPARE(Child<QPushButton>("btnSearch")->text(), QString("搜索"));
        QCOMPARE(Child<QPushButton>("btnAppend")->toolTip(),
                 QString("在设备树中添加要被监控的逆变器"));
        QCOMPARE(Child<QMenu>("mni400")->title(), QString("语言(&L)"));
        QVERIFY(Child<QAction>("mni401")->isChecked());
        QVERIFY(!Child<QAction>("mni402")->isChecked());
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QString("实时信息"));
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QString("曲线图"));
        QCOMPARE(Child<QLabel>("pnlSupportTimeUnit")->text(), QString("分钟"));
        QCOMPARE(Child<TLineGraph>("chtInputVolt")->XTitle(), QString("时间"));
        QCOMPARE(Panel(3), QString("版本 " PELMORA_VERSION));
        QCOMPARE(w.GetSelDevAddr(), uint8_t(5));
        QCOMPARE(LangText.PortError, std::string("开启串口时出错,请检查串口设置!"));
        QCOMPARE(YesButtonText(), QString("是(&Y)")); // Qt's own texts follow too
        // The port texts follow at the next status step.
        Tick(1);
        QCOMPARE(Panel(1), QString("串口已关闭"));
        QCOMPARE(Child<QPushButton>("btnCom")->text(), QString("开启串口"));

        // And back again in the same window, which shows that the English texts are set anew and
        // not just left from the start.
        Child<QAction>("mni402")->trigger();
        QCOMPARE(UserPara.Language, uint8_t(0));
        QCOMPARE(w.windowTitle(), QString("Pelmora Monitor"));
        QCOMPARE(Child<QMenu>("mni400")->title(), QString("&Language"));
        QVERIFY(!Child<QAction>("mni401")->isChecked());
        QVERIFY(Child<QAction>("mni402")->isChecked());
        QCOMPARE(Child<QPushButton>("btnAppend")->toolTip(),
                 QString("Append inverter of need to be Monitored "));
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QString("Graph"));
        QCOMPARE(YesButtonText(), QString("&Yes"));
    }

    // What a screen reader hears: every control the window shows has a name,
    // in the chosen language, and the readings carry their values.
    void everyControlHasAnAccessibleName() {
        WriteDevice(FFolder, 5, "UPS-A");
        PrepareFolder();
        TFrmMain& w = Create();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FPort.Open = true;
        UpsTable[5].CommState = CommCommunicating;
        // Shown with one decimal, so the names checked below end in 220.0 V.
        UpsTable[5].InputVoltA = 220.04;
        UpsTable[5].UpsState = StateOnline;
        Tick(6);
        auto* tree = Child<QTreeWidget>("TreeView1");
        // Each page in turn, the real-time page last for the checks below.
        const std::pair<const char*, std::function<void()>> pages[] = {
            {"graph", [tree] { tree->setCurrentItem(tree->topLevelItem(0)->child(1)); }},
            {"overview", [this] { Child<QAction>("ToolButton9")->trigger(); }},
            {"real-time", [tree] { tree->setCurrentItem(tree->topLevelItem(0)->child(0)); }},
        };
        // The order matters: Chinese comes last, and the names checked right after the loop are
        // the Chinese ones.
        for (const uint8_t language : {uint8_t(0), uint8_t(1)}) {
            Child<QAction>(language == 1 ? "mni401" : "mni402")->trigger();
            for (const auto& [page, show] : pages) {
                show();
                Tick(6);
                // The filter picks the widgets that must have a name: those that take the focus,
                // the labels, and the gauges, bars, lamps and diagrams. These last are matched by
                // class name.
                const QStringList unnamed = UnnamedControls(&w, [](QWidget* widget) {
                    return TakesFocus(widget) || qobject_cast<QLabel*>(widget) ||
                           widget->inherits("TAngularGauge") || widget->inherits("TLedBar") ||
                           widget->inherits("TLamp") || widget->inherits("TSingleLineDiagram");
                });
                QVERIFY2(unnamed.isEmpty(), qPrintable(page + QString(": ") + unnamed.join(", ")));
            }
        }
        auto name = [this](const char* object) {
            // Asks the accessible interface, as a screen reader does. A widget's accessibleName
            // property can be empty while Qt still supplies a name from its text.
            return QAccessible::queryAccessibleInterface(Child<QWidget>(object))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name("gagInputA"), QString("输入A相电压 220.0 V"));
        QCOMPARE(name("StatusPanel3"), QString("版本 " PELMORA_VERSION));
        QVERIFY(name("StatusPanel1").startsWith("串口: "));
        QCOMPARE(name("ToolBar1"), QString("工具栏"));
        QCOMPARE(name("StatusBar1"), QString("状态栏"));
        Child<QAction>("mni402")->trigger();
        QCOMPARE(name("gagInputA"), QString("Input A Phase V 220.0 V"));
        QCOMPARE(name("TreeView1"), QString("Device tree"));
        QCOMPARE(name("ToolBar1"), QString("Tool bar"));
        QCOMPARE(name("SplitterHandle1"), QString("Tree and pages divider"));
        // The state picture shown is heard as the state text beside it.
        int pictures = 0;
        for (QWidget* picture : w.findChildren<QWidget*>()) {
            // isHidden is true for a picture hidden in its own right, so what remains is the one
            // chosen for the present state.
            if (!picture->inherits("TSingleLineDiagram") || picture->isHidden())
                continue;
            ++pictures;
            QCOMPARE(picture->accessibleName(), Child<QLabel>("stComStatus")->text().trimmed());
        }
        // Guards the loop above, which would also pass if it found no picture at all.
        QCOMPARE(pictures, 1);
        auto* bar = Child<QToolBar>("ToolBar1");
        // An action is no widget; the name heard is that of the button the tool bar made for it.
        QCOMPARE(QAccessible::queryAccessibleInterface(
                     bar->widgetForAction(Child<QAction>("ToolButton4")))
                     ->text(QAccessible::Name),
                 QString("Event Log"));
    }

    // Tool button 9 (F8) shows the overview; Enter on a tile there selects
    // that unit in the tree and shows its real-time page.
    void overviewChoosesAUnit() {
        WriteDevice(FFolder, 5, "UPS-A");
        PrepareFolder();
        TFrmMain& w = Create();
        // Added after Create, which loads the list from the file with its one unit. The tree is
        // then rebuilt by hand so that it has a node for unit 8 to select.
        QVERIFY(AppendEquip({0, 8, "UPS-B"}));
        w.DeviceTree().RebuildTree();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(Child<QAction>("ToolButton9")->shortcut(), QKeySequence(Qt::Key_F8));
        Child<QAction>("ToolButton9")->trigger();
        auto* pages = Child<QStackedWidget>("PageControl1");
        auto* overview = Child<TOverviewView>("OverviewPage");
        QCOMPARE(pages->currentWidget(), overview);
        QCOMPARE(overview->Model().rowCount(), 2);
        auto* tiles = Child<QListView>("lvTiles");
        // Row 1 is the second unit, address 8. Unit 5 is selected from the start, so choosing row
        // 0 would prove nothing.
        tiles->setCurrentIndex(overview->Model().index(1));
        QTest::keyClick(tiles, Qt::Key_Return);
        QCOMPARE(w.GetSelDevAddr(), uint8_t(8));
        QCOMPARE(pages->currentIndex(), 0);
        // The focus moves along with the choice, so the arrow keys go on working in the tree.
        QVERIFY(Child<QTreeWidget>("TreeView1")->hasFocus());
    }

    void shortcutsReachTheirMenuItems_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("About") << "mni501" << QKeySequence(Qt::Key_F1);
        QTest::newRow("Exit") << "mni103" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("Event log F5") << "mni201" << QKeySequence(Qt::Key_F5);
        // The same item as the row before: it has two key sequences, and both must trigger it.
        QTest::newRow("Event log Ctrl+E") << "mni201" << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("Data log") << "mni202" << QKeySequence(Qt::Key_F6);
        QTest::newRow("Log setting") << "mni203" << QKeySequence(Qt::Key_F7);
        QTest::newRow("Software parameters") << "mni102" << QKeySequence(Qt::CTRL | Qt::Key_Comma);
    }

    // A key press on the window triggers the menu item; what the item does is
    // tested with the item itself, so its commands are held back here.
    void shortcutsReachTheirMenuItems() {
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        PrepareFolder();
        TFrmMain& w = Create();
        w.show();
        // Shortcuts are delivered only to an active window; being exposed is not enough.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* action = Child<QAction>(qPrintable(item));
        QVERIFY(action->shortcuts().contains(keys)); // shown beside the item
        // Cuts all receivers off the signal. The spy has to be made after this line, or it would
        // be disconnected too and count nothing.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keySequence(&w, keys);
        QCOMPARE(triggered.count(), 1);
    }

    void storedLanguageAtStart_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no file") << QByteArray() << "Pelmora Monitor";
        QTest::newRow("Chinese") << QByteArray("[Language]\nLanguage=1\n") << "Pelmora监控";
        QTest::newRow("7 is English")
            << QByteArray("[Language]\nLanguage=7\n") << "Pelmora Monitor";
    }

    void storedLanguageAtStart() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, caption);
        PrepareFolder(ini);
        // Read straight from the new window, without showing it or giving it a beat: the stored
        // language is in force when the constructor returns.
        QCOMPARE(Create().windowTitle(), caption);
    }

    void debugDisplayShowsCounters() {
        WriteDevice(FFolder, 5, "UPS-A");
        PrepareFolder();
        TFrmMain& w = Create();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Tick(1);
        QVERIFY(!Child<QLabel>("lblDevID")->isVisible());
        QVERIFY(!Child<QLineEdit>("edtNode")->isVisible());

        TUpsInfoRec& rec = UpsTable[5];
        // The values differ from one another, so a mix-up of two counters changes the text.
        rec.SendCount = 12;
        rec.SuccessRate = 75;
        rec.FailCount = 2;
        rec.RecvCount = 10;
        rec.OkCount = 9;
        EquipList.PollAddress = 5;
        DebugShow = true;
        Tick(6);
        QVERIFY(Child<QLabel>("lblDevID")->isVisible());
        // Cur is the unit being polled with its sends, 12; Dev is the selected one with its
        // success rate, 75%, and fail count, 2. The end reads received 10, good 9, sent 12.
        QCOMPARE(Child<QLabel>("lblDevID")->text(), QString("Cur[5]:12  Dev[5]:75%;R:2; 10:9/12"));
        // No current item gives SelNode: -1, while the selected address stays 5: clearing the
        // tree's choice does not deselect the unit.
        Child<QTreeWidget>("TreeView1")->setCurrentItem(nullptr);
        Tick(6);
        QCOMPARE(Child<QLineEdit>("edtTreeData")->text(),
                 QString("Items:1 Name:UPS-A Addr:5 Node:0"));
        QCOMPARE(Child<QLineEdit>("edtArrEq")->text(), QString("Select:5 Addr:5 SelNode: -1"));
        QCOMPARE(Child<QLineEdit>("edtNode")->text(), QString("FidxSelNode=0FSelDevAddr=5"));
        DebugShow = false;
    }
};

QTEST_MAIN(TestFrmMain)
#include "test_frmmain.moc"
