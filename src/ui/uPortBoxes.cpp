/*
 * Builds the card that shows one port on the interface sheet: a kind picture, a bold title, a
 * parameter line, a filter line and a state light that starts hidden. Create picks the card
 * subclass from the port's dynamic type and stores the card in the port's Box field; the
 * destructor clears that field only if it still points at this card. Each subclass supplies only
 * ParamText, and Refresh reads the parameters and the filter again. Left clicks and the Delete key
 * go to the OnClick and OnDeleteKey callbacks, which the owner of the card sets.
 */
#include "uPortBoxes.h"

#include "uComPort.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uShape.h"
#include "uUDPPort.h"
#include "uURLPort.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// The 44 x 12 kind picture: a built-in image when there is one, else a small drawn tag.
QPixmap KindPicture(int kind)
{
    // Both arrays have four entries, so kind must be between 0 and 3.
    static const char *names[] = {"", "COM", "UDP", "URL"};
    static const int colors[] = {0, 0x8A5A2B, 0x2B7A3A, 0x2B4A9A};
    // Example: kind 2 looks for ":/pictures/44x12_UDP.png". If that pixmap is null, a rounded tag
    // in the kind's colour with the name in bold white 9 px text is drawn instead.
    const QString name = QLatin1String(names[kind]);
    QPixmap image(QStringLiteral(":/pictures/44x12_") + name + QStringLiteral(".png"));
    if (!image.isNull())
        return image;
    QPixmap tag(44, 12);
    tag.fill(Qt::transparent);
    QPainter p(&tag);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(colors[kind]));
    p.drawRoundedRect(QRectF(0.5, 0.5, 43, 11), 3, 3);
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans")});
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 44, 12), Qt::AlignCenter, name);
    return tag;
}

QLabel *BoxLabel(QWidget *parent, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    // Clicks on the labels belong to the box.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

TPortBox::TPortBox(int kind, TNKPort *port, QWidget *parent)
    : QFrame(parent), Kind(kind), Port(port)
{
    setObjectName(QStringLiteral("PortBox"));
    // Click focus lets a click make the box the focus widget, so keyPressEvent can receive Delete
    // afterwards.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    SetBackground(NormalColor);
    QPalette pal = palette();
    // WindowText colours the 1 px box frame; the labels get their own palettes below.
    pal.setColor(QPalette::WindowText, ToQColor(0x9A9A9A));
    setPalette(pal);

    Icon = BoxLabel(this);
    Icon->setPixmap(KindPicture(kind));
    Title = BoxLabel(this);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    ParamLine = BoxLabel(this);
    // Create sets only the parameter line, so this text stays until Refresh sets the filter line.
    FilterLine = BoxLabel(this, QStringLiteral("50 - 999"));
    QFont small = FilterLine->font();
    // One point smaller but never below 7: 9 becomes 8 and 7 stays 7. A font sized in pixels
    // reports -1 points and therefore gets 7.
    small.setPointSize(std::max(7, small.pointSize() - 1));
    FilterLine->setFont(small);
    for (QLabel *l : {Title, ParamLine, FilterLine}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, ToQColor(l == FilterLine ? 0x505050 : 0x000000));
        l->setPalette(lp);
    }
    StateLight = new TShape(this);
    StateLight->setObjectName(QStringLiteral("StateLight"));
    StateLight->SetPenColor(0x606060);
    StateLight->hide();
    SetTitleFromLanguage();
    // The child widgets are placed by resizeEvent, not here.
    resize(300, BoxHeight);
}

TPortBox::~TPortBox()
{
    if (Port && Port->Box == this)
        Port->Box = nullptr;
}

// Returns nullptr, without touching the port, when the port is null or none of the three kinds.
// ParamText is virtual, so the parameter line is filled here after construction, where the call
// reaches the subclass.
TPortBox *TPortBox::Create(TNKPort *port, QWidget *parent)
{
    TPortBox *box = nullptr;
    if (auto *com = dynamic_cast<TComPort *>(port))
        box = new TPBCom(com, parent);
    else if (auto *udp = dynamic_cast<TUDPPort *>(port))
        box = new TPBUDP(udp, parent);
    else if (auto *url = dynamic_cast<TURLPort *>(port))
        box = new TPBURL(url, parent);
    if (box) {
        port->Box = box;
        box->ParamLine->setText(box->ParamText());
    }
    return box;
}

