/*
 * Builds the interface page: on the left a scrolled column of port boxes, one per TNKPort in the
 * order of TNKPort::Ports(); on the right a stacked page for serial, UDP or URL settings, each
 * with a channel-filter group. SyncBoxes keeps the boxes in step with the port list; clicking a
 * box selects it (FSelected) and, while the router is not connected, makes it the shown box
 * (FShown) and fills its page from the port. Edits are written back into the shown box's port by
 * the Apply methods on Enter, on picking a list entry or on leaving a field, and the box's
 * parameter or filter line is updated from the port.
 */
#include "uInterfaceSheet.h"

#include "uComPort.h"
#include "uNumberText.h"
#include "uPortBoxes.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uTerminal.h"
#include "uUDPPort.h"
#include "uURLPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace {
constexpr int AreaWidth = 320;
// One letter per parity entry, in the order of ParityTexts; an entry's index selects its letter
// and back.
constexpr const char *ParityCodes = "NEOMS";   // in the order of the parity entries

// The parity field holds one character; whatever type the port keeps it in.
template <class T> QChar ParityOf(const T &value)
{
    // An empty string counts as the first parity code; a QChar is taken as is, any other type is
    // treated as a Latin-1 character code.
    if constexpr (std::is_same_v<T, QString>)
        return value.isEmpty() ? QChar(u'N') : value.at(0);
    else if constexpr (std::is_same_v<T, QChar>)
        return value;
    else
        return QChar::fromLatin1(char(value));
}

template <class T> void SetParity(T &field, QChar c)
{
    if constexpr (std::is_same_v<T, QString>)
        field = QString(c);
    else if constexpr (std::is_same_v<T, QChar>)
        field = c;
    else
        field = T(c.toLatin1());
}

QStringList ParityTexts()
{
    return {ResStr("uinterfacesheet.sintfparnone", "Keine"),
            ResStr("uinterfacesheet.sintfpareven", "Gerade"),
            ResStr("uinterfacesheet.sintfparodd", "Ungerade"),
            ResStr("uinterfacesheet.sintfparmark", "Markierung"),
            ResStr("uinterfacesheet.sintfparspace", "Leerzeichen")};
}

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
}

// NoInsert keeps typed text out of the item list.
QComboBox *Combo(bool editable, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(170);
    return c;
}

// Children inherit the bold font, so each builder calls NormalWeight on the group's children
// afterwards.
QGroupBox *Group(const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    return g;
}

// Group boxes carry a bold title; their contents keep the normal weight.
void NormalWeight(QWidget *w)
{
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

// Editable combo boxes and line edits report "editing done" on Enter and on leaving the field.
template <class F> void OnEdited(QComboBox *c, QObject *context, F apply)
{
    // activated fires when an entry is picked; editingFinished exists only for editable combo
    // boxes, which have a line edit.
    QObject::connect(c, &QComboBox::activated, context, [apply](int) { apply(); });
    if (c->lineEdit())
        QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, context, apply);
}
} // namespace

TInterfaceSheet::TInterfaceSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InterfaceSheet"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(0xF0F0F0));
    setPalette(pal);

    FAreaTitle = new QLabel(ResStr("tinterfacesheet.label1.caption", "Schnittstellen"), this);
    QFont bold = FAreaTitle->font();
    bold.setBold(true);
    FAreaTitle->setFont(bold);

    PortScroll = new QScrollArea(this);
    PortScroll->setObjectName(QStringLiteral("PortScroll"));
    PortScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PortScroll->setFrameShape(QFrame::StyledPanel);
    PortArea = new QWidget;
    PortArea->setObjectName(QStringLiteral("PanelPB"));
    PortArea->setAutoFillBackground(true);
    QPalette ap = PortArea->palette();
    ap.setColor(QPalette::Window, ToQColor(0xFFFFFF));
    PortArea->setPalette(ap);
    // The port area starts 1 pixel high; Restack sizes it to the boxes.
    PortArea->resize(AreaWidth, 1);
    PortScroll->setWidget(PortArea);
    // The filter catches clicks on the empty part of the area in eventFilter.
    PortArea->installEventFilter(this);

    FHint = new QLabel(this);
    FHint->setWordWrap(true);
    FHint->setStyleSheet(QStringLiteral("color: #6a6a6a"));

    Details = new QStackedWidget(this);
    Details->setObjectName(QStringLiteral("Details"));
    BuildComPage();
    BuildUDPPage();
    BuildURLPage();
    // Details stays hidden until a box is selected while the router is not connected; FHint takes
    // its place meanwhile.
    Details->hide();
    hide();
}

