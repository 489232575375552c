/*
 * Builds the trace window and keeps it current with the poll engine. EchoReceived and EchoSent
 * turn frames into text lines that wait in one batch per direction; RefreshTrace counts down to
 * the next FlushEcho, which writes them to the memos, and renews the diagnostic grid, the counters
 * and the bus health. Buttons, check boxes and double clicks act directly on shared state such as
 * CommDebug, ManualSendMode and DebugShow. FormShow and FormClose tell the engine whether the
 * window is visible, and closing also returns sending to automatic.
 */
#include "comm/TraceView.h"

#include "base/SharedFlags.h"
#include "base/funcUnit.h"
#include "comm/BusHealthTable.h"
#include "comm/BusHealthText.h"
#include "comm/DebugValue.h"
#include "comm/TraceText.h"
#include "config/UUserParaIni.h"
#include "protocol/EngineState.h"
#include "ui/GridKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>

namespace {

constexpr int GridRowHeight = 18;
// Limits the first number only; the grid runs on from there, up to 9000 + DebugRows - 1.
constexpr int MaxDebugStart = 9000;

QPlainTextEdit* NewMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // Without wrapping a long frame stays on one row, and the fixed-pitch font below keeps hex
    // bytes aligned between rows.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return memo;
}

QCheckBox* NewAsciiBox(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(QStringLiteral("ASCII"), parent);
    box->setObjectName(name);
    // Starts checked, which Echo takes as hex output.
    box->setChecked(true);
    return box;
}

} // namespace

TTraceView::TTraceView(TPollEngine& engine, QWidget* parent) : QWidget(parent), FEngine(engine) {
    setObjectName("TraceView");
    MemoRx = NewMemo(this, "MemoRx");
    MemoTx = NewMemo(this, "MemoTx");
    // The window keeps the English of a developer's tool; a screen reader
    // hears each control that has no label of its own by these names.
    MemoRx->setAccessibleName(QStringLiteral("Received chunks"));
    MemoTx->setAccessibleName(QStringLiteral("Sent frames"));
    // A scroll area receives its mouse events on the viewport, so the filter is installed there
    // and eventFilter compares against the viewports, not the memos.
    MemoRx->viewport()->installEventFilter(this);
    // Echo, Flush and ClearMemo all go through the batch's Memo pointer, so both batches need
    // theirs before the first frame is echoed.
    FRxEcho.Memo = MemoRx;
    FTxEcho.Memo = MemoTx;
    MemoTx->viewport()->installEventFilter(this);

    auto* left = new QVBoxLayout;
    left->addWidget(BuildReceiveRow());
    left->addWidget(MemoRx, 1);
    left->addWidget(BuildSendRow());
    left->addWidget(MemoTx, 1);
    left->addWidget(BuildManualRow());
    lblBusCycle = new QLabel(QStringLiteral("Bus health"), this);
    lblBusCycle->setObjectName("lblBusCycle");
    grdBusHealth = new TBusHealthTable(this);
    grdBusHealth->setMinimumHeight(110);
    grdBusHealth->setAccessibleName(QStringLiteral("Bus health"));
    left->addWidget(lblBusCycle);
    left->addWidget(grdBusHealth, 1);
    // Creates strGrdDbg, so it has to run before the grid is added to the layout below.
    BuildDebugGrid();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(left, 1);
    layout->addWidget(strGrdDbg);
}

QWidget* TTraceView::BuildReceiveRow() {
    auto* row = new QWidget(this);
    Label2 = new QLabel(QStringLiteral("Accept:"), row);
    checkbox1 = NewAsciiBox(row, "checkbox1");
    lb_CommInfo = new QLabel(row);
    lb_CommInfo->setObjectName("lb_CommInfo");
    lb_CommErr = new QLabel(row);
    lb_CommErr->setObjectName("lb_CommErr");
    lb_CommErr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnClrRx = new QPushButton(QStringLiteral("Clear"), row);
    btnClrRx->setObjectName("btnClrRx");
    connect(btnClrRx, &QPushButton::clicked, this, &TTraceView::btnClrRxClick);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label2);
    layout->addWidget(checkbox1);
    layout->addSpacing(12);
    layout->addWidget(lb_CommInfo);
    layout->addWidget(lb_CommErr, 1);
    layout->addWidget(btnClrRx);
    return row;
}

