#pragma once
// The URL port: every outgoing frame becomes the body of one HTTP POST to the configured URL, and
// the server's answer is scanned for frames like a datagram. A request thread posts the queued
// frames one after the other; a watchdog aborts a request that takes longer than the time-out.

#include "uBuffer.h"
#include "uPortThread.h"
#include "uPorts.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TURLPort;

// One blocking HTTP client (libcurl easy handle) for one thread at a time. Abort and Shutdown may
// be called from any thread: they raise a flag that the transfer-progress callback reads and shut
// the transfer's sockets down, so a request waiting for an answer ends at once.
class THttpClient {
public:
    static constexpr int MaxResponse = 256;   // bytes of an answer that are kept

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient &) = delete;
    THttpClient &operator=(const THttpClient &) = delete;

    // Sent as basic authentication when the user name is not empty.
    void SetCredentials(const QString &userName, const QString &password);
    // Forgets the last request and answer; ends a previous Abort (not a Shutdown).
    void Clear();

    // Both return true when the transfer completed, whatever the HTTP status.
    bool Get(const QString &url);
    bool Post(const QString &url);

    QByteArray RequestBody;                   // sent by Post exactly as it stands

    const QByteArray &Response() const { return FResponse; }   // at most MaxResponse bytes
    long Status() const { return FStatus; }                    // 0 when no answer came
    const QString &ErrorText() const { return FErrorText; }    // why the transfer failed
    bool WasAborted() const { return FAbort.load() || FShutdown.load(); }

    // Any thread: ends the running request; the next Clear allows requests again.
    void Abort();
    // Any thread: ends the running request and fails every later one (the port disconnects).
    void Shutdown();

private:
    bool Perform(const QString &url, bool post);
    void ShutdownSockets();

    friend struct TCurlCallbacks;   // libcurl's callbacks, typed as libcurl declares them

    void *Handle;                  // CURL *
    QByteArray FUser;
    QByteArray FPassword;
    QByteArray FResponse;
    long FStatus = 0;
    QString FErrorText;
    std::atomic<bool> FAbort{false};
    std::atomic<bool> FShutdown{false};
    std::mutex SocketLock;         // guards Sockets, so that no descriptor is reused while shut down
    std::vector<int> Sockets;      // sockets the handle has open
};

// A port thread whose end is visible to ThreadSanitizer: QThread::wait() synchronises inside Qt,
// where the sanitizer cannot see it, so the body's last store and Join's load pair up instead.
class TJoinableThread : public TPortThread {
public:
    using TPortThread::TPortThread;
    // Stop, and make everything the body did happen before what the caller does next.
    void Join()
    {
        Stop();
        (void)Finished.load(std::memory_order_acquire);
    }

protected:
    void Finish() { Finished.store(true, std::memory_order_release); }   // the body's last step

private:
    std::atomic<bool> Finished{false};
};

// Posts the queued frames, one request at a time.
class TURLThread : public TJoinableThread {
public:
    explicit TURLThread(TURLPort *port);
    ~TURLThread() override;        // stops the thread before its members go

    TURLPort *const Port;
    THttpClient Http;              // used for requests by this thread (and by Connect before Start)
    TStringBuffer Requests{100};   // frames waiting to be posted, as Latin-1 so bytes stay exact

private:
    void Execute();
    void Process(const QByteArray &response);
};

// Aborts the reader's request when its deadline passes.
class TTimeoutThread : public TJoinableThread {
public:
    explicit TTimeoutThread(TURLPort *port);   // runs from creation on
    ~TTimeoutThread() override;

    void Arm(int32_t ms);
    // After Disarm returns, the request it guarded is no longer aborted.
    void Disarm();

    TURLPort *const Port;

private:
    void Execute();

    std::mutex Lock;               // guards Deadline and Armed, and makes the abort and Disarm exclusive
    int64_t Deadline = 0;          // on the VirtualTickcount64 clock
    bool Armed = false;
};

class TURLPort : public TNKPort {
public:
    TURLPort();
    ~TURLPort() override;

    // Section "NKURLPORT": url, timeout, username, passwort, then the filter keys.
    static void RegisterFileSection();

    // Test GET to URL, aborted after 1000 ms; any completed transfer counts, whatever its status.
    void Connect() override;
    void Disconnect() override;
    void Start() override;
    // Queues the frame for posting; does nothing while disconnected.
    void WriteFrame(const QByteArray &frame) override;
    QString Description() const override { return QStringLiteral("URL ") + URL; }

    QString URL;                   // blanks around it are removed on Connect
    int32_t TimeoutMs = 60000;     // time-out of each request
    QString UserName;
    QString Password;              // stored in the project as plain text; never traced
    std::unique_ptr<TURLThread> Reader;          // between Connect and Disconnect
    std::unique_ptr<TTimeoutThread> Watchdog;    // between Connect and Disconnect

private:
    void Release();                // ends both threads and drops them
};
