#pragma once
// What the instrument tests share: a sheet with a router and a recording port, frames from a
// "device", the display tick, and number texts written with the running locale's decimal mark.

#include "guifixture.h"

#include "UCalculate.h"
#include "uNumberText.h"
#include "uTerminal.h"

#include <QApplication>
#include <QtTest>

#include <mutex>
#include <string_view>

// A Qt Test main for widget tests: the number format follows the locale as in the application.
#define NORVAK_WIDGET_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        QApplication app(argc, argv);                                                             \
        InitNumberFormat();                                                                       \
        TestClass test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                   \
    }

// "13,3" becomes "13.3" under a locale with a decimal point.
inline QString LocaleNumber(const char *text)
{
    QString s = QString::fromUtf8(text);
    s.replace(u',', QChar::fromLatin1(DecimalMark()));
    return s;
}

// Members are destroyed bottom-up: instruments first, then the router they unregister from, then
// the port.
struct TRig {
    TRecordPort Port;
    TTerminal Router;
    TTestSheet Sheet;

    TRig() { Sheet.show(); }
    ~TRig() { Router.Disconnect(); }

    static void Compile() { TDynaFunctionManager::CompileAll(); }
    // Compiles, then connects through the recording port.
    void Connect()
    {
        Compile();
        Router.Connect();
        QVERIFY(Router.IsConnected());
    }
    void Receive(std::string_view frame) { Router.ProcessCommand(frame, nullptr, true); }
    // What the 400 ms display timer does.
    void Tick() { Router.DisplayTimerTick(); }
    QStringList Written() const
    {
        QStringList frames;
        for (const QByteArray &f : Port.Written)
            frames << QString::fromUtf8(f);
        return frames;
    }
};

// Hands a value or text to an instrument as a reader thread would: under the router lock.
template <class F> void UnderLock(F &&f)
{
    std::lock_guard<std::mutex> guard(TNKElementData::ValueLock());
    f();
}
