/*
 * Drives the data viewer window: the filter controls give a TRecFilter, Load reads the matching
 * samples into a TDataLogTable, and the grid shows that table until a later load replaces it.
 * Loading, sorting, exporting and indexing for the chart share the one FWork, so their entry
 * points test Busy before starting a job. The grid holds a plain pointer to the table, so
 * SetSource has to follow each replacement of FTable. A close asked for during a job cancels the
 * job, and CloseIfAsked carries it out afterwards.
 */
#include "logviews/UFrmDataLog.h"

#include "base/ProgramFolder.h"
#include "base/SharedFlags.h"
#include "config/CurrentText.h"
#include "config/UUserParaIni.h"
#include "logviews/BackgroundWork.h"
#include "logviews/DataSeries.h"
#include "logviews/GridExport.h"
#include "logviews/LogGrid.h"
#include "logviews/LogTexts.h"
#include "logviews/SortDebugText.h"
#include "logviews/UFrmDataChart.h"
#include "logviews/UFrmDataLogSet.h"
#include "logviews/UFrmDelDataRec.h"
#include "logviews/UFrmProgress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
enum { ModeMonth = 0, ModeDay = 1 };
constexpr int FirstColumnWidth = 130, ColumnWidth = 60;
// The bar takes int values while jobs report 64-bit positions, so progress is scaled to this range
// first.
constexpr int64_t BarRange = 1000;

QPushButton* Button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}
} // namespace

TFrmDataLog::TFrmDataLog(TfrmProgress& progress, std::function<void()> restartSampling,
                         QWidget* parent)
    : QDialog(parent), FRestartSampling(std::move(restartSampling)), FProgress(progress),
      FWork(new TBackgroundWork(this)), FTable(std::make_unique<TDataLogTable>(UserPara.Language)),
      FControls(new QWidget(this)), FFilter(FControls, "rgSearchType", 2) {
    setObjectName("FrmDataLog");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    BuildControls();
    FFilter.SetMode(ModeMonth);
    // Called by hand: idClicked reports clicks, not a button checked from code.
    ModeChanged();
    StringGrid1->SetSource(FTable.get());
    ApplyLanguage();
    resize(1000, 600);
    auto* monthWatch = new QTimer(this);
    connect(monthWatch, &QTimer::timeout, this, [this] { CheckMonthFile(); });
    monthWatch->start(1000);
    RunLogSetting = [this](QWidget* parent) {
        TFrmDataLogSet dialog(FRestartSampling, parent);
        dialog.exec();
    };
    // The prompts are handed over at the time of the call, so replaced ones reach the dialog too.
    // MonthDeleted leads to btnSearchClick, so the grid is read again while the dialog is still
    // open.
    RunDeleteMonth = [this](QWidget* parent) {
        TFrmDelDataRec dialog(RecordPath(), parent);
        dialog.Prompts = Prompts;
        connect(&dialog, &TFrmDelDataRec::MonthDeleted, this, &TFrmDataLog::btnSearchClick);
        dialog.exec();
    };
    RunChart = [](TFrmDataChart& chart) { chart.exec(); };
}

TFrmDataLog::~TFrmDataLog() {
    // The grid outlives the table (children go last) and may still be asked
    // for cells while it is taken down.
    StringGrid1->SetSource(nullptr);
}

