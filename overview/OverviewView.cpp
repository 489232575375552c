/*
 * Lays out the page and keeps its tiles in step with the unit records. A change of filter, order
 * or language and the owner's own call all end in Refresh, which collects the tiles, arranges
 * them, hands them to the model and repaints the rows the model reports back. Changes made on the
 * page reuse the time and port state of the last Refresh.
 */
#include "overview/OverviewView.h"

#include "overview/OverviewModel.h"
#include "overview/TileDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {
constexpr TTextPair OverviewCaption = {"总览", "Overview"};
constexpr TTextPair AttentionCaption = {"仅显示需要关注的设备(&A)",
                                        "Only units that need &attention"};
constexpr TTextPair OrderCaption = {"排序(&O):", "&Order:"};
// Position here is the row in cbOrder, which Order() turns back into a TOverviewOrder; the two
// must change together.
constexpr TTextPair OrderTexts[] = {
    {"按地址", "By address"},
    {"按名称", "By name"},
    {"按状态（最严重在前）", "By state (worst first)"},
};

QString Pick(const TTextPair& text, uint8_t language) {
    return QString::fromUtf8(PickText(text, language));
}
} // namespace

TOverviewView::TOverviewView(QWidget* parent) : QWidget(parent), FModel(new TOverviewModel(this)) {
    setObjectName("OverviewPage");
    chkAttention = new QCheckBox(this);
    chkAttention->setObjectName("chkAttention");
    lblOrder = new QLabel(this);
    cbOrder = new QComboBox(this);
    cbOrder->setObjectName("cbOrder");
    // Empty rows fix only the count, and ApplyLanguage fills in the texts. The first row added
    // becomes current before the signal is connected, so it starts no Refresh.
    for (std::size_t i = 0; i < std::size(OrderTexts); ++i)
        cbOrder->addItem(QString());
    lblOrder->setBuddy(cbOrder);

    lvTiles = new QListView(this);
    lvTiles->setObjectName("lvTiles");
    lvTiles->setViewMode(QListView::IconMode);
    lvTiles->setFlow(QListView::LeftToRight);
    lvTiles->setWrapping(true);
    lvTiles->setResizeMode(QListView::Adjust);
    lvTiles->setMovement(QListView::Static);
    // One size hint then serves every tile; this holds because the delegate's size depends on the
    // font alone.
    lvTiles->setUniformItemSizes(true);
    lvTiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTiles->setItemDelegate(new TTileDelegate(lvTiles));
    lvTiles->setModel(FModel);

    auto* bar = new QHBoxLayout;
    bar->addWidget(chkAttention);
    bar->addStretch(1);
    bar->addWidget(lblOrder);
    bar->addWidget(cbOrder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(lvTiles, 1);

    connect(chkAttention, &QCheckBox::toggled, this, [this] { Refresh(FLastNow, FLastPortOpen); });
    connect(cbOrder, &QComboBox::currentIndexChanged, this,
            [this] { Refresh(FLastNow, FLastPortOpen); });
    // Enter on the current tile, or a double-click.
    connect(lvTiles, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit UnitChosen(FModel->TileAt(index.row()).Address);
    });
    // Must come last: it writes to the widgets and runs a first Refresh, with time 0 and the port
    // taken as closed.
    ApplyLanguage(0);
}

void TOverviewView::ApplyLanguage(uint8_t language) {
    FLanguage = language;
    chkAttention->setText(Pick(AttentionCaption, language));
    lblOrder->setText(Pick(OrderCaption, language));
    // Texts are replaced in place, so the operator's chosen order survives a change of language.
    for (int i = 0; i < cbOrder->count(); ++i)
        cbOrder->setItemText(i, Pick(OrderTexts[i], language));
    // Screen readers get the label without its mnemonic mark and colon: "&Order:" becomes "Order".
    cbOrder->setAccessibleName(lblOrder->text().remove(u'&').remove(u':'));
    lvTiles->setAccessibleName(Pick(OverviewCaption, language));
    Refresh(FLastNow, FLastPortOpen);
}

void TOverviewView::Refresh(int64_t now, bool portOpen) {
    FLastNow = now;
    FLastPortOpen = portOpen;
    std::vector<TOverviewTile> tiles = CollectTiles(portOpen);
    ArrangeTiles(tiles, Order(), chkAttention->isChecked());
    for (int row : FModel->Show(std::move(tiles), now, FLanguage))
        lvTiles->update(FModel->index(row)); // nothing to do for a tile off the screen
}

TOverviewOrder TOverviewView::Order() const {
    switch (cbOrder->currentIndex()) {
    case 1:
        return TOverviewOrder::Name;
    case 2:
        return TOverviewOrder::State;
    // Row 0, and also -1 when no row is current.
    default:
        return TOverviewOrder::Address;
    }
}