TInterfaceSheet::~TInterfaceSheet()
{
    // Ports outlive the sheet; they must not keep pointing at its boxes.
    for (TPortBox *box : FBoxes)
        box->Detach();
    // Any port whose Box points at one of this sheet's boxes is unlinked.
    for (TNKPort *port : TNKPort::Ports())
        if (std::find(FBoxes.begin(), FBoxes.end(), port->Box) != FBoxes.end())
            port->Box = nullptr;
}

bool TInterfaceSheet::RouterConnected()
{
    // No router instance counts as not connected.
    const TTerminal *router = TTerminal::Instance();
    return router && router->IsConnected();
}

// ---------------------------------------------------------------------------------------------
// Pages

QWidget *TInterfaceSheet::BuildFilter(QWidget *page, TFilterControls &f)
{
    auto *g = Group(ResStr("tinterfacesheet.label19.caption", "Kanalfilter"), page);
    auto *grid = new QGridLayout(g);
    f.Active = new QCheckBox(ResStr("tinterfacesheet.checkboxcomfilter.caption", "aktiv"), g);
    grid->addWidget(f.Active, 0, 0, 1, 4);
    auto fixed = [g](const QString &text) {
        auto *e = new QLineEdit(text, g);
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setFixedWidth(64);
        return e;
    };
    grid->addWidget(Caption(ResStr("tinterfacesheet.label20.caption", "Bereich 1:"), g), 1, 0);
    // Range 1 is display only: read-only and disabled.
    grid->addWidget(fixed(QStringLiteral("#0")), 1, 1);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label21.caption", "bis"), g), 1, 2);
    grid->addWidget(fixed(QStringLiteral("#49")), 1, 3);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label22.caption", "Bereich 2:"), g), 2, 0);
    f.Lower = new QLineEdit(QStringLiteral("#50"), g);
    f.Upper = new QLineEdit(QStringLiteral("#999"), g);
    for (QLineEdit *e : {f.Lower, f.Upper}) {
        e->setFixedWidth(64);
        // The event filter limits typing to ASCII digits and strips or restores the leading '#'.
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { ApplyFilterBound(e); });
    }
    grid->addWidget(f.Lower, 2, 1);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label23.caption", "bis"), g), 2, 2);
    grid->addWidget(f.Upper, 2, 3);
    grid->setColumnStretch(4, 1);
    for (QWidget *w : g->findChildren<QWidget *>())
        NormalWeight(w);
    // f is one of the FilterCom, FilterUDP or FilterURL members, so the captured reference lives
    // as long as the sheet.
    connect(f.Active, &QCheckBox::toggled, this, [this, &f] { ApplyFilterActive(f); });
    return g;
}