QWidget* TTraceView::BuildSendRow() {
    auto* row = new QWidget(this);
    Label3 = new QLabel(QStringLiteral("Send:"), row);
    CheckBox2 = NewAsciiBox(row, "CheckBox2");
    Label4 = new QLabel(QStringLiteral("Resend\uFF1A"), row);
    edtReCnt = new QLineEdit(row);
    edtReCnt->setObjectName("edtReCnt");
    edtReCnt->setReadOnly(true);
    edtReCnt->setFixedWidth(40);
    // The buddy label names this field for a screen reader, so it needs no accessible name of its
    // own, unlike the countdown field.
    Label4->setBuddy(edtReCnt);
    edtRecDly = new QLineEdit(QStringLiteral("edtRecDly"), row);
    edtRecDly->setObjectName("edtRecDly");
    edtRecDly->setFixedWidth(80);
    edtRecDly->setAccessibleName(QStringLiteral("Reply countdown"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label3);
    layout->addWidget(CheckBox2);
    layout->addStretch(1);
    layout->addWidget(Label4);
    layout->addWidget(edtReCnt);
    layout->addWidget(edtRecDly);
    return row;
}

QWidget* TTraceView::BuildManualRow() {
    auto* row = new QWidget(this);
    auto* rgSendMode = new QGroupBox(QStringLiteral("Send Mode"), row);
    rgSendMode->setObjectName("rgSendMode");
    rbAuto = new QRadioButton(QStringLiteral("Auto"), rgSendMode);
    rbAuto->setObjectName("rbAuto");
    rbManual = new QRadioButton(QStringLiteral("Manual"), rgSendMode);
    rbManual->setObjectName("rbManual");
    rbAuto->setChecked(true);
    auto* modes = new QButtonGroup(rgSendMode);
    modes->addButton(rbAuto);
    modes->addButton(rbManual);
    // buttonClicked reports user clicks only. Code that switches the buttons with setChecked, as
    // FormClose does, has to call rgSendModeClick itself.
    connect(modes, &QButtonGroup::buttonClicked, this, &TTraceView::rgSendModeClick);
    auto* modeLayout = new QHBoxLayout(rgSendMode);
    modeLayout->addWidget(rbAuto);
    modeLayout->addWidget(rbManual);

    edtTx = new QLineEdit(row);
    edtTx->setObjectName("edtTx");
    edtTx->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edtTx->setAccessibleName(QStringLiteral("Manual frame, hexadecimal"));
    btnMSend = new QPushButton(QStringLiteral("Send"), row);
    btnMSend->setObjectName("btnMSend");
    connect(btnMSend, &QPushButton::clicked, this, &TTraceView::btnMSendClick);
    chkDbgShow = new QCheckBox(QStringLiteral("Debug show"), row);
    chkDbgShow->setObjectName("chkDbgShow");
    // Uses clicked rather than toggled, so that FormShow can set the box from DebugShow without
    // running the handler.
    connect(chkDbgShow, &QCheckBox::clicked, this, &TTraceView::chkDbgShowClick);
    chkHex = new QCheckBox(QStringLiteral("Hex"), row);
    chkHex->setObjectName("chkHex");
    medtAddr = new QSpinBox(row);
    medtAddr->setObjectName("medtAddr");
    medtAddr->setRange(0, MaxDebugStart);
    medtAddr->setValue(0);
    medtAddr->setAccessibleName(QStringLiteral("First diagnostic number"));

    auto* checks = new QVBoxLayout;
    checks->addWidget(chkDbgShow);
    auto* hexRow = new QHBoxLayout;
    hexRow->addWidget(chkHex);
    hexRow->addWidget(medtAddr);
    checks->addLayout(hexRow);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rgSendMode);
    layout->addWidget(edtTx, 1);
    layout->addWidget(btnMSend);
    layout->addSpacing(8);
    layout->addLayout(checks);
    return row;
}

void TTraceView::BuildDebugGrid() {
    // One row more than the values shown: row 0 is the heading row, and RefreshTrace fills rows 1
    // to DebugRows.
    strGrdDbg = new QTableWidget(DebugRows + 1, 2, this);
    strGrdDbg->setObjectName("strGrdDbg");
    strGrdDbg->setAccessibleName(QStringLiteral("Diagnostic values"));
    strGrdDbg->horizontalHeader()->hide();
    strGrdDbg->verticalHeader()->hide();
    strGrdDbg->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    strGrdDbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LetTabLeaveGrid(strGrdDbg);
    strGrdDbg->setColumnWidth(0, 60);
    strGrdDbg->setColumnWidth(1, 100);
    // Room for both columns, the vertical scroll bar and the frame on each side, so nothing has to
    // scroll sideways. With a 14-pixel bar and a 1-pixel frame this is 160 + 14 + 2 = 176.
    strGrdDbg->setFixedWidth(60 + 100 + strGrdDbg->verticalScrollBar()->sizeHint().width() +
                             2 * strGrdDbg->frameWidth());
    strGrdDbg->viewport()->installEventFilter(this);
    // The fixed row and column look like headings.
    const QBrush fixed = palette().button();
    for (int r = 0; r <= DebugRows; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem;
            if (r == 0 || c == 0)
                item->setBackground(fixed);
            // Each cell gets its item here, because SetCell uses the item without testing for
            // null. The grid takes ownership of it.
            strGrdDbg->setItem(r, c, item);
        }
    }
}