// The title ends 30 px before the right edge to leave room for the light. Example: with w = 300
// the title spans 58 to 270 and the light spans 278 to 292.
void TPortBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w = width();
    Icon->setGeometry(8, 9, 44, 12);
    Title->setGeometry(58, 4, w - 58 - 30, 20);
    ParamLine->setGeometry(8, 24, w - 16, 18);
    FilterLine->setGeometry(8, 42, w - 16, 16);
    StateLight->setGeometry(w - 22, 7, 14, 14);
}

void TPortBox::SetBackground(int bgr)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(bgr));
    setPalette(pal);
}

void TPortBox::SetSelected(bool selected) { SetBackground(selected ? SelectedColor : NormalColor); }

// Any other kind leaves the title unchanged; the constructor calls this once.
void TPortBox::SetTitleFromLanguage()
{
    switch (Kind) {
    case KindCom:
        Title->setText(ResStr("uinterfacesheet.spbseriell", "Serielle Schnittstelle"));
        break;
    case KindUDP:
        Title->setText(ResStr("uinterfacesheet.spbudp", "IP/UDP Socket"));
        break;
    case KindURL:
        Title->setText(ResStr("uinterfacesheet.spburl", "URL-Anfrage"));
        break;
    default:
        break;
    }
}

// Empty when there is no port or the filter is off. Otherwise it gives e.g. "50 - 999" for a
// minimum of 50 and a maximum of 999.
QString TPortBox::FilterText() const
{
    if (!Port || !Port->FilterActive)
        return {};
    return QString::number(Port->FilterMin) + QStringLiteral(" - ") +
           QString::number(Port->FilterMax);
}

// Does nothing when the box has no port.
void TPortBox::Refresh()
{
    if (!Port)
        return;
    ParamLine->setText(ParamText());
    FilterLine->setText(FilterText());
}

void TPortBox::ShowStateLight(bool visible, int color, const QString &why)
{
    StateLight->SetBrushColor(color);
    StateLight->setVisible(visible);
    // A red light without a reason leaves the user guessing; the reason goes where the mouse is.
    const QString tip = visible ? why : QString();
    // Both the light and the whole box get the tip; hiding the light clears both tips.
    StateLight->setToolTip(tip);
    setToolTip(tip);
}

void TPortBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        // Taken here: passed on, the click would reach the port area and clear the selection.
        event->accept();
        OnClick(this);
        return;
    }
    QFrame::mousePressEvent(event);
}

void TPortBox::keyPressEvent(QKeyEvent *event)
{
    // Delete is handled only when a callback is set; every other key goes to QFrame.
    if (event->key() == Qt::Key_Delete && OnDeleteKey) {
        OnDeleteKey();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Kinds

TPBCom::TPBCom(TComPort *port, QWidget *parent) : TPortBox(KindCom, port, parent) {}

// The cast holds because the constructor accepts only a TComPort.
TComPort *TPBCom::ComPort() const { return static_cast<TComPort *>(Port); }

QString TPBCom::ParamText() const
{
    const TComPort *p = ComPort();
    // Example: a port named P at 9600 baud gives "P | 9600 |".
    return p->PortName + QStringLiteral(" | ") + QString::number(p->BaudRate) + QStringLiteral(" |");
}

TPBUDP::TPBUDP(TUDPPort *port, QWidget *parent) : TPortBox(KindUDP, port, parent) {}

TUDPPort *TPBUDP::UDPPort() const { return static_cast<TUDPPort *>(Port); }

QString TPBUDP::ParamText() const
{
    const TUDPPort *p = UDPPort();
    // Local and remote address/port pairs, e.g. "A /1 | B /2 |".
    return p->LocalAddress + QStringLiteral(" /") + p->LocalPort + QStringLiteral(" | ") +
           p->RemoteAddress + QStringLiteral(" /") + p->RemotePort + QStringLiteral(" |");
}

TPBURL::TPBURL(TURLPort *port, QWidget *parent) : TPortBox(KindURL, port, parent) {}

TURLPort *TPBURL::URLPort() const { return static_cast<TURLPort *>(Port); }

QString TPBURL::ParamText() const { return URLPort()->URL; }