void TInterfaceSheet::BuildComPage()
{
    PageCom = new QWidget(Details);
    auto *v = new QVBoxLayout(PageCom);
    v->setContentsMargins(0, 0, 0, 0);
    auto *g = Group(ResStr("uinterfacesheet.spbseriell", "Serielle Schnittstelle"), PageCom);
    auto *grid = new QGridLayout(g);
    ComboBoxPort = Combo(true, g);
    ComboBoxBaudrate = Combo(true, g);
    // Entries are suggestions only; the editable field takes any number that ApplyCom can parse.
    for (int rate : {300, 600, 1200, 2400, 4800, 7200, 9600, 14400, 19200, 38400, 57600, 115200,
                     230400, 460800, 921600})
        ComboBoxBaudrate->addItem(QString::number(rate));
    ComboBoxDatenbit = Combo(false, g);
    ComboBoxDatenbit->addItems({QStringLiteral("7"), QStringLiteral("8")});
    ComboBoxParity = Combo(false, g);
    ComboBoxParity->addItems(ParityTexts());
    ComboBoxStoppbit = Combo(false, g);
    ComboBoxStoppbit->addItems({QStringLiteral("1"), QStringLiteral("2")});
    const std::pair<const char *, const char *> labels[] = {
        {"tinterfacesheet.label2.caption", "Port"},
        {"tinterfacesheet.label3.caption", "Baudrate"},
        {"tinterfacesheet.label4.caption", "Datenbit"},
        {"tinterfacesheet.label5.caption", "Parität"},
        {"tinterfacesheet.label6.caption", "Stoppbit"}};
    QComboBox *fields[] = {ComboBoxPort, ComboBoxBaudrate, ComboBoxDatenbit, ComboBoxParity,
                           ComboBoxStoppbit};
    // labels and fields pair up by index, one grid row each.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(Caption(ResStr(labels[i].first, labels[i].second), g), i, 0);
        grid->addWidget(fields[i], i, 1);
        OnEdited(fields[i], this, [this] { ApplyCom(); });
    }
    grid->addWidget(
        Caption(ResStr("tinterfacesheet.label7.caption", "Verfügbare Schnittstellen"), g), 0, 2);
    ListDevices = new QListWidget(g);
    ListDevices->setMinimumWidth(170);
    ListDevices->setMaximumHeight(80);
    grid->addWidget(ListDevices, 1, 2, 3, 1);
    ButtonRefresh = new QPushButton(ResStr("tinterfacesheet.buttonrefresh.caption", "Aktualisieren"), g);
    grid->addWidget(ButtonRefresh, 4, 2);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(12);
    for (QWidget *w : g->findChildren<QWidget *>())
        NormalWeight(w);
    connect(ButtonRefresh, &QPushButton::clicked, this, [this] { UpdateAdresses(); });
    connect(ListDevices, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // "-" is the placeholder UpdateAdresses shows when no device was found; clicking it
        // changes nothing.
        if (item->text() == QStringLiteral("-"))
            return;
        ComboBoxPort->setEditText(item->text());
        ApplyCom();
    });
    v->addWidget(g);
    v->addWidget(BuildFilter(PageCom, FilterCom));
    v->addStretch(1);
    Details->addWidget(PageCom);
}