// The cell must already hold an item, as BuildDebugGrid arranges; QTableWidget returns null for a
// cell without one.
void TTraceView::SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (item->text() != text) // a refresh every 100 ms repaints only what changed
        item->setText(text);
}

void TTraceView::Echo(TEchoBatch& batch, const QCheckBox* ascii, const uint8_t* bytes, int length) {
    // The memo is emptied before a line beyond MemoLineLimit: counted over
    // what it shows and what waits, so a batch ends as line-by-line would.
    const QTextDocument* doc = batch.Memo->document();
    // An empty document still counts one block, hence the isEmpty test. Once ClearFirst is set the
    // lines on the screen count as gone, since the next Flush removes them before it appends.
    const int shown = batch.ClearFirst || doc->isEmpty() ? 0 : doc->blockCount();
    if (shown + batch.Lines.size() > MemoLineLimit) {
        // Only marks the memo for clearing and drops the waiting lines; the text on the screen
        // stays until the next Flush.
        batch.ClearFirst = true;
        batch.Lines.clear();
    }
    // A checked box selects hex digits, an unchecked one characters. Latin-1 maps each byte of the
    // line to exactly one character, so no byte can be lost to decoding.
    QString line = QString::fromLatin1(EchoLine(bytes, length, ascii->isChecked()));
    // A carriage return ends no line on the screen; a line feed does.
    line.remove(QLatin1Char('\r'));
    batch.Lines.append(std::move(line));
}

// Writes a batch to its memo, clearing first when Echo asked for it. Joining the lines gives the
// memo one append per flush instead of one per frame, which keeps heavy traffic cheap to show.
void TTraceView::Flush(TEchoBatch& batch) {
    if (batch.ClearFirst)
        batch.Memo->clear();
    // The test matters because appending an empty string would still add a blank line.
    if (!batch.Lines.isEmpty())
        batch.Memo->appendPlainText(batch.Lines.join(QLatin1Char('\n')));
    batch.Lines.clear();
    batch.ClearFirst = false;
}

// Drops the waiting lines along with the shown ones; otherwise the next Flush would bring back
// text from before the clearing.
void TTraceView::ClearMemo(TEchoBatch& batch) {
    batch.Lines.clear();
    batch.ClearFirst = false;
    batch.Memo->clear();
}

void TTraceView::FlushEcho() {
    Flush(FRxEcho);
    Flush(FTxEcho);
    // Restarts the countdown also when FormClose flushes early, so the next flush by RefreshTrace
    // is a full interval away.
    FRefreshesToFlush = EchoFlushRefreshes;
}

void TTraceView::EchoReceived(const uint8_t* bytes, int length) {
    Echo(FRxEcho, checkbox1, bytes, length);
}

void TTraceView::EchoSent(const uint8_t* bytes, int length) {
    Echo(FTxEcho, CheckBox2, bytes, length);
}

// The periodic update. The grid, counters and bus health are renewed at each call, but the memos
// only when the countdown reaches zero, because appending text costs more than comparing cells.
void TTraceView::RefreshTrace() {
    if (--FRefreshesToFlush <= 0)
        FlushEcho();
    const int start = medtAddr->value();
    const bool hex = chkHex->isChecked();
    for (int i = 0; i < DebugRows; ++i) {
        // With a start of 100, row 1 shows number 100, row 2 number 101 and so on; a changed start
        // or Hex box therefore takes effect at the next refresh.
        const int number = start + i;
        SetCell(strGrdDbg, i + 1, 0, QString::number(number));
        SetCell(strGrdDbg, i + 1, 1,
                QString::fromStdString(DebugCellText(DebugValue(FEngine, uint16_t(number)), hex)));
    }
    ShowCounters();
    const int64_t now = FEngine.Clock();
    grdBusHealth->Refresh(now);
    // An empty status leaves the bare title, without the dash.
    const std::string cycle = BusCycleStatus(BusHealth, 0);
    lblBusCycle->setText(
        QStringLiteral("Bus health") +
        (cycle.empty() ? QString() : QStringLiteral(" - ") + QString::fromStdString(cycle)));
}

