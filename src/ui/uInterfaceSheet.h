#pragma once
// The interface page: a column of port boxes in port-list order and, for the selected box, the
// settings page of its kind with the channel filter. Settings open only while disconnected.

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TNKPort;
class TPortBox;

class TInterfaceSheet : public QWidget {
    Q_OBJECT
public:
    explicit TInterfaceSheet(QWidget *parent = nullptr);
    ~TInterfaceSheet() override;

    // Main window.
    void FillPortPresets();   // the 15 device names of the serial "Port" field
    void RefreshBoxes();      // no selection, details hidden, every box from its port
    void UpdateAdresses();    // serial devices present and the machine's own addresses
    void LangUpdate();        // parity texts and box titles in the current language
    // Boxes for new ports, none for ports that are gone, in port-list order, restacked.
    void SyncBoxes();
    void DeleteSelected();    // only while disconnected

    void SelectBox(TPortBox *box);   // as a click on the box
    void ClearSelection();
    TPortBox *Selected() const { return FSelected; }
    TPortBox *ShownBox() const { return FShown; }
    const std::vector<TPortBox *> &Boxes() const { return FBoxes; }
    TPortBox *BoxOf(const TNKPort *port) const;

    // The filter rule for a typed bound: invalid or 0 becomes 1, above 999 becomes 999.
    static int FilterBound(const QString &text);

    // Port area and details.
    QScrollArea *PortScroll = nullptr;
    QWidget *PortArea = nullptr;
    QStackedWidget *Details = nullptr;
    QWidget *PageCom = nullptr, *PageUDP = nullptr, *PageURL = nullptr;

    // Serial page.
    QComboBox *ComboBoxPort = nullptr, *ComboBoxBaudrate = nullptr, *ComboBoxDatenbit = nullptr,
              *ComboBoxParity = nullptr, *ComboBoxStoppbit = nullptr;
    QListWidget *ListDevices = nullptr;
    QPushButton *ButtonRefresh = nullptr;
    // UDP page.
    QComboBox *ComboBoxUDPLocalIP = nullptr, *ComboBoxUDPClientIP = nullptr;
    QLineEdit *EditUDPLocalPort = nullptr, *EditUDPClientPort = nullptr;
    QListWidget *ListAddresses = nullptr;
    QPushButton *ButtonRefreshIPs = nullptr;
    // URL page.
    QLineEdit *EditURL = nullptr, *EditUser = nullptr, *EditPassword = nullptr;
    QComboBox *ComboBoxTimeout = nullptr;

    // The channel filter of each page.
    struct TFilterControls {
        QCheckBox *Active = nullptr;
        QLineEdit *Lower = nullptr;   // "#" + FilterMin
        QLineEdit *Upper = nullptr;   // "#" + FilterMax
    };
    TFilterControls FilterCom, FilterUDP, FilterURL;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildComPage();
    void BuildUDPPage();
    void BuildURLPage();
    QWidget *BuildFilter(QWidget *page, TFilterControls &f);
    void Restack();
    void FillPage(TPortBox *box);
    void ApplyCom();
    void ApplyUDP();
    void ApplyURL();
    void ApplyFilterActive(const TFilterControls &f);
    void ApplyFilterBound(QLineEdit *edit);
    const TFilterControls *FilterOf(const QLineEdit *edit) const;
    static bool RouterConnected();

    std::vector<TPortBox *> FBoxes;   // in creation (port-list) order
    TPortBox *FSelected = nullptr;
    TPortBox *FShown = nullptr;       // the box whose settings page is shown
    QLabel *FAreaTitle = nullptr;
    QLabel *FHint = nullptr;
};