void TInterfaceSheet::BuildUDPPage()
{
    PageUDP = new QWidget(Details);
    auto *v = new QVBoxLayout(PageUDP);
    v->setContentsMargins(0, 0, 0, 0);
    auto *g = Group(ResStr("tinterfacesheet.label8.caption", "UDP Socket"), PageUDP);
    auto *grid = new QGridLayout(g);
    ComboBoxUDPLocalIP = Combo(true, g);
    EditUDPLocalPort = new QLineEdit(g);
    ComboBoxUDPClientIP = Combo(true, g);
    EditUDPClientPort = new QLineEdit(g);
    auto *own = new QLabel(ResStr("tinterfacesheet.label9.caption", "Eigene Adresse"), g);
    auto *peer = new QLabel(ResStr("tinterfacesheet.label10.caption", "Gegenstelle"), g);
    for (QLabel *l : {own, peer})
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
    grid->addWidget(own, 0, 0, 1, 2);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label11.caption", "IP-Adresse"), g), 1, 0);
    grid->addWidget(ComboBoxUDPLocalIP, 1, 1);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label12.caption", "Port"), g), 2, 0);
    grid->addWidget(EditUDPLocalPort, 2, 1);
    grid->addWidget(peer, 3, 0, 1, 2);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label13.caption", "IP-Adresse"), g), 4, 0);
    grid->addWidget(ComboBoxUDPClientIP, 4, 1);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label14.caption", "Port"), g), 5, 0);
    grid->addWidget(EditUDPClientPort, 5, 1);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label24.caption", "Eigene Adressen"), g), 0, 2);
    ListAddresses = new QListWidget(g);
    ListAddresses->setMinimumWidth(170);
    ListAddresses->setMaximumHeight(110);
    grid->addWidget(ListAddresses, 1, 2, 4, 1);
    ButtonRefreshIPs =
        new QPushButton(ResStr("tinterfacesheet.buttonrefreships.caption", "Aktualisieren"), g);
    grid->addWidget(ButtonRefreshIPs, 5, 2);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(12);
    for (QWidget *w : g->findChildren<QWidget *>())
        NormalWeight(w);
    for (QComboBox *c : {ComboBoxUDPLocalIP, ComboBoxUDPClientIP})
        OnEdited(c, this, [this] { ApplyUDP(); });
    for (QLineEdit *e : {EditUDPLocalPort, EditUDPClientPort})
        connect(e, &QLineEdit::editingFinished, this, [this] { ApplyUDP(); });
    connect(ButtonRefreshIPs, &QPushButton::clicked, this, [this] { UpdateAdresses(); });
    connect(ListAddresses, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A listed own address becomes the local IP and is written at once.
        ComboBoxUDPLocalIP->setEditText(item->text());
        ApplyUDP();
    });
    v->addWidget(g);
    v->addWidget(BuildFilter(PageUDP, FilterUDP));
    v->addStretch(1);
    Details->addWidget(PageUDP);
}

void TInterfaceSheet::BuildURLPage()
{
    PageURL = new QWidget(Details);
    auto *v = new QVBoxLayout(PageURL);
    v->setContentsMargins(0, 0, 0, 0);
    auto *g = Group(ResStr("tinterfacesheet.label25.caption", "URL Anfrage (kein SSL)"), PageURL);
    auto *grid = new QGridLayout(g);
    EditURL = new QLineEdit(g);
    EditURL->setMinimumWidth(320);
    ComboBoxTimeout = Combo(true, g);
    ComboBoxTimeout->setMinimumWidth(120);
    // Suggested time-out in milliseconds; the field accepts any number ApplyURL can parse.
    ComboBoxTimeout->addItem(QStringLiteral("60000"));
    EditUser = new QLineEdit(g);
    EditPassword = new QLineEdit(g);
    // The password is stored in the project as plain text; on screen it stays hidden.
    EditPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label26.caption", "URL"), g), 0, 0);
    grid->addWidget(EditURL, 0, 1, 1, 3);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label27.caption", "Timeout"), g), 1, 0);
    grid->addWidget(ComboBoxTimeout, 1, 1);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label28.caption", "ms"), g), 1, 2);
    auto *cred = new QLabel(
        ResStr("tinterfacesheet.label29.caption", "Benutzerkennung (optional)"), g);
    cred->setStyleSheet(QStringLiteral("font-weight: bold"));
    grid->addWidget(cred, 2, 0, 1, 4);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label30.caption", "Benutzer"), g), 3, 0);
    grid->addWidget(EditUser, 3, 1, 1, 2);
    grid->addWidget(Caption(ResStr("tinterfacesheet.label32.caption", "Passwort"), g), 4, 0);
    grid->addWidget(EditPassword, 4, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(12);
    for (QWidget *w : g->findChildren<QWidget *>())
        NormalWeight(w);
    // The user name is written together with the URL, the time-out or the password.
    connect(EditURL, &QLineEdit::editingFinished, this, [this] { ApplyURL(); });
    connect(EditPassword, &QLineEdit::editingFinished, this, [this] { ApplyURL(); });
    OnEdited(ComboBoxTimeout, this, [this] { ApplyURL(); });
    v->addWidget(g);
    v->addWidget(BuildFilter(PageURL, FilterURL));
    v->addStretch(1);
    Details->addWidget(PageURL);
}

void TInterfaceSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    FAreaTitle->setGeometry(16, 8, AreaWidth, 22);
    // The scroll area is as wide as the port area plus both frame edges and the vertical scroll
    // bar, so the boxes are never clipped sideways; heights never drop below 60.
    PortScroll->setGeometry(16, 32,
                            AreaWidth + 2 * PortScroll->frameWidth() +
                                PortScroll->verticalScrollBar()->sizeHint().width(),
                            std::max(60, h - 48));
    const int left = PortScroll->geometry().right() + 20;
    Details->setGeometry(left, 26, std::max(300, width() - left - 16), std::max(60, h - 42));
    // The hint and the details page share the same column; Restack and the selection code show
    // only one of them at a time.
    FHint->setGeometry(left, 32, std::max(300, width() - left - 16), 60);
}

