/*
 * Builds the widgets of the real-time view: an inner tab control with the data and sketch pages
 * above a strip with the switch and alarm groups. The constructor calls one builder for each part;
 * a builder returns its widget without a parent, and the layout or tab control it is added to
 * takes ownership. Pointers to the parts that change later are kept in members, while other labels
 * are reachable only by object name. Voltage scales and language are applied last, when all
 * widgets exist.
 */
#include "app/RealTimeView.h"

#include "ui/AngularGauge.h"
#include "ui/FlowPipe.h"
#include "ui/InstrumentColours.h"
#include "ui/LedBar.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// Building the page; the refresh steps are in RealTimeViewShow.cpp.

namespace {
using namespace InstrumentColours;

// Load bar: 0 to 150 %, one segment per 5 %.
const std::vector<TScaleSection> LoadSections = {
    {0, 100, SectionNormal}, {100, 125, SectionLow}, {125, 150, SectionHigh}};

const char* const ReadoutStyle = "QLabel { background: #161c22; color: #e1f5e8; "
                                 "border: 1px solid #5a626a; border-radius: 3px; "
                                 "padding: 1px 5px; font-weight: bold; }";

// Object names of the seven pictures, in TDiagramMode order.
const char* const AnimationNames[DiagramModeCount] = {
    "aniStandby", "aniOnline", "aniBypass", "aniBattery", "aniEconomy", "aniTest", "aniFault"};

// The label has no parent yet, so the caller must put it in a layout or give it one. The object
// name matters as much as the pointer: several captions are not kept in a member and can be found
// only by that name.
QLabel* NewLabel(const char* name, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setAlignment(align);
    return label;
}

// Right alignment keeps the last digit in place while a value changes; callers that show a word, a
// code or a centred figure override it afterwards.
QLabel* NewReadout(const char* name) {
    QLabel* label = NewLabel(name, Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QLatin1String(ReadoutStyle));
    return label;
}

void MakeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}
} // namespace

TRealTimeView::TRealTimeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RealTimeView"));
    pgInner = new QTabWidget(this);
    pgInner->setObjectName(QStringLiteral("pgInner"));
    tsData = BuildDataPage();
    tsSketchMap = BuildSketchPage();
    // The tabs start with empty captions, and the order of these two calls fixes the indexes: 0 is
    // the data page, 1 the sketch page.
    pgInner->addTab(tsData, QString());
    pgInner->addTab(tsSketchMap, QString());

    auto* strip = new QWidget(this);
    // The strip keeps its height, so a taller window gives all its extra room to the tab pages,
    // which have the only stretch in the outer layout.
    strip->setFixedHeight(118);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(BuildSwitchGroup(), 0);
    stripLayout->addWidget(BuildAlarmGroup(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(pgInner, 1);
    layout->addWidget(strip, 0);
    ApplyVoltScales(TVoltClass::Mains220); // until a unit tells otherwise
    ApplyLanguage(FLanguage);
}

// Lays out two rows of three gauges with the load panel at their right and four value panels
// below. FGaugeCaptions holds the input captions at 0 to 2 and the output captions at 3 to 5: for
// i = 1, lblInputB goes to entry 1 and lblOutputB to entry 4.
QWidget* TRealTimeView::BuildDataPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsData"));
    auto* gauges = new QGridLayout;
    gauges->setSpacing(4);
    const char* const inputNames[3][2] = {
        {"lblInputA", "gagInputA"}, {"lblInputB", "gagInputB"}, {"lblInputC", "gagInputC"}};
    const char* const outputNames[3][2] = {
        {"lblOutputA", "gagOutputA"}, {"lblOutputB", "gagOutputB"}, {"lblOutputC", "gagOutputC"}};
    for (int i = 0; i < 3; ++i) {
        gauges->addWidget(BuildGaugeCell(inputNames[i][0], inputNames[i][1], FInputGauges[i],
                                         FGaugeCaptions[i]),
                          0, i);
        gauges->addWidget(BuildGaugeCell(outputNames[i][0], outputNames[i][1], FOutputGauges[i],
                                         FGaugeCaptions[i + 3]),
                          1, i);
    }
    auto* upper = new QHBoxLayout;
    upper->addLayout(gauges, 1);
    upper->addWidget(BuildLoadPanel(), 0);

    FDcInputVolt = BuildValuePanel({"pnlDcInputVolt", "lblDcInputVoltTitle", "txtDcInputVolt"},
                                   QStringLiteral("V"));
    FOutputFreq = BuildValuePanel({"pnlOutputFreq", "lblOutputFreqTitle", "txtOutputFreq"},
                                  QStringLiteral("Hz"));
    FSupportTime = BuildValuePanel({"pnlSupportTime", "lblSupportTimeTitle", "txtSupportTime"},
                                   QStringLiteral("Minute"));
    FBattCapacity = BuildValuePanel({"pnlBattCapacity", "lblBattCapacityTitle", "txtBattCapacity"},
                                    QStringLiteral("%"));
    auto* panels = new QHBoxLayout;
    panels->setSpacing(4);
    // The list holds pointers to the members, so no panel record is copied; the equal stretch
    // gives the four panels equal shares of the width.
    for (const TValuePanel* panel : {&FDcInputVolt, &FOutputFreq, &FSupportTime, &FBattCapacity})
        panels->addWidget(panel->Panel, 1);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(upper, 1);
    layout->addLayout(panels, 0);
    return page;
}

