#pragma once
// The port boxes of the interface sheet: one small panel per configured port with its kind, its
// main parameters, its channel filter and the state light of the last connection attempt.

#include "uPorts.h"

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class TShape;
class TComPort;
class TUDPPort;
class TURLPort;

class TPortBox : public QFrame, public TPortBoxView {
    Q_OBJECT
public:
    enum TKind { KindCom = 1, KindUDP = 2, KindURL = 3 };
    static constexpr int NormalColor = 0xDEDEDE;
    static constexpr int SelectedColor = 0xE1DEC4;
    static constexpr int BoxHeight = 62;

    ~TPortBox() override;

    // The box for a port of any kind; nullptr for a kind the sheet does not know.
    static TPortBox *Create(TNKPort *port, QWidget *parent);

    // Rebuilds the parameter and filter lines from the port.
    void Refresh();
    void SetTitleFromLanguage();
    void SetSelected(bool selected);
    // The port is being destroyed: the box no longer refers to it.
    void Detach() { Port = nullptr; }

    // TPortBoxView: hidden until a connection attempt; after a failure the tooltip says why.
    void ShowStateLight(bool visible, int color, const QString &why) override;

    virtual QString ParamText() const = 0;
    QString FilterText() const;

    const int Kind;
    TNKPort *Port;                    // the port shown; owned by the port list
    QLabel *Icon = nullptr;
    QLabel *Title = nullptr;
    QLabel *ParamLine = nullptr;
    QLabel *FilterLine = nullptr;
    TShape *StateLight = nullptr;

    std::function<void(TPortBox *)> OnClick;   // the box or one of its labels was clicked
    std::function<void()> OnDeleteKey;

protected:
    TPortBox(int kind, TNKPort *port, QWidget *parent);
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetBackground(int bgr);
};

class TPBCom : public TPortBox {
    Q_OBJECT
public:
    TPBCom(TComPort *port, QWidget *parent);
    TComPort *ComPort() const;
    QString ParamText() const override;   // "PortName | BaudRate |"
};

class TPBUDP : public TPortBox {
    Q_OBJECT
public:
    TPBUDP(TUDPPort *port, QWidget *parent);
    TUDPPort *UDPPort() const;
    QString ParamText() const override;   // "local /port | remote /port |"
};

class TPBURL : public TPortBox {
    Q_OBJECT
public:
    TPBURL(TURLPort *port, QWidget *parent);
    TURLPort *URLPort() const;
    QString ParamText() const override;   // the URL
};