// The filter and the six buttons sit in FControls, so SetBusy can switch them off in one call. The
// grid and the work row stay outside it: Cancel has to work during a job, and the rows can still
// be scrolled.
void TFrmDataLog::BuildControls() {
    connect(FFilter.Buttons, &QButtonGroup::idClicked, this, [this] { ModeChanged(); });
    btnSearch = Button(FControls, "btnSearch");
    btnRefresh = Button(FControls, "btnRefresh");
    btnSet = Button(FControls, "btnSet");
    btnExport = Button(FControls, "btnExport");
    btnDel = Button(FControls, "btnDel");
    btnChart = Button(FControls, "btnChart");
    connect(btnSearch, &QPushButton::clicked, this, &TFrmDataLog::btnSearchClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFrmDataLog::btnSearchClick);
    connect(btnSet, &QPushButton::clicked, this, &TFrmDataLog::btnSetClick);
    connect(btnExport, &QPushButton::clicked, this, &TFrmDataLog::btnExportClick);
    connect(btnDel, &QPushButton::clicked, this, &TFrmDataLog::btnDelClick);
    connect(btnChart, &QPushButton::clicked, this, &TFrmDataLog::btnChartClick);
    lblSortDebug = new QLabel(FControls);
    lblSortDebug->setObjectName("lblSortDebug");
    lblSortDebug->hide();

    StringGrid1 = new TLogGrid(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(StringGrid1, &TLogGrid::HeaderClicked, this, &TFrmDataLog::SortByColumn);

    lblWork = new QLabel(this);
    pbWork = new QProgressBar(this);
    pbWork->setObjectName("pbWork");
    pbWork->setRange(0, int(BarRange));
    btnCancelWork = Button(this, "btnCancelWork");
    connect(btnCancelWork, &QPushButton::clicked, FWork, &TBackgroundWork::Cancel);

    auto* filters = new QHBoxLayout;
    filters->addWidget(FFilter.Group);
    FFilter.AddDateRow(filters);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnSearch, btnRefresh, btnSet, btnExport, btnDel, btnChart})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(lblSortDebug);
    auto* controls = new QVBoxLayout(FControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addLayout(filters);
    controls->addLayout(buttons);
    auto* work = new QHBoxLayout;
    work->addWidget(lblWork);
    work->addWidget(pbWork, 1);
    work->addWidget(btnCancelWork);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FControls);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(work);
    SetBusy(false, LoadingText);
}

// Run at construction and again at each show, so a language changed in between is picked up. The
// grid's accessible name is taken from the window title, which therefore has to be set first.
void TFrmDataLog::ApplyLanguage() {
    setWindowTitle(CurrentText(DataLogCaption));
    StringGrid1->setAccessibleName(windowTitle());
    FFilter.ApplyLanguage(DataSearchTypeText, DataModeItemTexts);
    btnSearch->setText(CurrentText(SearchButtonText));
    btnRefresh->setText(CurrentText(RefreshButtonText));
    btnSet->setText(CurrentText(LogSettingText));
    btnExport->setText(CurrentText(ExportButtonText));
    btnDel->setText(CurrentText(ClearMonthText));
    btnChart->setText(CurrentText(ChartButtonText));
    btnCancelWork->setText(CurrentText(CancelButtonText));
}

void TFrmDataLog::ModeChanged() {
    FFilter.seDay->setEnabled(FFilter.Mode() == ModeDay);
}

void TFrmDataLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising: dates
    // and rows stay as they are.
    if (event->spontaneous())
        return;
    ApplyLanguage();
    FFilter.SetToday();
    // Shown first, then loaded: a large month's progress is seen in the window.
    // A search in between makes this load needless.
    FLoadPending = true;
    QTimer::singleShot(0, this, [this] {
        if (FLoadPending && !FWork->Busy())
            Load();
    });
}

// Turns the controls into the filter of a load. Day and Addr are 0 when they do not apply: month
// mode with 2024, 6 and an unticked address gives Year 2024, Month 6, Day 0, Addr 0, whatever
// number the day box holds.
TRecFilter TFrmDataLog::Filter() const {
    TRecFilter f;
    f.Year = uint16_t(FFilter.seYear->value());
    f.Month = uint16_t(FFilter.seMonth->value());
    f.Day = FFilter.Mode() == ModeDay ? uint16_t(FFilter.seDay->value()) : 0;
    f.Addr = FFilter.cbAddress->isChecked() ? uint16_t(FFilter.seAddress->value()) : 0;
    f.FileName = DataLogMonthPath(RecordPath(), f.Year, f.Month);
    return f;
}

// Brackets each Run in this class: true before it, false right after it, whatever the outcome. The
// header is switched off apart from FControls, since a click on it would ask for a sort. The bar
// goes back to 0 both times, so a new job does not start with the old position.
void TFrmDataLog::SetBusy(bool busy, const TTextPair& what) {
    FControls->setEnabled(!busy);
    StringGrid1->horizontalHeader()->setEnabled(!busy);
    lblWork->setText(CurrentText(what));
    for (QWidget* w : std::initializer_list<QWidget*>{lblWork, pbWork, btnCancelWork})
        w->setVisible(busy);
    pbWork->setValue(0);
}

