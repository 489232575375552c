#pragma once
// A small round lamp: lit in its colour, or out (dark).

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>

class TLamp : public QWidget {
    Q_OBJECT
public:
    explicit TLamp(QColor litColour, QWidget* parent = nullptr);

    void SetLit(bool lit);
    [[nodiscard]] bool IsLit() const { return FLit; }

    [[nodiscard]] QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The face of the present state, at this device pixel ratio.
    [[nodiscard]] QPixmap DrawFace(qreal ratio) const;

    QColor FLitColour;
    bool FLit = false;
    std::array<QPixmap, 2> FFaces; // out, lit: drawn at the first repaint in each state
};
