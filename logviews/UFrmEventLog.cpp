/*
 * Shows the event log in a sortable grid, filtered by time and address, and reloads it when the
 * log reports a change. Load reads the log file into FTable, ApplySort orders the rows and
 * repaints the grid, and both work on the calling thread; only the export uses FWork. Timer1 polls
 * FEventLog.Changed. FSortCol, FSortDir and FSelRow outlive a load, so the view comes back in the
 * same order and near the same row.
 */
#include "logviews/UFrmEventLog.h"

#include "base/SharedFlags.h"
#include "config/CurrentText.h"
#include "config/UUserParaIni.h"
#include "logging/uEventLogClass.h"
#include "logviews/BackgroundWork.h"
#include "logviews/GridExport.h"
#include "logviews/LogGrid.h"
#include "logviews/LogTexts.h"
#include "logviews/SortDebugText.h"
#include "logviews/UFrmProgress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The order counts: the modes are compared with >=, so each one includes the fields of those
// before it.
enum { TimeAll = 0, TimeYear = 1, TimeMonth = 2, TimeDay = 3 };

} // namespace

// Qt::Window makes this a window of its own even when it has a parent. FTable is one object for
// the window's whole life, so SetSource is needed once and Reload is enough after later changes.
// The timer starts here and not at the first show.
TFrmEventLog::TFrmEventLog(TEventLog& eventLog, TfrmProgress& progress, QWidget* parent)
    : QWidget(parent, Qt::Window), FEventLog(eventLog), FProgress(progress),
      FWork(new TBackgroundWork(this)), FFilter(this, "rgTimeType", 4) {
    setObjectName("FrmEventLog");
    BuildControls();
    FFilter.SetMode(TimeMonth);
    TimeModeChanged();
    ApplyLanguage();
    FTable.Reset(UserPara.Language);
    StringGrid1->SetSource(&FTable);
    resize(760, 520);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, &TFrmEventLog::Timer1Timer);
    Timer1->start(RefreshInterval);
}

TFrmEventLog::~TFrmEventLog() {
    // The grid outlives the table (children go last) and may still be asked
    // for cells while it is taken down.
    StringGrid1->SetSource(nullptr);
}

void TFrmEventLog::BuildControls() {
    connect(FFilter.Buttons, &QButtonGroup::idClicked, this, [this] { TimeModeChanged(); });
    btnSearch = new QPushButton(this);
    btnSearch->setObjectName("btnSearch");
    btnRefresh = new QPushButton(this);
    btnRefresh->setObjectName("btnRefresh");
    btnExport = new QPushButton(this);
    btnExport->setObjectName("btnExport");
    btnClear = new QPushButton(this);
    btnClear->setObjectName("btnClear");
    connect(btnSearch, &QPushButton::clicked, this, &TFrmEventLog::btnSearchClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFrmEventLog::btnRefreshClick);
    connect(btnExport, &QPushButton::clicked, this, &TFrmEventLog::btnExportClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrmEventLog::btnClearClick);

    lblSortDebug = new QLabel(this);
    lblSortDebug->setObjectName("lblSortDebug");
    lblSortDebug->hide();
    StringGrid1 = new TLogGrid(this);
    StringGrid1->setObjectName("StringGrid1");
    // With no horizontal scroll bar, the last column stretches to fill the width.
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(StringGrid1, &TLogGrid::HeaderClicked, this, &TFrmEventLog::SortByColumn);
    // FSelRow counts from 1: a click on the top row, index 0, stores 1. Load goes back to a row
    // only when the value is above 0.
    connect(StringGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { FSelRow = index.row() + 1; });

    auto* dates = new QHBoxLayout;
    FFilter.AddDateRow(dates);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnSearch, btnRefresh, btnExport, btnClear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(lblSortDebug);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FFilter.Group);
    layout->addLayout(dates);
    layout->addLayout(buttons);
    layout->addWidget(StringGrid1, 1);
}

void TFrmEventLog::ApplyLanguage() {
    setWindowTitle(CurrentText(EventLogCaption));
    StringGrid1->setAccessibleName(windowTitle());
    FFilter.ApplyLanguage(EventSearchTypeText, EventTimeItemTexts);
    btnSearch->setText(CurrentText(SearchButtonText));
    btnRefresh->setText(CurrentText(RefreshButtonText));
    btnExport->setText(CurrentText(ExportButtonText));
    btnClear->setText(CurrentText(ClearDatabaseText));
}

void TFrmEventLog::FollowLanguage() {
    // A hidden window needs nothing now: showEvent applies the language and loads.
    if (!isVisible())
        return;
    ApplyLanguage();
    Load();
}