// Hands back the new gauge and caption through the two references, which are the caller's array
// entries; the returned cell only holds them together. The gauge has the stretch, so the caption
// keeps its natural height.
QWidget* TRealTimeView::BuildGaugeCell(const char* captionName, const char* gaugeName,
                                       TAngularGauge*& gauge, QLabel*& caption) {
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    caption = NewLabel(captionName, Qt::AlignCenter);
    MakeBold(caption);
    gauge = new TAngularGauge;
    gauge->setObjectName(QLatin1String(gaugeName));
    layout->addWidget(caption, 0);
    layout->addWidget(gauge, 1);
    return cell;
}

QWidget* TRealTimeView::BuildLoadPanel() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("pnlLoad"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FLoadTitle = NewLabel("lblLoadTitle", Qt::AlignCenter);
    MakeBold(FLoadTitle);
    auto* bars = new QGridLayout;
    bars->setHorizontalSpacing(6);
    bars->setVerticalSpacing(2);
    const char* const captionNames[3] = {"lblLoadA", "lblLoadB", "lblLoadC"};
    const char* const barNames[3] = {"barLoadA", "barLoadB", "barLoadC"};
    const char* const textNames[3] = {"txtLoadA", "txtLoadB", "txtLoadC"};
    for (int i = 0; i < 3; ++i) {
        FLoadBars[i] = new TLedBar;
        FLoadBars[i]->setObjectName(QLatin1String(barNames[i]));
        // 150 % over 30 segments makes 5 % each, so the section limits at 100 and 125 fall exactly
        // on the ends of segments 20 and 25. A changed range or segment count should keep the
        // limits on such edges, or one segment would straddle two colours.
        FLoadBars[i]->SetScale(0, 150, 30);
        FLoadBars[i]->SetSections(LoadSections);
        FLoadBars[i]->SetMarks({{150, QStringLiteral("150%")}, {100, QStringLiteral("100%")}});
        FLoadTexts[i] = NewReadout(textNames[i]);
        FLoadTexts[i]->setAlignment(Qt::AlignCenter);
        bars->addWidget(FLoadBars[i], 0, i, Qt::AlignHCenter);
        FLoadCaptions[i] = NewLabel(captionNames[i], Qt::AlignCenter);
        bars->addWidget(FLoadCaptions[i], 1, i);
        bars->addWidget(FLoadTexts[i], 2, i);
    }
    // Only the row of bars grows with the panel; the captions and figures below keep their height.
    bars->setRowStretch(0, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(FLoadTitle, 0);
    layout->addLayout(bars, 1);
    return panel;
}

// Returns the frame, which the caller must place in a layout, and the label that receives the
// value. The title and unit labels are not returned and are reached by name: the unit's name is
// the panel's plus "Unit", as in pnlSupportTimeUnit.
TRealTimeView::TValuePanel TRealTimeView::BuildValuePanel(const TPanelNames& names,
                                                          const QString& unit) {
    auto* panel = new QFrame;
    panel->setObjectName(QLatin1String(names.Panel));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QLabel* title = NewLabel(names.Title, Qt::AlignCenter);
    QLabel* value = NewReadout(names.Value);
    auto* unitLabel = new QLabel(unit);
    // A unit in words follows the language through the caption table.
    unitLabel->setObjectName(QLatin1String(names.Panel) + QStringLiteral("Unit"));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(value, 1);
    row->addWidget(unitLabel, 0);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(5, 3, 5, 4);
    layout->setSpacing(2);
    layout->addWidget(title);
    layout->addLayout(row);
    return {panel, value};
}

// Stacks the seven pictures in one fixed area, with the state text above, the code group beside it
// and a hidden label below. The pictures have no layout: each lies at the area's top left corner
// and starts hidden.
QWidget* TRealTimeView::BuildSketchPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSketchMap"));
    stComStatus = NewLabel("stComStatus", Qt::AlignCenter);
    QFont big = stComStatus->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    stComStatus->setFont(big);
    // Holds the row at the height of the enlarged font, so the picture below does not move up
    // while the text is empty.
    stComStatus->setMinimumHeight(QFontMetrics(big).height() + 6);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("pnlAnimation"));
    area->setFixedSize(TSingleLineDiagram::PictureWidth, TSingleLineDiagram::PictureHeight);
    // A plain child widget does not paint its own background by default; without this the dark
    // palette colour set below would not show.
    area->setAutoFillBackground(true);
    QPalette dark = area->palette();
    dark.setColor(QPalette::Window, MimicBackground);
    area->setPalette(dark);
    for (int i = 0; i < DiagramModeCount; ++i) {
        // The loop index is cast to the mode, so the enumerators must run from 0 without gaps and
        // AnimationNames must follow the same order.
        FAnimations[i] = new TSingleLineDiagram(TDiagramMode(i), area);
        FAnimations[i]->setObjectName(QLatin1String(AnimationNames[i]));
        FAnimations[i]->hide();
    }
    // Created last, so it lies over the battery branch of every picture.
    PipCharge = new TFlowPipe(Qt::Vertical, area);
    PipCharge->setObjectName(QStringLiteral("PipCharge"));
    // The rectangle is in picture coordinates, and it fits here because the pictures lie at the
    // area's origin.
    PipCharge->setGeometry(TSingleLineDiagram::BatteryBranchRect());

    lblUpsState = NewLabel("lblUpsState");
    lblUpsState->hide();

    // The state text over the picture, the code words beside it; the whole
    // held in the middle of the page, also of a maximised window.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->addWidget(stComStatus, 0, 1);
    grid->addWidget(area, 1, 1);
    QWidget* codes = BuildCodeGroup();
    grid->addWidget(codes, 1, 2, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(lblUpsState, 2, 1);
    // Equal stretch in the empty columns 0 and 3 centres the picture and the code group as one
    // block.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    // Narrowing the code group moves nothing.
    grid->setColumnMinimumWidth(2, codes->width());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    // Spare height is shared 1 to 2, which puts the block a little above the middle: of 90 spare
    // pixels about 30 go above it and 60 below.
    layout->addStretch(1);
    layout->addLayout(grid);
    layout->addStretch(2);
    return page;
}

