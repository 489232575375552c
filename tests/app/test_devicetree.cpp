/*
 * Drives a TDeviceTree on a real QTreeWidget and checks its nodes, lamps, selection and saved
 * list. Devices enter through the global EquipList, and each takes three nodes, itself and two
 * pages, so position p is node 3 * (p - 1). Values of a unit are put into UpsTable and BusHealth
 * by address; RefreshNode, called by position, then brings them to the node. The tree asks
 * FCommOpen whether the port is open and reports cleared records, which land in FCleared.
 * EquipList and UpsTable outlive a test, so init resets them before it builds a tree.
 */
#include "app/DeviceTree.h"
#include "base/ProgramFolder.h"
#include "comm/BusHealth.h"
#include "record/EquipList.h"
#include "record/UpsInfoRec.h"
#include "tests/support/TempFolder.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// The order is that of the page numbers: page 0 is the real-time info, page 1 the graph.
const QStringList EnglishChildren{"Real-time Info", "Graph"};
const QStringList ChineseChildren{QString::fromUtf8("实时信息"), QString::fromUtf8("曲线图")};

// Builds one record as the file holds it: the index byte, the address byte, then the name filled
// up with carriage returns to 40 bytes, 42 in all. The name must not be longer than EquipNameSize,
// or the subtraction would wrap to a huge count.
std::string RecordBytes(uint8_t treeIndex, uint8_t address, const std::string& name) {
    return std::string{char(treeIndex), char(address)} + name +
           std::string(EquipNameSize - name.size(), '\x0D');
}

// Counts the rows the view measures.
class TCountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++Measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Mutable because sizeHint is const in Qt and still has to count.
    mutable int Measured = 0;
};

} // namespace

class TestDeviceTree : public QObject {
    Q_OBJECT

    std::unique_ptr<TTempFolder> FTemp;
    // The tree works on this view through a plain pointer, so the view has to outlive it; cleanup
    // therefore ends the tree first.
    std::unique_ptr<QTreeWidget> FView;
    std::unique_ptr<TDeviceTree> FTree;
    // The tree reads this through its hook, so a test closes the port by setting it to false,
    // without telling the tree.
    bool FCommOpen = true;
    std::vector<int> FCleared; // addresses whose measurements were cleared

    // A list of devices with these addresses, named "UPS<address>", loaded
    // from the file as at start, then built in English.
    void Start(const std::vector<int>& addresses) {
        std::string bytes;
        // The index byte is written as 0 for each device; the right values appear when SetLanguage
        // builds the tree.
        for (int a : addresses)
            bytes += RecordBytes(0, uint8_t(a), "UPS" + std::to_string(a));
        WriteBytes(TreeFilePath(), bytes);
        QVERIFY(LoadTreeFile());
        FTree->SetLanguage(0, EnglishChildren);
    }

    // The same list put straight into memory: the file no longer gives
    // address 0 or an address twice, but the tree still copes with them.
    void StartInMemory(const std::vector<int>& addresses) {
        EquipList = TEquipList{};
        // Items counts from 0 and At() from 1: the first device goes to Items[0] and is read as
        // At(1).
        for (int a : addresses)
            EquipList.Items[EquipList.Count++] = {0, uint8_t(a), "UPS" + std::to_string(a)};
        FTree->SetLanguage(0, EnglishChildren);
    }

    // Positions count from 1 as in the list, children from 0. Without a child the device's own
    // node is returned.
    QTreeWidgetItem* Node(int pos, int child = -1) {
        QTreeWidgetItem* device = FView->topLevelItem(pos - 1);
        return child < 0 ? device : device->child(child);
    }

    void Click(QTreeWidgetItem* item) {
        // The click goes to a place in the viewport, so the item has to be scrolled into view
        // first; the centre of a row further down would lie outside and the click would miss.
        FView->scrollToItem(item);
        QTest::mouseClick(FView->viewport(), Qt::LeftButton, {},
                          FView->visualItemRect(item).center());
    }

