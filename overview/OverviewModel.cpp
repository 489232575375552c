/*
 * Compares each refresh with the one before and turns the difference into a model reset, a
 * dataChanged signal or a returned row number. Show replaces the tiles and drops the cached texts
 * of rows that changed; TextsAt builds them again through TileTexts. FTiles, FSince and FTexts
 * share one row index and change length together, inside a reset only.
 */
#include "overview/OverviewModel.h"

#include "ui/ViewNumbers.h"

#include <algorithm>

namespace {

constexpr TTextPair LoadCaption = {"负载", "Load"};
constexpr TTextPair BatteryCaption = {"电池", "Battery"};
constexpr TTextPair InputCaption = {"输入", "In"};
constexpr TTextPair OutputCaption = {"输出", "Out"};
constexpr TTextPair LastReplyCaption = {"上次应答", "Last reply"};

QString Pick(const TTextPair& text, uint8_t language) {
    return QString::fromUtf8(PickText(text, language));
}

// "Load 45 %"; "Load --" for a unit without a reading.
QString FigureLine(const TTextPair& caption, uint8_t language, bool shown, double value,
                   int decimals, const char* unit) {
    return Pick(caption, language) + u' ' +
           (shown ? FixedText(value, decimals) + u' ' + QLatin1String(unit) : QStringLiteral("--"));
}

bool SameUnits(const std::vector<TOverviewTile>& a, const std::vector<TOverviewTile>& b) {
    // Different lengths compare unequal, so after a match each new row has its old one. The same
    // units in another order do not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.Address == y.Address; });
}

} // namespace

TTileTexts TileTexts(const TOverviewTile& tile, int64_t now, uint8_t language) {
    // One flag governs all four figures, so a unit without a reading shows "--" and not the tile's
    // default numbers.
    const bool shown = tile.HasReading;
    return {
        .Name = QString::fromStdString(tile.Name),
        .Address = Pick(AddressText, language) + u' ' + QString::number(tile.Address),
        .Condition = Pick(UnitConditionText(tile.Condition), language),
        .Figures = {FigureLine(LoadCaption, language, shown, tile.LoadPct, 0, "%"),
                    FigureLine(BatteryCaption, language, shown, tile.BattCapacity, 0, "%"),
                    FigureLine(InputCaption, language, shown, tile.InputVolt, 1, "V"),
                    FigureLine(OutputCaption, language, shown, tile.OutputVolt, 1, "V")},
        .Since = Pick(LastReplyCaption, language) + u' ' +
                 QString::fromStdString(TileSinceText(tile, now, language)),
        .Accessible = QString::fromStdString(TileAccessibleName(tile, language)),
    };
}

std::vector<int> TOverviewModel::Show(std::vector<TOverviewTile> tiles, int64_t now,
                                      uint8_t language) {
    FNow = now;
    if (!SameUnits(tiles, FTiles)) {
        // The vectors, time and language must all agree before endResetModel, since views may ask
        // for data at once. The reset covers every row, so no moved rows are returned.
        beginResetModel();
        FTiles = std::move(tiles);
        FSince.clear();
        for (const TOverviewTile& tile : FTiles)
            FSince.push_back(TileSinceStep(tile, now));
        FTexts.assign(FTiles.size(), std::nullopt);
        FLanguage = language;
        endResetModel();
        return {};
    }
    const bool relabel = language != FLanguage;
    FLanguage = language;
    std::vector<int> moved;
    for (std::size_t row = 0; row < tiles.size(); ++row) {
        TOverviewTile& tile = tiles[row];
        // With the last reply at 0, refreshes at 240000 and 241000 both give 4 minutes and an
        // equal tile is skipped; at 300000 the step is 5 minutes and the row has moved.
        const TSinceStep since = TileSinceStep(tile, now);
        if (!relabel && tile == FTiles[row] && since == FSince[row])
            continue;
        // The colour follows the condition, which the announcement tells.
        const bool announce =
            relabel || tile.Condition != FTiles[row].Condition || tile.Name != FTiles[row].Name;
        // Only now may the old tile be overwritten: the comparisons above needed it.
        FTiles[row] = std::move(tile);
        FSince[row] = since;
        // Dropped before the signal, because a receiver may call data() right away and would get
        // the old texts.
        FTexts[row].reset();
        if (announce) {
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at);
        } else {
            moved.push_back(int(row));
        }
    }
    return moved;
}

const TTileTexts& TOverviewModel::TextsAt(int row) const {
    // The row is not checked here; data() does that for its callers. The reference holds until the
    // next Show that changes this row or resets the model.
    std::optional<TTileTexts>& texts = FTexts[std::size_t(row)];
    if (!texts)
        texts = TileTexts(FTiles[std::size_t(row)], FNow, FLanguage);
    return *texts;
}

int TOverviewModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(FTiles.size());
}

QVariant TOverviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TTileTexts& texts = TextsAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return texts.Name;
    case Qt::AccessibleTextRole:
        return texts.Accessible;
    case Qt::ToolTipRole:
        // Three lines: name with address and condition, the figures, the last reply.
        return QStringList{texts.Accessible, texts.Figures.join(QStringLiteral(", ")), texts.Since}
            .join(u'\n');
    default:
        return {};
    }
}