QWidget* TRealTimeView::BuildCodeGroup() {
    // Fixed places, so that narrowing the group leaves the third column
    // outside it.
    auto* group = new QFrame;
    group->setObjectName(QStringLiteral("grpCode"));
    group->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The size applies at once, so BuildSketchPage can already read a width of 222 here, before
    // any layout has run. The second column ends at 88 + 78 = 166 and the third starts at 172; a
    // width between the two cuts off just the system codes.
    group->setFixedSize(222, 62);
    grpCode = group;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size; taking the view's keeps the codes as large as
    // the other texts.
    mono.setPointSizeF(font().pointSizeF());
    struct TPlace {
        // Points to the member itself, so that the loop below can store the new label in it.
        QLabel** Label;
        const char* Name;
        QRect Rect;
    };
    const TPlace places[] = {
        {&lblCMMState, "lblCMMState", {6, 7, 78, 22}},
        {&lblINVState, "lblINVState", {88, 7, 78, 22}},
        {&lbSysState, "lbSysState", {172, 7, 44, 22}},
        {&lblCMMAlarm, "lblCMMAlarm", {6, 33, 78, 22}},
        {&lblINVAlarm, "lblINVAlarm", {88, 33, 78, 22}},
        {&lbSysAlarm, "lbSysAlarm", {172, 33, 44, 22}},
    };
    for (const TPlace& place : places) {
        QLabel* label = NewReadout(place.Name);
        // No layout adopts these labels, so the group must be made their parent here; it then owns
        // them, and their rectangles count from its corner.
        label->setParent(group);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(mono);
        label->setGeometry(place.Rect);
        *place.Label = label;
    }
    return group;
}