    static bool HasPicture(const QTreeWidgetItem* item, TNodePicture picture) {
        // Two icons have equal cache keys when they share their data, not when they merely look
        // alike. The comparison thus relies on NodePicture handing out the same icon at each call.
        return item->icon(0).cacheKey() == TDeviceTree::NodePicture(picture).cacheKey();
    }

private slots:
    void init() {
        FTemp = std::make_unique<TTempFolder>();
        SetProgramFolder(FTemp->Path());
        // Saving needs this folder to exist; a test below removes it to make a save fail.
        std::filesystem::create_directory(RecordPath());
        EquipList = TEquipList{};
        UpsTable = TUpsTable{};
        FCommOpen = true;
        FCleared.clear();
        FView = std::make_unique<QTreeWidget>();
        FView->resize(180, 400);
        FTree = std::make_unique<TDeviceTree>(
            FView.get(), TDeviceTreeHooks{[this] { return FCommOpen; },
                                          [this](TUpsInfoRec& rec) {
                                              // The hook gets a reference into UpsTable, which is
                                              // indexed by address, so the distance from the start
                                              // of the table is the address.
                                              FCleared.push_back(int(&rec - UpsTable.data()));
                                          }});
        FView->show();
        // Clicks, key presses and row positions need a window that is really shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
    }

    void cleanup() {
        FTree.reset();
        FView.reset();
        FTemp.reset();
    }

    void buildGivesEveryDeviceTwoPageNodesAndSelectsTheFirst() {
        Start({1, 2}); // an 84-byte file
        QCOMPARE(FView->topLevelItemCount(), 2);
        for (int pos = 1; pos <= 2; ++pos) {
            QCOMPARE(Node(pos)->text(0), QString("UPS%1").arg(pos));
            QVERIFY(HasPicture(Node(pos), PicNotCommunicating));
            QCOMPARE(Node(pos)->childCount(), 2);
            QCOMPARE(Node(pos, 0)->text(0), QString("Real-time Info"));
            QCOMPARE(Node(pos, 1)->text(0), QString("Graph"));
            QVERIFY(HasPicture(Node(pos, 1), PicPage));
            // The file gave 0 for both; the build has set 0 and 3.
            QCOMPARE(int(EquipList.At(pos).TreeIndex), TDeviceTree::DeviceNodeIndex(pos));
        }
        QCOMPARE(FTree->GetSelPos(), 1);
        QCOMPARE(int(FTree->GetSelDevAddr()), 1);
        QCOMPARE(FTree->GetIdxSelNode(), 0);
        QCOMPARE(FTree->SelectedNodeIndex(), 0);
    }

    void emptyListSelectsNothing() {
        Start({});
        QCOMPARE(FView->topLevelItemCount(), 0);
        QCOMPARE(FTree->GetSelPos(), 0);
        QCOMPARE(int(FTree->GetSelDevAddr()), 0);
        // Node indexes use -1 for "none" because 0 is the first device's node. Positions and
        // addresses use 0, as positions start at 1 and address 0 stands for no unit.
        QCOMPARE(FTree->GetIdxSelNode(), -1);
        QCOMPARE(FTree->SelectedNodeIndex(), -1);
        QCOMPARE(FTree->SelectedDeviceNode(), -1);
    }

    void languageChangeKeepsTheSelectedDevice() {
        Start({11, 22, 33});
        // The graph page of the second device, node 5. The rebuild replaces the nodes and keeps
        // the device, not the page node, so the selection comes back on node 3.
        Click(Node(2, 1));
        FTree->SetLanguage(1, ChineseChildren);
        QCOMPARE(Node(3, 0)->text(0), QString::fromUtf8("实时信息"));
        QCOMPARE(Node(3, 1)->text(0), QString::fromUtf8("曲线图"));
        QCOMPARE(FTree->GetSelPos(), 2);
        QCOMPARE(int(FTree->GetSelDevAddr()), 22);
        QCOMPARE(FTree->GetIdxSelNode(), 3); // back on the device node
        QCOMPARE(FTree->SelectedNodeIndex(), 3);
    }