// Enables the date boxes the mode uses: TimeMonth is 2, so year and month are on and the day is
// off. Filter uses the same comparisons, so a disabled box does not count.
void TFrmEventLog::TimeModeChanged() {
    const int mode = FFilter.Mode();
    FFilter.seYear->setEnabled(mode >= TimeYear);
    FFilter.seMonth->setEnabled(mode >= TimeMonth);
    FFilter.seDay->setEnabled(mode >= TimeDay);
}

void TFrmEventLog::ShowInFront(const QWidget* centreOn) {
    // Centred once only, so a later call leaves the window where the user moved it. With
    // centreOn's middle at (500, 400) and a size of 760 x 520, whose centre is (379, 259), it
    // moves to (121, 141).
    if (!FPlaced && centreOn != nullptr) {
        move(centreOn->geometry().center() - rect().center());
        FPlaced = true;
    }
    show();
    // show() alone leaves a minimised window minimised, so that state is taken off before the
    // window is raised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TFrmEventLog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what the user set.
    if (event->spontaneous())
        return;
    ApplyLanguage();
    FFilter.SetToday();
    Load();
}

// Fields the mode leaves out are 0: TimeMonth with 2024, 3 and 15 in the boxes gives 2024, 3, 0,
// and TimeAll gives 0 for all three. An unticked address gives 0 too.
TEventFilter TFrmEventLog::Filter() const {
    const int mode = FFilter.Mode();
    TEventFilter f;
    f.Year = mode >= TimeYear ? uint16_t(FFilter.seYear->value()) : 0;
    f.Month = mode >= TimeMonth ? uint16_t(FFilter.seMonth->value()) : 0;
    f.Day = mode >= TimeDay ? uint16_t(FFilter.seDay->value()) : 0;
    f.Addr = FFilter.cbAddress->isChecked() ? uint16_t(FFilter.seAddress->value()) : 0;
    return f;
}

// The grid is emptied first, so an error in RecordCount leaves no rows of the previous filter on
// show. Sorting comes before the cursor is placed, because FSelRow is a position in the displayed
// order and not a particular event.
void TFrmEventLog::Load() {
    FTable.Reset(UserPara.Language);
    StringGrid1->Reload();
    try {
        (void)FEventLog.RecordCount(); // makes the live file when it is missing
    } catch (const std::exception& e) {
        Prompts.Tell(this, QString::fromUtf8(e.what()));
        return;
    }
    if (!FTable.Load(FEventLog.FullPath(), Filter(), UserPara.Language)) {
        StringGrid1->Reload();
        return;
    }
    ApplySort();
    StringGrid1->FitColumns(60, {"00000", "0000-00-00 00:00:00", "000"});
    // The row is held within the new table: with FSelRow 12 and 8 rows, min gives 8 and the cursor
    // goes to index 7. An empty table passes -1.
    if (FSelRow > 0)
        StringGrid1->MoveCursorTo(int(std::min<int64_t>(FSelRow, FTable.RowCount()) - 1));
}

// Used after a load, a header click and a refresh, so the rows, the arrow and the debug label stay
// in step.
void TFrmEventLog::ApplySort() {
    FTable.Sort(FSortCol, FSortDir == 1);
    StringGrid1->Reload();
    StringGrid1->ShowSortArrow(FSortCol, FSortDir == 1);
    lblSortDebug->setVisible(DebugShow);
    lblSortDebug->setText(SortDebugText(FSortCol, FSortDir));
}

void TFrmEventLog::SortByColumn(int col) {
    // An export reads the table on the worker, so its rows must not be reordered meanwhile.
    if (FWork->Busy() || col < 0 || col >= FTable.ColumnCount())
        return;
    if (col == FSortCol)
        FSortDir = FSortDir == 0 ? 1 : 0;
    else
        FSortCol = uint8_t(col);
    ApplySort();
}

void TFrmEventLog::Timer1Timer() {
    // An export reads the table: it is not reloaded under it.
    if (FEventLog.Changed == 0 || FWork->Busy())
        return;
    // Cleared before the load: a change flagged while it runs stays set for the next tick. The
    // cursor goes to the top row and the direction back to 0, but the sort column is kept.
    FEventLog.Changed = 0;
    FSelRow = 1;
    FSortDir = 0;
    Load();
}

void TFrmEventLog::btnSearchClick() {
    Load();
}

void TFrmEventLog::btnRefreshClick() {
    // Sorts the loaded rows again without reading the file; Search is the button that reads it.
    ApplySort();
}

void TFrmEventLog::btnExportClick() {
    if (!FWork->Busy())
        ExportGridToCsv(this, FTable, FProgress, *FWork, Prompts);
}

void TFrmEventLog::btnClearClick() {
    if (!Prompts.Ask(this, CurrentText(ClearQuestionText), CurrentText(ClearQuestionCaption)))
        return;
    try {
        FEventLog.Clear();
    } catch (const std::exception& e) {
        Prompts.Tell(this, QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when Clear succeeded: after an error the grid keeps its rows.
    FTable.Reset(UserPara.Language);
    StringGrid1->Reload();
}