void TFrmDataLog::ShowWorkProgress(int64_t position, int64_t maximum) {
    // Position 500 of 2000 gives 500 * 1000 / 2000 = 250. A position past the maximum is held at
    // 1000, and a maximum of 0 shows 0 instead of dividing by it.
    pbWork->setValue(maximum > 0 ? int(std::min(position, maximum) * BarRange / maximum) : 0);
}

void TFrmDataLog::Load() {
    FLoadPending = false;
    // The grid shows an empty month while the new one is read.
    FTable = std::make_unique<TDataLogTable>(UserPara.Language);
    // The assignment above freed the old table, so the grid must get the new pointer before it
    // asks for another cell.
    StringGrid1->SetSource(FTable.get());
    // One sample text for each column: the time, the address, then a measured value for all the
    // others. The time column is afterwards kept at 130 or wider.
    QStringList samples{"0000-00-00 00:00:00", "000"};
    while (samples.size() < DataColumnCount)
        samples << "0000.0";
    StringGrid1->FitColumns(ColumnWidth, samples);
    StringGrid1->setColumnWidth(0, std::max(FirstColumnWidth, StringGrid1->columnWidth(0)));
    // The worker fills a table of its own that the grid does not know, and it becomes FTable only
    // when the load has succeeded. The filter is read here because widgets may be touched on the
    // GUI thread only.
    auto loaded = std::make_unique<TDataLogTable>(UserPara.Language);
    const TRecFilter filter = Filter();
    TDataLogTable::TLoadResult result = TDataLogTable::TLoadResult::NoFile;
    SetBusy(true, LoadingText);
    // The job refers to result, loaded and filter, which are locals of this method, so this relies
    // on Run returning only after the job has ended.
    if (!FWork->Run([&](TJobProgress& p) { result = loaded->Load(filter, p); },
                    [this](int64_t pos, int64_t max) { ShowWorkProgress(pos, max); }))
        Prompts.Tell(this, QString::fromStdString(FWork->Error()));
    SetBusy(false, LoadingText);
    // Queued, so the table and labels below are settled before the dialog closes.
    QTimer::singleShot(0, this, &TFrmDataLog::CloseIfAsked);
    // A missing month and a cancelled load both leave the grid empty.
    if (result == TDataLogTable::TLoadResult::Loaded) {
        FTable = std::move(loaded);
        StringGrid1->SetSource(FTable.get());
    }
    // The rows are in file order: no arrow until the next sort.
    StringGrid1->ShowSortArrow(-1, false);
    lblSortDebug->setVisible(DebugShow);
    lblSortDebug->setText(SortDebugText(FSortCol, FSortDir));
}

// A click on the column sorted last flips the direction; another column keeps it. From column 3,
// direction 0, a click on 3 gives (3, 1), and then a click on 5 gives (5, 1). The range test also
// keeps the cast to uint8_t from cutting a column number.
void TFrmDataLog::SortByColumn(int col) {
    if (FWork->Busy() || col < 0 || col >= DataColumnCount)
        return;
    const uint8_t oldCol = FSortCol, oldDir = FSortDir;
    if (col == FSortCol)
        FSortDir = FSortDir == 0 ? 1 : 0;
    else
        FSortCol = uint8_t(col);
    // The new order is worked out beside the table, as a list of row numbers, and taken over by
    // SetRows only when complete. It stays empty when the job fails, which puts the old column and
    // direction back.
    std::optional<std::vector<uint32_t>> rows;
    SetBusy(true, SortingText);
    if (!FWork->Run([&](TJobProgress& p) { rows = FTable->SortedRows(FSortCol, FSortDir == 1, p); },
                    [this](int64_t pos, int64_t max) { ShowWorkProgress(pos, max); }))
        Prompts.Tell(this, QString::fromStdString(FWork->Error()));
    SetBusy(false, SortingText);
    QTimer::singleShot(0, this, &TFrmDataLog::CloseIfAsked);
    if (rows) {
        FTable->SetRows(std::move(*rows));
        StringGrid1->Reload();
    } else {
        // Cancelled: the rows keep the order the arrow shows.
        FSortCol = oldCol;
        FSortDir = oldDir;
    }
    StringGrid1->ShowSortArrow(FSortCol, FSortDir == 1);
    lblSortDebug->setVisible(DebugShow);
    lblSortDebug->setText(SortDebugText(FSortCol, FSortDir));
}

