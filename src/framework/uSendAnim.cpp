#include "uSendAnim.h"

#include "uNKControls.h"
#include "uShape.h"

#include <QCoreApplication>
#include <QEvent>

void TAnim::Create(QWidget *target, int kind)
{
    if (!target)
        return;
    // A target narrower than 80 pixels starts the bar left of its own edge; the target clips it.
    Create(target, kind, QRect(target->width() - BarOffset, 0, BarWidth, BarHeight));
}

void TAnim::Create(QWidget *target, int kind, const QRect &bar)
{
    if (!target)
        return;
    auto *shape = new TShape(target);
    shape->setObjectName(QLatin1String(BarName));
    shape->SetPenClear(true);
    shape->SetBrushColor(KindColor(kind));
    shape->setGeometry(bar);
    // The bar is only a picture; clicks go to the instrument below it.
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    shape->raise();
    shape->show();
    new TAnim(shape);
}

TAnim::TAnim(TShape *bar) : QObject(bar), Bar(bar), StepWidth(bar->width() / 3)
{
    // The animation hangs on its bar and the bar on the target, so a target that goes away takes
    // both with it and no timer fires into freed memory.
    Ticker.setTimerType(Qt::PreciseTimer);
    Ticker.setInterval(TickInterval);
    connect(&Ticker, &QTimer::timeout, this, &TAnim::Tick);
    Ticker.start();
}

void TAnim::Tick()
{
    Bar->move(Bar->x() + StepWidth, Bar->y());
    if (++Steps < StepCount)
        return;
    Ticker.stop();
    Bar->hide();
    // Not deleted here: this runs inside the timeout signal of a timer that goes with the bar.
    Bar->deleteLater();
}

void TAnim::Post(TNKElement *instrument, int kind)
{
    QObject *target = TNKElement::PostTarget();
    if (instrument && target)
        QCoreApplication::postEvent(target, new TElementEvent(EventSendAnim, instrument->Id(), kind));
}

bool TAnim::HandlePosted(QEvent *event, const std::function<bool(TNKElement *)> &isOnShownSheet)
{
    if (event->type() != EventSendAnim)
        return false;
    const auto *e = static_cast<const TElementEvent *>(event);
    TNKElement *instrument = TNKElement::FromId(e->Id);
    if (instrument && (!isOnShownSheet || isOnShownSheet(instrument)))
        Create(instrument, e->Param);
    return true;
}

int TAnim::KindColor(int kind)
{
    switch (kind) {
    case KindDelivered: return 0x008000;
    case KindNotDelivered: return 0x00FFFF;
    default: return 0x0000FF;
    }
}

QList<TShape *> TAnim::RunningBars(const QWidget *target)
{
    if (!target)
        return {};
    QList<TShape *> bars;
    // A finished bar is hidden at once and freed a moment later.
    for (TShape *bar :
         target->findChildren<TShape *>(QLatin1String(BarName), Qt::FindDirectChildrenOnly))
        if (!bar->isHidden())
            bars << bar;
    return bars;
}