void TTraceView::ShowCounters() {
    // Must come before CommInfoLine, which prints the stored RatePct. With 118 good replies to 120
    // sent frames it shows 98.3.
    RefreshRatePct();
    lb_CommInfo->setText(QString::fromStdString(CommInfoLine()));
    lb_CommErr->setText(QString::fromStdString(CommErrLine()));
    edtReCnt->setText(QString::number(FEngine.SendTries));
}

void TTraceView::ShowRecCountdown(int32_t ticks) {
    // Called at every tick; a hidden window lays out no text (FormShow
    // brings the figure up to date).
    if (!isVisible())
        return;
    const QString text = QString::number(ticks);
    if (edtRecDly->text() != text)
        edtRecDly->setText(text);
}

// Catches up on what a hidden window missed: ShowRecCountdown skips its work while hidden, and
// DebugShow may have changed elsewhere, so both are read afresh.
void TTraceView::FormShow() {
    FEngine.TraceVisible = true;
    edtRecDly->setText(QString::number(FEngine.RecCountdown));
    chkDbgShow->setChecked(DebugShow);
}

// Writes out the lines still waiting, then goes back to automatic sending, so that ManualSendMode
// does not stay on with no window left to turn it off.
void TTraceView::FormClose() {
    FEngine.TraceVisible = false;
    FlushEcho();
    rbAuto->setChecked(true);
    rgSendModeClick();
}

void TTraceView::FormActivate() {
    // Modbus and VEX frames are binary: show them as hex bytes.
    const uint8_t protocol = UserPara.PortInfo.Protocol;
    // Runs at each activation, so for these two protocols a box the user has cleared is checked
    // again; with other protocols the boxes keep their state.
    if (protocol == 2 || protocol == 3) {
        checkbox1->setChecked(true);
        CheckBox2->setChecked(true);
    }
}

// Carries the chosen button over to the shared ManualSendMode, 255 for manual and 0 for automatic,
// and lets the frame field and Send button be used in manual mode only.
void TTraceView::rgSendModeClick() {
    const bool manual = rbManual->isChecked();
    ManualSendMode = manual ? 255 : 0;
    edtTx->setEnabled(manual);
    btnMSend->setEnabled(manual);
}

void TTraceView::btnMSendClick() {
    const std::vector<uint8_t> bytes = HexTextToBytes(edtTx->text().toStdString());
    // The engine decides whether the frame is accepted; a refusal is shown to the user as a length
    // problem, with the size of TxBuffer as the limit.
    if (!FEngine.SendManualFrame(bytes.data(), bytes.size())) {
        QMessageBox::warning(this, QStringLiteral("Trace"),
                             QStringLiteral("The frame has %1 bytes; at most %2 can be sent.")
                                 .arg(bytes.size())
                                 .arg(TxBuffer.size()));
    }
}

// Resets the statistics as well as the received text, while a double click on the memo clears the
// text only.
void TTraceView::btnClrRxClick() {
    ClearMemo(FRxEcho);
    CommDebug.TxFrames = 0;
    CommDebug.RxFrames = 0;
    CommDebug.RxGood = 0;
    for (int i = 0; i <= ErrChecksum; ++i)
        CommDebug.ErrCnt[std::size_t(i)] = 0;
    // Shows the zeros at once instead of at the next refresh; the rate becomes 0 too, because
    // TxFrames is 0.
    ShowCounters();
}

// Resets the shared diagnostic arrays, not the cells; the grid follows when RefreshTrace next
// reads the values.
void TTraceView::strGrdDbgDblClick() {
    DbgVal = {};
    DbgCnt = {};
}

void TTraceView::chkDbgShowClick() {
    DebugShow = chkDbgShow->isChecked();
}

void TTraceView::MemoTxDblClick() {
    ClearMemo(FTxEcho);
}

void TTraceView::MemoRxDblClick() {
    ClearMemo(FRxEcho);
}

// Turns double clicks on the two memos and the grid into their clear actions. Returning true ends
// the event there, so a memo does not also select the word under the pointer; everything else goes
// on to the base class.
bool TTraceView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == MemoRx->viewport()) {
            MemoRxDblClick();
            return true;
        }
        if (watched == MemoTx->viewport()) {
            MemoTxDblClick();
            return true;
        }
        if (watched == strGrdDbg->viewport()) {
            strGrdDbgDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
