// The fixed-size label: a new text repaints the label and lays out nothing
// (a plain label makes its window lay itself out again), and its height holds
// a line of either script, also after a change of font.

#include "ui/SteadyLabel.h"

#include <QHBoxLayout>
#include <QTest>

namespace {
// Counts the layout requests a widget receives.
class TLayoutRequests : public QObject {
public:
    explicit TLayoutRequests(QWidget& watched) { watched.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++Count;
        return false;
    }
};

const QString Latin = QStringLiteral("Bus cycle 21.3 s");
const QString Chinese = QString::fromUtf16(u"\u8f6e\u8be2\u5468\u671f 21.3 \u79d2");

// What a plain label of that frame and font asks for that text.
int PlainHeight(const QLabel& like, const QString& text) {
    QLabel plain(text);
    plain.setFont(like.font());
    plain.setFrameStyle(like.frameStyle());
    plain.ensurePolished();
    return plain.sizeHint().height();
}
} // namespace

class TestSteadyLabel : public QObject {
    Q_OBJECT

private slots:
    void aNewTextLaysOutNothing_data() {
        QTest::addColumn<bool>("steady");
        QTest::newRow("plain label of a fixed width: lays out") << false;
        QTest::newRow("steady label") << true;
    }

    void aNewTextLaysOutNothing() {
        QFETCH(bool, steady);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        QLabel* label = nullptr;
        if (steady) {
            label = new TSteadyLabel(180);
        } else {
            label = new QLabel;
            label->setFixedWidth(180);
        }
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        layout->addWidget(label);
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        TLayoutRequests requests(window);
        for (const QString& text : {Latin, Chinese, QString(), QStringLiteral("12:00:01")}) {
            label->setText(text);
            QCoreApplication::processEvents();
        }
        QCOMPARE(requests.Count > 0, !steady);
    }

    void holdsALineOfEitherScript() {
        TSteadyLabel label(240);
        label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        for (const QString& text : {Latin, Chinese})
            QVERIFY2(label.height() >= PlainHeight(label, text), qPrintable(text));
        const int before = label.height();
        QFont larger = label.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        label.setFont(larger);
        QVERIFY(label.height() > before);
        for (const QString& text : {Latin, Chinese})
            QVERIFY2(label.height() >= PlainHeight(label, text), qPrintable(text));
        QCOMPARE(label.width(), 240);
    }
};

QTEST_MAIN(TestSteadyLabel)
#include "test_steadylabel.moc"