// ---------------------------------------------------------------------------------------------
// Boxes

TPortBox *TInterfaceSheet::BoxOf(const TNKPort *port) const
{
    for (TPortBox *box : FBoxes)
        if (box->Port == port)
            return box;
    return nullptr;
}

void TInterfaceSheet::SyncBoxes()
{
    const auto &ports = TNKPort::Ports();
    // Boxes of ports that are gone: the port may be half destroyed, so it is not touched. The box
    // may be handling the very key press that removed its port, hence deleteLater.
    for (auto it = FBoxes.begin(); it != FBoxes.end();) {
        TPortBox *box = *it;
        // A box whose port is no longer in the list is dropped, together with any selection or
        // shown state pointing at it.
        if (std::find(ports.begin(), ports.end(), box->Port) == ports.end()) {
            box->Detach();
            if (FSelected == box)
                FSelected = nullptr;
            if (FShown == box) {
                FShown = nullptr;
                Details->hide();
            }
            box->hide();
            box->deleteLater();
            it = FBoxes.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<TPortBox *> ordered;
    for (TNKPort *port : ports) {
        TPortBox *box = BoxOf(port);
        if (!box) {
            // Create may return null for a port kind without a box; such a port simply gets no
            // box.
            box = TPortBox::Create(port, PortArea);
            if (!box)
                continue;
            box->OnClick = [this](TPortBox *b) { SelectBox(b); };
            box->OnDeleteKey = [this] { DeleteSelected(); };
            box->show();
        }
        ordered.push_back(box);
    }
    // FBoxes is rebuilt in the port list's order, so boxes appear as the ports are ordered.
    FBoxes = std::move(ordered);
    Restack();
}

void TInterfaceSheet::Restack()
{
    int top = 1;
    for (TPortBox *box : FBoxes) {
        // QRect's bottom is top + height - 1, so with a box height of 50 the first box covers
        // 1..50 and the next starts at 52.
        box->setGeometry(1, top, AreaWidth - 2, TPortBox::BoxHeight);
        top = box->geometry().bottom() + 2;   // one pixel below the previous bottom
    }
    // As high as the bottom of the last box plus 1.
    PortArea->resize(AreaWidth, FBoxes.empty() ? 1 : FBoxes.back()->geometry().bottom() + 2);
    FHint->setText(FBoxes.empty()
                       ? ResStr("tinterfacesheet.label34.caption",
                                "Noch keine Schnittstelle: oben unter \"Schnittstelle "
                                "Hinzufügen\" eine anlegen.")
                       : ResStr("tinterfacesheet.label35.caption",
                                "Eine Schnittstelle anklicken, um sie einzustellen."));
    // The hint shows only while no settings page is open.
    FHint->setVisible(!Details->isVisible());
}

void TInterfaceSheet::SelectBox(TPortBox *box)
{
    if (FSelected && FSelected != box)
        FSelected->SetSelected(false);
    FSelected = box;
    // Highlight and focus follow every click, so the box can take the Delete key.
    box->SetSelected(true);
    box->setFocus();
    // While the router is connected a box can be selected, but its settings page is not opened.
    if (RouterConnected())
        return;
    FShown = box;
    FillPage(box);
    Details->show();
    FHint->hide();
}

void TInterfaceSheet::ClearSelection()
{
    if (FSelected)
        FSelected->SetSelected(false);
    FSelected = nullptr;
}

void TInterfaceSheet::mousePressEvent(QMouseEvent *event)
{
    ClearSelection();
    QWidget::mousePressEvent(event);
}

void TInterfaceSheet::DeleteSelected()
{
    // Nothing is deleted while connected or without a selection.
    if (RouterConnected() || !FSelected)
        return;
    Details->hide();
    TPortBox *box = FSelected;
    // The pointers are cleared before the port is destroyed, because its destruction can make
    // SyncBoxes take the box away.
    FSelected = nullptr;
    FShown = nullptr;
    // Destroying the port announces the list change, which takes the box away; the sync below
    // covers a port kind that does not announce.
    delete box->Port;
    SyncBoxes();
}

void TInterfaceSheet::RefreshBoxes()
{
    // Afterwards no box is selected or shown, the hint is visible, and each remaining box redraws
    // from its port.
    SyncBoxes();
    ClearSelection();
    FShown = nullptr;
    Details->hide();
    FHint->show();
    for (TPortBox *box : FBoxes)
        box->Refresh();
}

void TInterfaceSheet::FillPortPresets()
{
    ComboBoxPort->clear();
    // Fifteen presets: numbers 0 to 4 after each of the three device prefixes; clear first, so
    // repeated calls do not pile up.
    for (const char *prefix : {"/dev/ttyUSB", "/dev/ttyS", "/dev/ttyACM"})
        for (int i = 0; i < 5; ++i)
            ComboBoxPort->addItem(QLatin1String(prefix) + QString::number(i));
}

void TInterfaceSheet::UpdateAdresses()
{
    ListDevices->clear();
    // The serial device list is one comma-separated string; empty parts are skipped and at most
    // 100 names are kept.
    QStringList devices = TComPort::ListSerialDevices().split(u',', Qt::SkipEmptyParts);
    if (devices.size() > 100)
        devices = devices.mid(0, 100);
    if (devices.isEmpty())
        devices << QStringLiteral("-");
    ListDevices->addItems(devices);
    ListAddresses->clear();
    ListAddresses->addItems(TUDPPort::ListLocalAddresses());
}

void TInterfaceSheet::LangUpdate()
{
    // The selected parity entry is kept across the refill by index; the blocker keeps the refill
    // from reaching ApplyCom.
    const int index = ComboBoxParity->currentIndex();
    const QSignalBlocker quiet(ComboBoxParity);
    ComboBoxParity->clear();
    ComboBoxParity->addItems(ParityTexts());
    ComboBoxParity->setCurrentIndex(index);
    for (TPortBox *box : FBoxes)
        box->SetTitleFromLanguage();
}

// ---------------------------------------------------------------------------------------------
// Settings pages

void TInterfaceSheet::FillPage(TPortBox *box)
{
    // A box with no port leaves the page as it was.
    const TNKPort *port = box->Port;
    if (!port)
        return;
    const TFilterControls *filter = nullptr;
    if (auto *com = dynamic_cast<const TComPort *>(port)) {
        // The blockers keep filling the fields from reaching the Apply handlers, which would write
        // the values straight back.
        const QSignalBlocker b1(ComboBoxPort), b2(ComboBoxBaudrate), b3(ComboBoxDatenbit),
            b4(ComboBoxParity), b5(ComboBoxStoppbit);
        ComboBoxPort->setEditText(com->PortName);
        ComboBoxBaudrate->setEditText(QString::number(com->BaudRate));
        // Seven data bits select the first entry; any other value shows as 8.
        ComboBoxDatenbit->setCurrentIndex(com->DataBits == 7 ? 0 : 1);
        const auto code = qsizetype(QByteArray(ParityCodes).indexOf(ParityOf(com->Parity).toLatin1()));
        // A parity letter that is not among the codes shows as the first entry.
        ComboBoxParity->setCurrentIndex(code < 0 ? 0 : int(code));
        // Only a stored 2 selects the "2" entry; every other value shows as "1".
        ComboBoxStoppbit->setCurrentIndex(com->StopBits == 2 ? 1 : 0);
        Details->setCurrentWidget(PageCom);
        filter = &FilterCom;
    } else if (auto *udp = dynamic_cast<const TUDPPort *>(port)) {
        const QSignalBlocker b1(ComboBoxUDPLocalIP), b2(ComboBoxUDPClientIP),
            b3(EditUDPLocalPort), b4(EditUDPClientPort);
        ComboBoxUDPLocalIP->setEditText(udp->LocalAddress);
        EditUDPLocalPort->setText(udp->LocalPort);
        ComboBoxUDPClientIP->setEditText(udp->RemoteAddress);
        EditUDPClientPort->setText(udp->RemotePort);
        Details->setCurrentWidget(PageUDP);
        filter = &FilterUDP;
    } else if (auto *url = dynamic_cast<const TURLPort *>(port)) {
        const QSignalBlocker b1(EditURL), b2(ComboBoxTimeout), b3(EditUser), b4(EditPassword);
        EditURL->setText(url->URL);
        ComboBoxTimeout->setEditText(QString::number(url->TimeoutMs));
        EditUser->setText(url->UserName);
        EditPassword->setText(url->Password);
        Details->setCurrentWidget(PageURL);
        filter = &FilterURL;
    }
    // A port of another kind switches no page and leaves the filter group untouched.
    if (filter) {
        const QSignalBlocker b1(filter->Active), b2(filter->Lower), b3(filter->Upper);
        filter->Active->setChecked(port->FilterActive);
        filter->Lower->setText(QStringLiteral("#") + QString::number(port->FilterMin));
        filter->Upper->setText(QStringLiteral("#") + QString::number(port->FilterMax));
    }
}

void TInterfaceSheet::ApplyCom()
{
    // The cast also rejects a shown box of another kind, so the serial page only writes into
    // serial ports.
    auto *box = dynamic_cast<TPBCom *>(FShown);
    if (!box || !box->Port)
        return;
    TComPort *port = box->ComPort();
    box->ShowStateLight(false, 0, {});
    port->PortName = ComboBoxPort->currentText();
    int32_t rate = 0;
    // Text that does not parse keeps the previous rate; a negative entry is made positive and
    // shown so, "-9600" becoming 9600.
    if (StrToIntCheck(QStringView(ComboBoxBaudrate->currentText()), rate)) {
        if (rate < 0) {
            rate = -rate;
            ComboBoxBaudrate->setEditText(QString::number(rate));
        }
        port->BaudRate = rate;
    }
    port->DataBits = ComboBoxDatenbit->currentIndex() == 0 ? 7 : 8;
    // With no current entry (index -1) the clamp picks the first code.
    const int parity = std::clamp(ComboBoxParity->currentIndex(), 0, 4);
    SetParity(port->Parity, QChar::fromLatin1(ParityCodes[parity]));
    // The "2" entry stores 2; the "1" entry stores 0.
    port->StopBits = ComboBoxStoppbit->currentIndex() == 1 ? 2 : 0;
    // The box's parameter line is refreshed from the port after every write.
    box->ParamLine->setText(box->ParamText());
}

void TInterfaceSheet::ApplyUDP()
{
    auto *box = dynamic_cast<TPBUDP *>(FShown);
    if (!box || !box->Port)
        return;
    TUDPPort *port = box->UDPPort();
    // UDP fields are stored as typed, without checks.
    port->LocalAddress = ComboBoxUDPLocalIP->currentText();
    port->LocalPort = EditUDPLocalPort->text();
    port->RemoteAddress = ComboBoxUDPClientIP->currentText();
    port->RemotePort = EditUDPClientPort->text();
    box->ParamLine->setText(box->ParamText());
}

void TInterfaceSheet::ApplyURL()
{
    auto *box = dynamic_cast<TPBURL *>(FShown);
    if (!box || !box->Port)
        return;
    TURLPort *port = box->URLPort();
    port->URL = EditURL->text();
    int32_t ms = 0;
    // As with the baud rate: unparsable text keeps the old time-out, and "-500" becomes 500.
    if (StrToIntCheck(QStringView(ComboBoxTimeout->currentText()), ms)) {
        if (ms < 0) {
            ms = -ms;
            ComboBoxTimeout->setEditText(QString::number(ms));
        }
        port->TimeoutMs = ms;
    }
    port->UserName = EditUser->text();
    port->Password = EditPassword->text();
    box->ParamLine->setText(box->ParamText());
}

const TInterfaceSheet::TFilterControls *TInterfaceSheet::FilterOf(const QLineEdit *edit) const
{
    // Finds which page's filter group owns a bound field; null for any other line edit.
    for (const TFilterControls *f : {&FilterCom, &FilterUDP, &FilterURL})
        if (f->Lower == edit || f->Upper == edit)
            return f;
    return nullptr;
}

void TInterfaceSheet::ApplyFilterActive(const TFilterControls &f)
{
    if (!FShown || !FShown->Port)
        return;
    // Writes into the shown box's port whichever group's check box was toggled.
    FShown->Port->FilterActive = f.Active->isChecked();
    FShown->FilterLine->setText(FShown->FilterText());
}

int TInterfaceSheet::FilterBound(const QString &text)
{
    int32_t value = 0;
    // Unparsable, zero or negative text gives 1; anything above 999 gives 999. Examples: "abc"
    // gives 1, "50" gives 50, "1500" gives 999.
    if (!StrToIntCheck(QStringView(text), value) || value <= 0)
        value = 1;
    return std::min(value, 999);
}

void TInterfaceSheet::ApplyFilterBound(QLineEdit *edit)
{
    QString text = edit->text();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    const int value = FilterBound(text);
    // The field is normalised to "#value" even when no box is shown.
    edit->setText(QStringLiteral("#") + QString::number(value));
    const TFilterControls *f = FilterOf(edit);
    if (!f || !FShown || !FShown->Port)
        return;
    if (edit == f->Lower)
        FShown->Port->FilterMin = value;
    else
        FShown->Port->FilterMax = value;
    FShown->FilterLine->setText(FShown->FilterText());
}

bool TInterfaceSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PortArea && event->type() == QEvent::MouseButtonPress) {
        ClearSelection();   // a click on the empty part of the port area
        // Returning false lets the click go on to the port area.
        return false;
    }
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || !FilterOf(edit))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus removes the '#' so only the number is edited; FocusOut puts it back through
        // ApplyFilterBound.
        if (edit->text().startsWith(u'#'))
            edit->setText(edit->text().mid(1));
        break;
    case QEvent::FocusOut:
        ApplyFilterBound(edit);
        break;
    case QEvent::KeyPress: {
        // Only digits and backspace type anything; moving, Enter and Tab keep working.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool typing = !text.isEmpty() && text.at(0).isPrint();
        // Printable text other than a single ASCII digit is swallowed, so letters, '#' and
        // non-ASCII digits are refused; backspace, arrows, Enter and Tab carry no printable text
        // and pass.
        if (typing && !(text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