void TFrmDataLog::btnSearchClick() {
    // The test is needed although SetBusy disables the buttons: MonthDeleted calls this slot too.
    if (!FWork->Busy())
        Load();
}

void TFrmDataLog::btnExportClick() {
    if (FWork->Busy())
        return;
    ExportGridToCsv(this, *FTable, FProgress, *FWork, Prompts);
    // The file is checked once the export no longer holds FWork, as CheckMonthFile returns at once
    // while it is busy. A close asked for during the export waits until the last line.
    CheckMonthFile(true);
    CloseIfAsked();
}

void TFrmDataLog::CheckMonthFile(bool duringExport) {
    // FChartOpen matters because the timer goes on ticking in the chart's event loop, and the
    // chart was built on a reference to the table replaced below.
    if (FWork->Busy() || FChartOpen || !FTable->FileChanged())
        return;
    // What is gone is not shown again: the grid empties before the question.
    FTable = std::make_unique<TDataLogTable>(UserPara.Language);
    StringGrid1->SetSource(FTable.get());
    StringGrid1->ShowSortArrow(-1, false);
    if (Prompts.Ask(this, CurrentText(duringExport ? MonthChangedInExportText : MonthChangedText),
                    CurrentText(MonthChangedCaption)))
        Load();
}

void TFrmDataLog::btnChartClick() {
    if (FWork->Busy())
        return;
    TDataSeriesIndex index;
    SetBusy(true, LoadingText);
    if (!FWork->Run([&](TJobProgress& p) { index = IndexDataSeries(*FTable, p); },
                    [this](int64_t pos, int64_t max) { ShowWorkProgress(pos, max); }))
        Prompts.Tell(this, QString::fromStdString(FWork->Error()));
    SetBusy(false, LoadingText);
    // The user wanted the window closed while the index was built, so no chart is opened.
    if (FCloseWhenIdle) {
        CloseIfAsked();
        return;
    }
    // The filter's address is taken when the index has it. Otherwise the loop takes the first
    // address of the index and stops, since units is then no longer empty: with 3 and 5 indexed,
    // filter 5 gives 5, and filter 7 or none gives the first entry. An empty index leaves units
    // empty.
    std::vector<uint8_t> units;
    const TRecFilter filter = Filter();
    if (filter.Addr != 0 && index.ByAddress.count(uint8_t(filter.Addr)) != 0)
        units.push_back(uint8_t(filter.Addr));
    for (auto it = index.ByAddress.begin(); units.empty() && it != index.ByAddress.end(); ++it)
        units.push_back(it->first);
    const int current = StringGrid1->currentIndex().column();
    // Without a current cell the column is -1, which falls outside the range and gives
    // FirstChartCol.
    const int col = current >= FirstChartCol && current <= LastChartCol ? current : FirstChartCol;
    TFrmDataChart chart(*FTable, index, units, col, this);
    chart.Prompts = Prompts;
    FChartOpen = true;
    RunChart(chart);
    FChartOpen = false;
    // Makes up for the ticks skipped while the chart was open.
    CheckMonthFile();
}

void TFrmDataLog::btnSetClick() {
    RunLogSetting(this);
}

void TFrmDataLog::btnDelClick() {
    RunDeleteMonth(this);
}

void TFrmDataLog::closeEvent(QCloseEvent* event) {
    // The work reads this window's table: it stops first, and the window
    // closes when it has.
    if (FWork->Busy()) {
        FWork->Cancel();
        FCloseWhenIdle = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc arrives here without a close event, so the same wait is needed as in closeEvent.
void TFrmDataLog::reject() {
    if (FWork->Busy()) {
        FWork->Cancel();
        FCloseWhenIdle = true;
        return;
    }
    QDialog::reject();
}

void TFrmDataLog::CloseIfAsked() {
    if (FCloseWhenIdle) {
        // Cleared first, so a second queued call finds nothing to do. The base class's reject is
        // called directly, past the Busy test of the override.
        FCloseWhenIdle = false;
        QDialog::reject();
    }
}