QWidget* TRealTimeView::BuildSwitchGroup() {
    grpSwitch = new QGroupBox;
    grpSwitch->setObjectName(QStringLiteral("grpSwitch"));
    auto* grid = new QGridLayout(grpSwitch);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const QString on = QStringLiteral("ON"), off = QStringLiteral("OFF");
    const QString close = QStringLiteral("Close"), open = QStringLiteral("Open");
    // The order is fixed: 0 input, 1 bypass, 2 output, 3 maintenance bypass. It decides both the
    // grid row and the index by which a row is reached later.
    FSwitchRows = {BuildSwitchRow("lblInputSwitch", close, open),
                   BuildSwitchRow("lblBypassSwitch", on, off),
                   BuildSwitchRow("lblOutputSwitch", on, off),
                   BuildSwitchRow("lblMaintBypassSwitch", close, open)};
    for (int r = 0; r < 4; ++r) {
        const TSwitchRow& row = FSwitchRows[r];
        grid->addWidget(row.Caption, r, 0);
        grid->addWidget(row.On, r, 1);
        grid->addWidget(row.Slash, r, 2);
        grid->addWidget(row.Off, r, 3);
    }
    // Row 0 stays built but hidden, so the other rows keep their indexes, and a grid row with only
    // hidden widgets takes no height. Hiding each label explicitly keeps it hidden when the window
    // is shown.
    for (QLabel* label :
         {FSwitchRows[0].Caption, FSwitchRows[0].On, FSwitchRows[0].Slash, FSwitchRows[0].Off})
        label->hide();
    FInputSupplyText = NewReadout("txtInputSupply");
    FUpsSupplyText = NewReadout("txtUpsSupply");
    for (QLabel* text : {FInputSupplyText, FUpsSupplyText}) {
        text->setAlignment(Qt::AlignCenter);
        // A short text cannot make the group narrower than this, which steadies the alarm list
        // beside it.
        text->setMinimumWidth(112);
    }
    grid->addWidget(NewLabel("lblInputSupply"), 4, 0);
    grid->addWidget(FInputSupplyText, 4, 1, 1, 3);
    grid->addWidget(NewLabel("lblUpsSupply"), 5, 0);
    grid->addWidget(FUpsSupplyText, 5, 1, 1, 3);
    // The empty row below the last one takes the spare height, so the rows stay together at the
    // top.
    grid->setRowStretch(6, 1);
    return grpSwitch;
}

// The four labels have no parent until BuildSwitchGroup adds them to its grid, so a row built here
// must always be placed.
TRealTimeView::TSwitchRow TRealTimeView::BuildSwitchRow(const char* captionName, const QString& on,
                                                        const QString& off) {
    TSwitchRow row{NewLabel(captionName), new QLabel(on), new QLabel(QStringLiteral("/")),
                   new QLabel(off)};
    return row;
}

QWidget* TRealTimeView::BuildAlarmGroup() {
    grpAlarm = new QGroupBox;
    grpAlarm->setObjectName(QStringLiteral("grpAlarm"));
    FAlarmList = new QPlainTextEdit;
    FAlarmList->setObjectName(QStringLiteral("memAlarm"));
    FAlarmList->setReadOnly(true);
    // A scroll bar that is always there keeps the text area's width the same for short and long
    // lists.
    FAlarmList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each line of text stays on one row; one that is too wide is reached by scrolling sideways.
    FAlarmList->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette red = FAlarmList->palette();
    // The Text role colours what the edit field writes; the group's title keeps its normal colour.
    red.setColor(QPalette::Text, QColor(206, 32, 32));
    FAlarmList->setPalette(red);
    auto* layout = new QVBoxLayout(grpAlarm);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(FAlarmList);
    return grpAlarm;
}
