#include "ui/Lamp.h"

#include <QPainter>
#include <QPen>
#include <QRadialGradient>

TLamp::TLamp(QColor litColour, QWidget* parent) : QWidget(parent), FLitColour(litColour) {
    setFixedSize(sizeHint());
}

void TLamp::SetLit(bool lit) {
    if (lit == FLit)
        return;
    FLit = lit;
    update();
}

// The lamps blink with the line's traffic: each face is drawn once (round,
// shaded, antialiased) and copied at every repaint after.
void TLamp::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    QPixmap& face = FFaces[FLit ? 1 : 0];
    if (face.isNull() || face.devicePixelRatio() != ratio)
        face = DrawFace(ratio);
    QPainter(this).drawPixmap(0, 0, face);
}

QPixmap TLamp::DrawFace(qreal ratio) const {
    QPixmap face(size() * ratio);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bulb = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor colour = FLit ? FLitColour : QColor(72, 72, 60);
    // A highlight towards the upper left makes it read as a round lamp.
    QRadialGradient shade(bulb.center() - QPointF(2, 2), bulb.width() * 0.6);
    shade.setColorAt(0, colour.lighter(FLit ? 170 : 130));
    shade.setColorAt(1, colour);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(shade);
    painter.drawEllipse(bulb);
    return face;
}
