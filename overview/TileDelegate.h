#pragma once
// Draws an overview tile: a band in the colour of the unit's condition, the
// name and address, the condition in words (the colour is never the only
// sign), the four figures and the time since the last good reply.

#include "status/UnitCondition.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRegion>
#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemView;

[[nodiscard]] QColor ConditionColour(TUnitCondition condition);

class TTileDelegate : public QStyledItemDelegate {
public:
    // Made for its view: it watches the view's paint events.
    explicit TTileDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Draws the tile; paint calls it for the tiles in the area to paint.
    virtual void DrawTile(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;

private:
    // The list view draws every tile in the bounding rectangle of the area to
    // paint: two tiles that moved at the far ends of the screen would draw
    // all those between them. Only the tiles in the area itself are drawn
    // there (a drag picture, say, draws them all).
    QWidget* FViewport;
    QRegion FPainting;

    // Measured once per font: every tile has the same size, and the view asks
    // for it again at each change of a tile.
    struct TMetrics {
        QFont Font;
        QFont Bold; // the name's
        QFontMetrics BoldMetrics;
        int LineHeight = 0;
        QSize TileSize;
    };
    const TMetrics& MetricsFor(const QFont& font) const;

    mutable std::optional<TMetrics> FMetrics;
};
