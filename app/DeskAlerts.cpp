/*
 * Shows the state of the line in the tray and lets the tray control the main window. A timer calls
 * Refresh, which passes changed settings to the worker, sums up a new snapshot and redraws the
 * icon, tool tip and menu captions. The event filter on the window turns a close or minimize into
 * hiding while HidesToTray agrees. FClosing switches that off, so that a real exit can go through.
 */
#include "app/DeskAlerts.h"

#include "app/TrayPicture.h"
#include "config/CurrentText.h"
#include "config/ProtocolModel.h"
#include "config/UUserParaIni.h"
#include "ui/BeatTimer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

namespace {
constexpr TTextPair TxtShowWindow{"显示窗口", "Show window"};
constexpr TTextPair TxtHideWindow{"隐藏窗口", "Hide window"};
constexpr TTextPair TxtMute{"静音通知一小时", "Mute notifications for an hour"};
constexpr TTextPair TxtUnmute{"取消静音", "Unmute notifications"};
constexpr TTextPair TxtExit{"退出", "Exit"};
constexpr TTextPair TxtMutedUntil{"通知已静音至 ", "Notifications muted until "};
constexpr TTextPair TxtCommandFailed{"事件命令: ", "Event command: "};
constexpr int RefreshMs = 1000;
} // namespace

TDeskAlerts::TDeskAlerts(TDeskFeed& feed, QMainWindow& window, const std::string& commandLogPath)
    : FFeed(feed), FWindow(window), FNotifier(std::make_unique<TDesktopNotifier>()),
      FWorker(std::make_unique<TNotifyWorker>(feed, ProtocolModelName(UserPara.PortInfo.Protocol),
                                              commandLogPath)) {
    TDesktopNotifier* notifier = FNotifier.get();
    // Set before Start, so the worker has its way to the notifier from its first note.
    FWorker->ShowNote = [notifier](const TDesktopNote& note) { notifier->Post(note); };
    FTray = new QSystemTrayIcon(this);
    BuildMenu();
    // Needs the menu, as it ends in SetCaptions. It also gives the worker its settings before it
    // starts and the tray its icon before it is shown.
    Refresh();
    FWorker->Start();
    FTray->show();
    FWindow.installEventFilter(this);
    FRefresh = new TBeatTimer(this, RefreshMs);
    FRefresh->SetStride(TBeatTimer::ScreenStride);
    connect(FRefresh, &TBeatTimer::Timeout, this, &TDeskAlerts::Refresh);
    FRefresh->Start();
}

TDeskAlerts::~TDeskAlerts() {
    FWindow.removeEventFilter(this);
    // The worker's thread ends before the notifier it posts to.
    FWorker.reset();
}

void TDeskAlerts::Finish() {
    FRefresh->Stop();
    FTray->hide();
    FWorker->Finish();
}

void TDeskAlerts::BuildMenu() {
    FMenu = std::make_unique<QMenu>();
    // The actions are made without text; SetCaptions fills them in the current language.
    FShowAction = FMenu->addAction(QString(), this, &TDeskAlerts::ToggleWindow);
    FMuteAction = FMenu->addAction(QString(), this, [this] {
        if (FWorker->Muted()) {
            FWorker->Unmute();
        } else {
            FWorker->MuteForAnHour();
            // Muting also takes away the notes already on the screen.
            FNotifier->CloseAll();
        }
        Refresh();
    });
    FMenu->addSeparator();
    FExitAction = FMenu->addAction(QString(), this, [this] {
        // The window's own exit: its question, then its exit sequence.
        FClosing = true;
        // A hidden or minimized window comes up first, so that its question can be seen. With
        // FClosing set the event filter lets the close through; if the window refuses it, the flag
        // drops and later closes hide to the tray again.
        FWindow.showNormal();
        FWindow.raise();
        if (!FWindow.close())
            FClosing = false;
    });
    // The window may have been shown or hidden since the last refresh, so the captions are set
    // again as the menu opens.
    connect(FMenu.get(), &QMenu::aboutToShow, this, &TDeskAlerts::SetCaptions);
    FTray->setContextMenu(FMenu.get());
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            ToggleWindow();
    });
}

void TDeskAlerts::SetCaptions() {
    const bool shown = FWindow.isVisible() && !FWindow.isMinimized();
    FShowAction->setText(CurrentText(shown ? TxtHideWindow : TxtShowWindow));
    FMuteAction->setText(CurrentText(FWorker->Muted() ? TxtUnmute : TxtMute));
    FExitAction->setText(CurrentText(TxtExit));
}

void TDeskAlerts::Refresh() {
    // The applied language starts at 255, which differs from a real language number, so the first
    // call hands the settings over even when they equal the defaults.
    if (NotifyPara != FApplied || UserPara.Language != FAppliedLanguage) {
        FApplied = NotifyPara;
        FAppliedLanguage = UserPara.Language;
        FWorker->Apply(FApplied, FAppliedLanguage);
    }
    // Compares pointers, not contents. Holding the last snapshot in FSummed keeps its address from
    // being reused by a newer one.
    if (std::shared_ptr<const TRecordSnapshot> current = FFeed.Snapshots.Current();
        current != FSummed) {
        FSummary = SummarizeBus(*current);
        FSummed = std::move(current);
    }
    // FShown starts as Normal, so on a healthy line the first call would see no change; the null
    // icon test makes it set a picture anyway.
    if (FSummary.Worst != FShown || FTray->icon().isNull()) {
        FShown = FSummary.Worst;
        QIcon& picture = FTrayPictures[static_cast<std::size_t>(FShown)];
        if (picture.isNull())
            picture = TrayPicture(FShown);
        FTray->setIcon(picture);
    }
    QString tip = QString::fromStdString(BusSummaryText(FSummary, UserPara.Language));
    // The end time is the time now plus what is left: 3600000 ms at 23:30 shows 00:30, as QTime
    // wraps at midnight.
    if (FWorker->Muted())
        tip += "\n" + CurrentText(TxtMutedUntil) +
               QLocale().toString(QTime::currentTime().addMSecs(FWorker->MutedForMs()),
                                  QLocale::ShortFormat);
    if (const std::string failure = FWorker->CommandFailure(); !failure.empty())
        tip += "\n" + CurrentText(TxtCommandFailed) + QString::fromStdString(failure);
    FTray->setToolTip(tip);
    SetCaptions();
}

void TDeskAlerts::ToggleWindow() {
    if (FWindow.isVisible() && !FWindow.isMinimized()) {
        FWindow.hide();
        return;
    }
    FWindow.showNormal();
    FWindow.raise();
    FWindow.activateWindow();
}

// Hiding needs a visible tray icon to bring the window back. After Finish the icon is hidden, so a
// close is no longer caught.
bool TDeskAlerts::HidesToTray() const {
    return !FClosing && NotifyPara.CloseToTray && FTray->isVisible() &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

bool TDeskAlerts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FWindow && HidesToTray()) {
        if (event->type() == QEvent::Close) {
            FWindow.hide();
            // Ignored and swallowed, so the window's own close handling, with its question and
            // exit sequence, does not run.
            event->ignore();
            return true;
        }
        // Hides only after the state change has been handled; the event itself still goes on to
        // the window.
        if (event->type() == QEvent::WindowStateChange && FWindow.isMinimized())
            QTimer::singleShot(0, &FWindow, [this] { FWindow.hide(); });
    }
    return QObject::eventFilter(watched, event);
}
