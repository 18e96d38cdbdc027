#include "ui/dialogs/SplashFormUnit.h"

#include "model/Globals.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "settings/Config.h"
#include "ui/widgets/Artwork.h"

#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace {

TSplashForm *g_splash = nullptr;

void releaseSplash();

// Passes every box on, after taking the splash away.
class SplashGuard : public IMessageBox {
public:
    IMessageBox *inner = nullptr;
    void show(const QString &caption, const QString &text, MsgIcon icon) override {
        IMessageBox *target = inner;
        releaseSplash();
        target->show(caption, text, icon);
    }
    MsgAnswer ask(const QString &caption, const QString &text, MsgButtons buttons,
                  MsgIcon icon) override {
        IMessageBox *target = inner;
        releaseSplash();
        return target->ask(caption, text, buttons, icon);
    }
};
SplashGuard g_guard;

void releaseSplash() {
    if (!g_splash)
        return;
    if (&MessageBoxService() == &g_guard)
        SetMessageBoxService(g_guard.inner);
    g_guard.inner = nullptr;
    TSplashForm *splash = g_splash;
    g_splash = nullptr;
    splash->close();
    delete splash;
}

} // namespace

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Tarnwick, loading ..."));
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing it must never count as the last window of the program closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::gray);
    setPalette(pal);
    setFixedSize(500, 279);
    Image1 = new TArtwork(TArtwork::Splash, this);
    Image1->setGeometry(0, 0, 500, 279);
    Image1->setAccessibleName(QStringLiteral("Tarnwick is loading"));
}

QPoint SplashPosition(const TConfig &config, const QRect &workArea, const QSize &splashSize) {
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    // Integer division rounds toward zero, as the placement rule asks.
    if (config.FirstRun)
        return QPoint((right - config.Width) / 2 + (config.Width - splashSize.width()) / 2,
                      (bottom - config.Height) / 2 + (config.Height - splashSize.height()) / 2);
    return QPoint(config.Left + (config.Width - splashSize.width()) / 2,
                  config.Top + (config.Height - splashSize.height()) / 2);
}

void ShowSplash(const QRect &workArea) {
    if (g_splash)
        return;
    TraceStep(QStringLiteral("show splash"));
    g_splash = new TSplashForm;
    g_splash->move(SplashPosition(Config, workArea, g_splash->size()));
    g_guard.inner = &MessageBoxService();
    SetMessageBoxService(&g_guard);
    g_splash->show();
    g_splash->raise();
    // The time on screen counts from when the window manager has put it there,
    // which may be some way behind show(); half a second at most.
    for (int i = 0; i < 50 && g_splash->windowHandle() && !g_splash->windowHandle()->isExposed();
         ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!g_splash)
        return; // a box took it away meanwhile
    g_splash->repaint();
    SplashShownAt = TickCount();
}

void CloseSplash() {
    if (!g_splash)
        return;
    TraceStep(QStringLiteral("Closing Splash"));
    // Events are served meanwhile; the thread sleeps in the event loop until the
    // timer or an event wakes it, never spinning.
    for (;;) {
        if (!g_splash)
            return; // a box took it away meanwhile
        const uint32_t elapsed = TickCount() - SplashShownAt;
        if (elapsed > 1500)
            break;
        QEventLoop loop;
        QTimer::singleShot(int(1501 - elapsed), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    releaseSplash();
    TraceStep(QStringLiteral("splash window closed"));
}

TSplashForm *SplashForm() {
    return g_splash;
}
