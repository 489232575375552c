/*
 * Paints a tile from texts the model keeps ready and reports the one size that tiles of a font
 * share. The event filter notes the region of each viewport paint event before the view handles
 * it, and paint uses that region to skip tiles that DrawTile need not draw. Size hint and drawing
 * both take their measures from MetricsFor, so the lines drawn fit the size reported.
 */
#include "overview/TileDelegate.h"

#include "overview/OverviewModel.h"

#include <QAbstractItemView>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int Band = 6;    // the condition's colour down the left edge
// Half is taken off each side of the item: 4 insets a tile by 2, leaving 4 between neighbours.
constexpr int Margin = 4;  // between tiles
constexpr int Padding = 4; // inside a tile
// Sets the tile's height, so it must match the number of lines DrawTile steps through.
constexpr int Lines = 5;   // name, condition, two lines of figures, last reply

// Chinese glyphs come from a fallback font, often taller than the tile's own.
int LineHeight(const QFontMetrics& metrics) {
    return std::max(metrics.height(), metrics.boundingRect(QStringLiteral("负载电池")).height());
}
} // namespace

QColor ConditionColour(TUnitCondition condition) {
    switch (condition) {
    case TUnitCondition::Normal:
        return {46, 125, 50};
    case TUnitCondition::Alarm:
        return {230, 150, 0};
    case TUnitCondition::Bypass:
        return {200, 170, 0};
    case TUnitCondition::OnBattery:
        return {230, 90, 0};
    case TUnitCondition::NotCommunicating:
        return {130, 130, 130};
    case TUnitCondition::Fault:
        return {198, 40, 40};
    }
    // Reached only by a value without a case above.
    return Qt::black;
}

TTileDelegate::TTileDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), FViewport(view->viewport()) {
    // Paint events of a scrolling view arrive at its viewport, not at the view itself.
    FViewport->installEventFilter(this);
}

bool TTileDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint)
        FPainting = static_cast<QPaintEvent*>(event)->region();
    // The paint event is noted, not consumed; the view still has to receive it to draw.
    return QStyledItemDelegate::eventFilter(watched, event);
}

void TTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // FPainting describes the viewport's paint event only, so it cannot rule out a tile drawn on
    // another device.
    if (painter->device() != FViewport || FPainting.intersects(option.rect))
        DrawTile(painter, option, index);
}

void TTileDelegate::DrawTile(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The cast is unchecked: the index must come straight from a TOverviewModel, not from a proxy
    // model placed in between.
    const auto* model = static_cast<const TOverviewModel*>(index.model());
    const TTileTexts& texts = model->TextsAt(index.row());
    const QColor strong = ConditionColour(model->TileAt(index.row()).Condition);
    const QRect tile = option.rect.adjusted(Margin / 2, Margin / 2, -Margin / 2, -Margin / 2);

    // The view uses the same painter for the other tiles, so pen, brush and font are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool current = option.state & QStyle::State_HasFocus;
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(selected || current ? QPen(option.palette.highlight(), 2)
                                        : QPen(strong.darker(110), 1));
    QColor tint = strong;
    // 28 of 255 is about 11 % opaque, so the base colour has to be laid down first for the tint to
    // blend with.
    tint.setAlpha(28);
    painter->setBrush(option.palette.base());
    painter->drawRoundedRect(tile, 4, 4);
    painter->fillRect(tile.adjusted(1, 1, -1, -1), tint);
    painter->fillRect(QRect(tile.left() + 1, tile.top() + 1, Band, tile.height() - 1), strong);

    const TMetrics& metrics = MetricsFor(option.font);
    const int lineHeight = metrics.LineHeight;
    // Text starts 6 + 4 + 1 = 11 from the tile's left edge and is 15 narrower than the tile, which
    // leaves the padding of 4 on the right.
    QRect line(tile.left() + Band + Padding + 1, tile.top() + Padding,
               tile.width() - Band - 2 * Padding - 1, lineHeight);
    const QColor ink = option.palette.text().color();

    painter->setFont(option.font);
    painter->setPen(ink);
    QRect address;
    // Drawn before the name because drawText returns the space it took in `address`, and the name
    // gets what is left of the line.
    painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, texts.Address, &address);
    painter->setFont(metrics.Bold);
    const QRect nameRect = line.adjusted(0, 0, -address.width() - Padding, 0);
    // Shortened by the bold font's widths, the font it is drawn in; plain widths could let it run
    // into the address.
    painter->drawText(
        nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        metrics.BoldMetrics.elidedText(texts.Name, Qt::ElideRight, nameRect.width()));

    line.translate(0, lineHeight);
    painter->setPen(strong.darker(140));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, texts.Condition);

    painter->setFont(option.font);
    painter->setPen(ink);
    const int half = line.width() / 2;
    // Entries 0 and 1 share the first line, 2 and 3 the second. A missing entry draws as empty
    // text, and the lines still advance, so the last reply keeps its place.
    for (int i = 0; i < 4; i += 2) {
        line.translate(0, lineHeight);
        painter->drawText(line.adjusted(0, 0, -half, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          texts.Figures.value(i));
        painter->drawText(line.adjusted(half, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          texts.Figures.value(i + 1));
    }
    line.translate(0, lineHeight);
    painter->setPen(option.palette.placeholderText().color());
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, texts.Since);
    painter->restore();
}

QSize TTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return MetricsFor(option.font).TileSize;
}

// Holds one font at a time: a different font replaces the entry, so a returned reference is good
// only until the next call with another font.
const TTileDelegate::TMetrics& TTileDelegate::MetricsFor(const QFont& font) const {
    if (FMetrics && FMetrics->Font == font)
        return *FMetrics;
    // Two figures side by side, the widest of them full.
    const QFontMetrics metrics(font);
    const int figure = std::max(metrics.horizontalAdvance(QStringLiteral("Battery 100 %")),
                                metrics.horizontalAdvance(QStringLiteral("Out 230.0 V")));
    const int lineHeight = LineHeight(metrics);
    QFont bold = font;
    bold.setBold(true);
    // With a widest figure of 80, the width is 6 + 2 * (80 + 8) + 4 = 186; DrawTile's text line is
    // then 167 wide, and each half has room for the figure.
    FMetrics.emplace(TMetrics{font, bold, QFontMetrics(bold), lineHeight,
                              QSize(Band + 2 * (figure + 2 * Padding) + Margin,
                                    Lines * lineHeight + 2 * Padding + Margin)});
    return *FMetrics;
}
