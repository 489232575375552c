#pragma once
// A label whose text changes often (a status bar panel, a clock) in a box
// that never follows the text: its width is given and its height is that of
// one line in either script the program writes (a Chinese text, drawn with a
// fallback font, may need a taller line than a Latin one). A label whose size
// can change makes its window lay itself out again at every new text; this
// one only repaints itself.

#include <QLabel>

class TSteadyLabel : public QLabel {
    Q_OBJECT
public:
    explicit TSteadyLabel(int width, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void FitHeight();
};
