#pragma once
// The overview's tiles as an item model, one row per shown unit, with the
// texts of the current language. With 252 units most tiles are off the
// screen and most changes are readings moving or the time since the last
// reply stepping on; so a tile's texts are made only when it is drawn or
// asked about, and a refresh that keeps the same units in the same order
// announces (dataChanged) only the tiles whose name or condition changed,
// what a screen reader tells. The other tiles that moved are handed back for
// the view to redraw if it shows them.

#include "overview/OverviewTile.h"

#include <QAbstractListModel>
#include <QStringList>

#include <optional>
#include <vector>

// What a tile shows.
struct TTileTexts {
    QString Name;
    QString Address;     // "Address 12" / "地址 12"
    QString Condition;   // "On battery" / "电池供电"
    QStringList Figures; // load, battery, input, output
    QString Since;       // "Last reply 8 s" / "上次应答 8 s"
    QString Accessible;  // "<name>, address <n>, <condition>"
};

[[nodiscard]] TTileTexts TileTexts(const TOverviewTile& tile, int64_t now, uint8_t language);

class TOverviewModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The tiles to show, in their order. Returns the rows whose figures or
    // time since the last reply moved without an announcement: to be drawn
    // again where they are shown.
    [[nodiscard]] std::vector<int> Show(std::vector<TOverviewTile> tiles, int64_t now,
                                        uint8_t language);

    [[nodiscard]] const TOverviewTile& TileAt(int row) const { return FTiles[std::size_t(row)]; }
    // Made at the first call after the tile moved.
    [[nodiscard]] const TTileTexts& TextsAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<TOverviewTile> FTiles;
    std::vector<TSinceStep> FSince; // each row's step of time at the last refresh
    mutable std::vector<std::optional<TTileTexts>> FTexts; // none: to be made
    int64_t FNow = 0; // the last refresh's time, which the texts are made for
    uint8_t FLanguage = 0;
};