    void clickChoosesDeviceAndPage_data() {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("child");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("idxSelNode");
        // The last number is 3 * (position - 1) for a device, plus 1 or 2 for its pages: the graph
        // of the third is 6 + 2 = 8.
        QTest::newRow("Graph of the third device") << 3 << 1 << 1 << 8;
        QTest::newRow("Real-time Info of the first") << 1 << 0 << 0 << 1;
        QTest::newRow("device node of the second") << 2 << -1 << 0 << 3;
        // A device may bear the name of a page. Its node must still choose page 0, so the page has
        // to follow from the node's place in the tree and not from its caption.
        QTest::newRow("device named Graph") << 4 << -1 << 0 << 9;
    }
    void clickChoosesDeviceAndPage() {
        QFETCH(int, pos);
        QFETCH(int, child);
        QFETCH(int, page);
        QFETCH(int, idxSelNode);
        Start({11, 22, 33});
        FTree->AddEquip({0, 44, "Graph"});
        // Set up after the tree is built, so that the clicks alone are counted.
        QSignalSpy pages(FTree.get(), &TDeviceTree::PageSelected);
        Click(Node(pos, child));
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.at(0).at(0).toInt(), page);
        QCOMPARE(FTree->GetSelPos(), pos);
        QCOMPARE(int(FTree->GetSelDevAddr()), 11 * pos);
        QCOMPARE(FTree->GetIdxSelNode(), idxSelNode);
        QCOMPARE(FTree->SelectedDeviceNode(), TDeviceTree::DeviceNodeIndex(pos));
        // The page is chosen afresh at every click.
        Click(Node(pos, child));
        // The second click changes no selection and yet has to report its page, so the signal
        // cannot hang on a change of selection alone.
        QCOMPARE(pages.count(), 2);
    }

    // What is highlighted is what is shown and what Delete removes.
    void keyboardMovesSelectAsAClickDoes() {
        Start({11, 22, 33});
        Click(Node(1));
        // Created after the click that gives the starting point, so the count covers the key
        // presses only.
        QSignalSpy pages(FTree.get(), &TDeviceTree::PageSelected);
        QTest::keyClick(FView.get(), Qt::Key_Down);
        QTest::keyClick(FView.get(), Qt::Key_Down);
        // Two steps down from node 0, past the first page to the second. The device is still
        // UPS11.
        QCOMPARE(FTree->SelectedNodeIndex(), 2);
        QCOMPARE(FTree->GetIdxSelNode(), 2);
        QCOMPARE(int(FTree->GetSelDevAddr()), 11);
        QCOMPARE(pages.count(), 2);
        QCOMPARE(pages.last().at(0).toInt(), 1); // the graph page of UPS11
        // The next step leaves the pages of UPS11 for the node of UPS22, which changes the device
        // and returns to page 0.
        QTest::keyClick(FView.get(), Qt::Key_Down);
        QCOMPARE(FTree->GetSelPos(), 2);
        QCOMPARE(int(FTree->GetSelDevAddr()), 22);
        QCOMPARE(pages.last().at(0).toInt(), 0);

        // No click has come since the keys, so what goes is address 22, the device the keyboard
        // reached.
        FTree->DeleteEquip();
        QCOMPARE(EquipList.Count, 2);
        QCOMPARE(int(EquipList.At(1).Address), 11);
        QCOMPARE(int(EquipList.At(2).Address), 33);
    }

    // A rebuild (language change, list edit) keeps the page the user chose.
    void rebuildChoosesNoPage() {
        Start({11, 22});
        QSignalSpy pages(FTree.get(), &TDeviceTree::PageSelected);
        FTree->SetLanguage(1, ChineseChildren);
        FTree->AddEquip({0, 33, "UPS33"});
        QCOMPARE(pages.count(), 0);
    }

    // A caption wider than the panel scrolls; its tool tip tells it whole,
    // with the unit's figures on the bus.
    void longCaptionScrollsAndItsTipShowsStateAddressAndBusHealth() {
        Start({7});
        BusHealth.Reset();
        TUnitHealth& health = BusHealth.Units[7];
        health.Requests = 12;
        health.GoodReplies = 10;
        // The tip adds up the rejects, 1 + 1 = 2, and names the kinds that occurred; those at zero
        // are left out.
        health.Rejects[2] = 1;
        health.Rejects[RejectOther] = 1;
        health.LastReplyMs = 85;
        // The mean is taken over the good replies, 900 / 10 = 90 ms. Divided by the 12 requests it
        // would be 75.
        health.ReplyMsSum = 900;
        // 40 letters fill the name field of a record completely.
        FTree->RenameEquip(0, std::string(40, 'W'));
        UpsTable[7].CommState = CommCommunicating;
        UpsTable[7].UpsState = 4;
        FTree->RefreshNode(1);
        const QString caption = Node(1)->text(0);
        QVERIFY(caption.endsWith(QStringLiteral("(Online)")));
        QCOMPARE(FTree->NodeTip(Node(1)), caption + QStringLiteral("\nAddress 7\n"
                                                                   "Requests 12, Good replies 10\n"
                                                                   "Rejected 2 (C 1, other 1)\n"
                                                                   "Reply time 85 ms, mean 90 ms\n"
                                                                   "Since last good reply none"));
        // init does not reset BusHealth, so a test that fills it clears it again.
        BusHealth.Reset();
        QTRY_VERIFY(FView->header()->sectionSize(0) >
                    FView->fontMetrics().horizontalAdvance(caption));
        QVERIFY(FView->horizontalScrollBar()->maximum() > 0);
    }

    void deleteRemovesEveryDeviceWithTheSelectedAddress() {
        StartInMemory({5, 6, 5, 7});
        Click(Node(3, 1));
        QCOMPARE(int(FTree->GetSelDevAddr()), 5);
        // Deleting goes by address, not by position: with the third device selected, the first
        // goes too, because both have address 5.
        FTree->DeleteEquip();
        QCOMPARE(FView->topLevelItemCount(), 2);
        QCOMPARE(Node(1)->text(0), QString("UPS6"));
        QCOMPARE(Node(2)->text(0), QString("UPS7"));
        // The index bytes are numbered anew before saving. UPS7 was fourth, at node 9, and is
        // stored with 3 now that it is second.
        QCOMPARE(ReadBytes(TreeFilePath()), RecordBytes(0, 6, "UPS6") + RecordBytes(3, 7, "UPS7"));
        // Position 3 no longer exists: the new last device is selected.
        QCOMPARE(FTree->GetSelPos(), 2);
        QCOMPARE(int(FTree->GetSelDevAddr()), 7);
        QCOMPARE(FTree->SelectedNodeIndex(), 3);
    }

    void deleteKeepsTheSelectedListPosition() {
        Start({1, 2, 3, 4});
        Click(Node(2));
        FTree->DeleteEquip();
        // Position 2 stays selected and now holds the device that moved up, address 3.
        QCOMPARE(FTree->GetSelPos(), 2);
        QCOMPARE(int(FTree->GetSelDevAddr()), 3);
    }

    void addEquipSavesAndStopsAt252() {
        Start({1});
        // The index 200 passed in is not kept: the record saved below has 3, the node of the
        // second device.
        FTree->AddEquip({200, 9, "UPS9"});
        QCOMPARE(FView->topLevelItemCount(), 2);
        QCOMPARE(ReadBytes(TreeFilePath()), RecordBytes(0, 1, "UPS1") + RecordBytes(3, 9, "UPS9"));
        // Filled through the list itself, past the tree, from 2 devices up to the limit. The
        // repeated address 1 is accepted here.
        for (int i = EquipList.Count; i < MaxEquipCount; ++i)
            QVERIFY(AppendEquip({0, 1, "x"}));
        const std::string saved = ReadBytes(TreeFilePath());
        FTree->AddEquip({0, 2, "one too many"});
        QCOMPARE(int(EquipList.Count), 252);
        QCOMPARE(ReadBytes(TreeFilePath()), saved); // nothing at all happened
    }

    void saveFailureReachesTheCallerWithTheChangeKept() {
        Start({1});
        // With the folder gone the file cannot be written. The exception has to come after the
        // list and the view have taken the new device, as both show 2.
        std::filesystem::remove_all(RecordPath());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FTree->AddEquip({0, 2, "UPS2"}));
        QCOMPARE(int(EquipList.Count), 2);
        QCOMPARE(FView->topLevelItemCount(), 2);
    }

    void refreshNode_data() {
        QTest::addColumn<bool>("commOpen");
        QTest::addColumn<int>("commState");
        QTest::addColumn<int>("upsState");
        QTest::addColumn<int>("alarmCount");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("picture");
        // Pictures in the rows: 0 is the lamp for not communicating, 1 for communicating, 2 for an
        // alarm. A closed port outweighs whatever the record holds, so those rows keep a good
        // state of 4 and still expect "lost" and a clearing.
        QTest::addColumn<bool>("cleared");
        QTest::newRow("port closed")
            << false << 0 << 4 << 0 << 0 << "UPS7  (Communication lost)" << 0 << true;
        QTest::newRow("port closed, Chinese")
            << false << 0 << 4 << 0 << 1 << QString::fromUtf8("UPS7  (通讯中断)") << 0 << true;
        QTest::newRow("no state yet") << true << 0 << -1 << 0 << 0 << "UPS7" << 1 << false;
        QTest::newRow("online") << true << 0 << 4 << 0 << 0 << "UPS7  (Online)" << 1 << false;
        QTest::newRow("online with alarm")
            << true << 0 << 4 << 2 << 0 << "UPS7  (Online)" << 2 << false;
        QTest::newRow("maintenance bypass")
            << true << 0 << 10 << 0 << 0 << "UPS7  (Maintain Bypass Status)" << 2 << false;
        QTest::newRow("communication error")
            << true << 1 << 4 << 0 << 0 << "UPS7  (Communication Error)" << 2 << false;
        QTest::newRow("communication error, Chinese")
            << true << 1 << 4 << 0 << 1 << QString::fromUtf8("UPS7  (通讯异常)") << 2 << false;
        QTest::newRow("communication lost")
            << true << 2 << 4 << 0 << 0 << "UPS7  (Communication lost)" << 0 << true;
        // A communication state outside the known ones leaves the node as it was built: the bare
        // name, the first lamp, nothing cleared.
        QTest::newRow("unknown state: unchanged")
            << true << 7 << 4 << 0 << 0 << "UPS7" << 0 << false;
    }
    void refreshNode() {
        QFETCH(bool, commOpen);
        QFETCH(int, commState);
        QFETCH(int, upsState);
        QFETCH(int, alarmCount);
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(int, picture);
        QFETCH(bool, cleared);
        // Address 7 sits at position 2, so a mix-up of addresses and positions would show.
        Start({3, 7});
        FTree->SetLanguage(uint8_t(language), language == 1 ? ChineseChildren : EnglishChildren);
        FCommOpen = commOpen;
        TUpsInfoRec& rec = UpsTable[7];
        rec.CommState = uint8_t(commState);
        rec.UpsState = upsState;
        rec.AlarmCount = uint8_t(alarmCount);
        FTree->RefreshNode(2);
        QCOMPARE(Node(2)->text(0), caption);
        QVERIFY(HasPicture(Node(2), TNodePicture(picture)));
        // Compares the whole list, so a second clearing in one refresh, or one of another unit,
        // would fail as well.
        QCOMPARE(FCleared, cleared ? std::vector<int>{7} : std::vector<int>{});
        QCOMPARE(Node(1)->text(0), QString("UPS3")); // other nodes untouched
    }

    // Chinese text needs taller rows than Latin with the fallback fonts: a
    // Chinese name below Latin ones is not cut to their height.
    void aRowIsAsTallAsItsCaptionNeeds() {
        StartInMemory({3, 7});
        // RenameEquip takes a node index, here 3, and not the list position 2.
        FTree->RenameEquip(TDeviceTree::DeviceNodeIndex(2), "机房甲");
        const QModelIndex chinese = FView->model()->index(1, 0);
        QCOMPARE(Node(2)->text(0), QString::fromUtf8("机房甲"));
        // Would fail if the view gave all rows the height of the first, as uniform row heights do.
        QVERIFY(FView->visualRect(chinese).height() >= FView->sizeHintForIndex(chinese).height());
    }

    // A node follows each change of what it shows, one at a time: the port,
    // the unit's answers, its state, its alarms and its name.
    void refreshFollowsEveryChangeOfWhatANodeShows() {
        Start({3, 7});
        TUpsInfoRec& rec = UpsTable[7];
        rec.CommState = CommCommunicating;
        rec.UpsState = 4;
        // A step builds on what the one before left behind, so their order matters. Most changes
        // are taken back in the next step, which shows that the node also returns to its earlier
        // look.
        struct TStep {
            std::function<void()> Change;
            QString Caption;
            TNodePicture Picture;
        };
        const std::vector<TStep> steps{
            {[] {}, "UPS7  (Online)", PicCommunicating},
            {[&] { rec.UpsState = 10; }, "UPS7  (Maintain Bypass Status)", PicAlarm},
            {[&] { rec.UpsState = 4; }, "UPS7  (Online)", PicCommunicating},
            {[&] { rec.AlarmCount = 2; }, "UPS7  (Online)", PicAlarm},
            {[&] { rec.AlarmCount = 0; }, "UPS7  (Online)", PicCommunicating},
            {[&] { rec.CommState = CommError; }, "UPS7  (Communication Error)", PicAlarm},
            {[&] { rec.CommState = CommCommunicating; }, "UPS7  (Online)", PicCommunicating},
            {[&] { FCommOpen = false; }, "UPS7  (Communication lost)", PicNotCommunicating},
            {[&] { FCommOpen = true; }, "UPS7  (Online)", PicCommunicating},
            {[] { EquipList.At(2).Name = "Room B"; }, "Room B  (Online)", PicCommunicating},
        };
        for (const TStep& step : steps) {
            step.Change();
            // One call per step: a change has to be visible after a single refresh.
            FTree->RefreshNode(2);
            QCOMPARE(Node(2)->text(0), step.Caption);
            QVERIFY(HasPicture(Node(2), step.Picture));
        }
    }

    // A refresh that finds nothing new changes no row, so nothing is
    // repainted, even while a unit's figures on the bus move on; a new state
    // changes that unit's row only.
    void refreshChangesOnlyTheRowsThatChanged() {
        Start({3, 7});
        BusHealth.Reset();
        for (const uint8_t address : {uint8_t(3), uint8_t(7)}) {
            UpsTable[address].CommState = CommCommunicating;
            UpsTable[address].UpsState = 4;
        }
        const auto refreshAll = [this] {
            for (int pos = 1; pos <= EquipList.Count; ++pos)
                FTree->RefreshNode(pos);
        };
        // The first refresh changes both captions. It runs before the spy exists, so that only
        // later changes are counted.
        refreshAll();
        QSignalSpy changed(FView->model(), &QAbstractItemModel::dataChanged);
        // Three rounds move nothing but the bus figures, which appear in the tip and not in the
        // row.
        for (int refresh = 0; refresh < 3; ++refresh) {
            ++BusHealth.Units[7].Requests;
            ++BusHealth.Units[7].GoodReplies;
            BusHealth.Units[7].LastReplyMs = 80 + refresh;
            refreshAll();
        }
        QCOMPARE(changed.count(), 0);
        // The tip is up to date although no row has changed, so it has to be made from BusHealth
        // when asked for.
        QVERIFY(FTree->NodeTip(Node(2)).contains("Requests 3, Good replies 3"));
        UpsTable[7].AlarmCount = 1;
        refreshAll();
        QCOMPARE(changed.count(), 1); // the lamp of unit 7
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 1);
        // Tips belong to the device nodes; a page node has none.
        QVERIFY(FTree->NodeTip(Node(2, 1)).isEmpty());
        BusHealth.Reset();
    }

    // The caption column is as wide as the view's own fit to contents makes
    // it, wider and narrower as captions change, while a change of one
    // caption measures that row alone (a fit by the header measures up to a
    // thousand rows each time).
    void captionColumnFitsItsCaptionsMeasuringOnlyTheChangedRow() {
        // The addresses 1 to 120 equal the positions, so 60 serves below both as index into
        // UpsTable and as position for RefreshNode.
        std::vector<int> addresses(120);
        std::iota(addresses.begin(), addresses.end(), 1);
        Start(addresses);
        // A view does not take ownership of its delegate, so the view is given as parent to delete
        // it.
        auto* counting = new TCountingDelegate(FView.get());
        FView->setItemDelegate(counting);
        FView->scrollToBottom(); // rows are measured for their heights once, as when shown
        FView->scrollToTop();
        const auto fitted = [this] {
            // QTreeView makes this method protected, while it is public in the base class. The
            // call is virtual, so the tree view's own measuring still runs.
            return static_cast<QAbstractItemView*>(FView.get())->sizeHintForColumn(0);
        };
        const auto refresh = [&](int upsState) {
            UpsTable[60].CommState = CommCommunicating;
            UpsTable[60].UpsState = upsState;
            // Set to zero right before the refresh and checked right after it, since fitted()
            // measures rows too and would spoil the count.
            counting->Measured = 0;
            FTree->RefreshNode(60);
            // At most 3 measurements for one caption, against 120 devices in the list.
            QVERIFY(counting->Measured <= 3);
            QCOMPARE(FView->header()->sectionSize(0), fitted());
        };
        const int plain = FView->header()->sectionSize(0);
        QCOMPARE(plain, fitted());
        refresh(10); // "UPS60  (Maintain Bypass Status)"
        QVERIFY(FView->header()->sectionSize(0) > plain);
        // Shrinking is the harder direction: the widest row has become narrow, and the column must
        // fall back to the next widest without measuring the others.
        refresh(-1); // "UPS60" again
        QCOMPARE(FView->header()->sectionSize(0), plain);
        QFont larger = FView->font();
        // A new font changes the width of all captions at once, so here the whole column has to be
        // fitted again.
        larger.setPointSize(larger.pointSize() * 2);
        FView->setFont(larger);
        QCOMPARE(FView->header()->sectionSize(0), fitted());
        QVERIFY(FView->header()->sectionSize(0) > plain);
    }

    // A silent unit's lamp has no colour at all: never taken for a healthy one.
    void notCommunicatingLampIsGrey() {
        const QImage out = TDeviceTree::NodePicture(PicNotCommunicating).pixmap(16, 16).toImage();
        const QImage healthy = TDeviceTree::NodePicture(PicCommunicating).pixmap(16, 16).toImage();
        // Three points on a diagonal through the lamp's middle. Saturation runs from 0 to 255:
        // below 10 the eye sees grey, above 100 a clear colour.
        for (const QPoint at : {QPoint(8, 8), QPoint(5, 5), QPoint(11, 11)}) {
            const QColor c = out.pixelColor(at);
            QVERIFY2(c.saturation() < 10, qPrintable(c.name()));
            QVERIFY(healthy.pixelColor(at).saturation() > 100);
        }
    }

    void refreshSkipsAddressZeroAndPositionsOutsideTheList() {
        StartInMemory({0, 5});
        // With the port closed, a refresh that did go through would add "Communication lost" and
        // clear a record, so a position wrongly accepted cannot go unnoticed.
        FCommOpen = false;
        // Position 1 exists but has address 0; -1, 0, 3 and 300 lie outside the list of two.
        // Position 2 is left out on purpose, so its caption must stay bare.
        for (int pos : {-1, 0, 1, 3, 300})
            FTree->RefreshNode(pos);
        QCOMPARE(Node(1)->text(0), QString("UPS0"));
        QVERIFY(HasPicture(Node(1), PicNotCommunicating));
        QCOMPARE(Node(2)->text(0), QString("UPS5"));
        QVERIFY(FCleared.empty());
    }

    // Beyond the 86th device the stored 8-bit TreeIndex wraps; the 90th
    // device must still be renamed, refreshed and selected in its own node.
    void deviceBeyondTheEightySixthKeepsItsOwnNode() {
        std::vector<int> addresses;
        for (int a = 1; a <= 100; ++a)
            addresses.push_back(a);
        Start(addresses);
        const int node90 = TDeviceTree::DeviceNodeIndex(90);
        QCOMPARE(node90, 267);
        // 267 does not fit into 8 bits and is stored as 11, which read as a node would be the
        // graph page of the fourth device. The 86th device, at 255, is the last that fits.
        QCOMPARE(int(EquipList.At(90).TreeIndex), 267 & 0xFF);
        QCOMPARE(FTree->DevicePosOfNode(node90), 90);

        // The full index 267 is passed, from which the position is worked out; the stored byte
        // would lead to another device.
        FTree->RenameEquip(node90, "Renamed");
        UpsTable[90].CommState = CommCommunicating;
        UpsTable[90].UpsState = 4;
        // All positions are refreshed, so that a caption written to a wrong node would show in the
        // comparison of all 100 below.
        for (int pos = 1; pos <= EquipList.Count; ++pos)
            FTree->RefreshNode(pos);

        for (int pos = 1; pos <= 100; ++pos) {
            const QString expected = pos == 90 ? QString("Renamed  (Online)")
                                               : QString("UPS%1  (Communication lost)").arg(pos);
            QCOMPARE(Node(pos)->text(0), expected);
        }
        QVERIFY(HasPicture(Node(90), PicCommunicating));
        const std::string file = ReadBytes(TreeFilePath());
        QCOMPARE(file.size(), std::size_t(100 * 42));
        // Record 90 starts at byte 89 * 42 = 3738. The wrapped index byte is what the file holds.
        QCOMPARE(file.substr(89 * 42, 42), RecordBytes(267 & 0xFF, 90, "Renamed"));

        QSignalSpy pages(FTree.get(), &TDeviceTree::PageSelected);
        Click(Node(90, 1));
        QCOMPARE(FTree->GetSelPos(), 90);
        QCOMPARE(int(FTree->GetSelDevAddr()), 90);
        // 267 plus 2 for the second page.
        QCOMPARE(FTree->GetIdxSelNode(), 269);
        QCOMPARE(FTree->SelectedDeviceNode(), node90);
        QCOMPARE(pages.at(0).at(0).toInt(), 1);
    }

    void renameOfNoDeviceNodeOnlyRebuildsAndSaves() {
        Start({1, 2});
        // Removed so that the file read at the end can only come from the two calls below.
        std::filesystem::remove(TreeFilePath());
        // Node 4 is 3 + 1, the first page of the second device. Node 6 would be the third device,
        // which a list of two does not have.
        FTree->RenameEquip(4, "child node"); // a page node, not a device
        FTree->RenameEquip(6, "past the end");
        QCOMPARE(Node(1)->text(0), QString("UPS1"));
        QCOMPARE(Node(2)->text(0), QString("UPS2"));
        QCOMPARE(ReadBytes(TreeFilePath()), RecordBytes(0, 1, "UPS1") + RecordBytes(3, 2, "UPS2"));
    }
};

QTEST_MAIN(TestDeviceTree)
#include "test_devicetree.moc"
