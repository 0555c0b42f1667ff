/*
 * Carries frames over HTTP: each frame written to the port is queued, then posted as the body of
 * one request by a reader thread, and each answer is scanned for frames that go to the router.
 * THttpClient drives one libcurl easy handle; its callbacks keep the first bytes of the answer,
 * poll the abort flags and record every socket, so that Abort or Shutdown from another thread can
 * shut those sockets down and end a blocking request. A watchdog thread, running from its
 * creation, aborts the client when a deadline armed around each request passes. Connect creates
 * both threads and makes a test GET on the caller's thread; Start then runs the reader; Release
 * shuts the client down and joins the reader before dropping the watchdog.
 */
#include "uURLPort.h"

#include "uFileLoader.h"
#include "uFrame.h"
#include "uTerminal.h"
#include "uVirtualTickCount64.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

// With QtInfoMsg as the default level, the qCDebug lines below stay silent unless logging rules
// enable debug output for this category.
Q_LOGGING_CATEGORY(lcURLPort, "norvak.urlport", QtInfoMsg)

namespace {

const QString kSectionName = QStringLiteral("NKURLPORT");
constexpr int32_t kConnectTimeoutMs = 1000;

void InitCurlOnce()
{
    // Not safe to race with other threads' first use of libcurl, so done once before any handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The URL as the trace shows it: a password inside it ("http://user:pw@host/") becomes "***",
// whether or not the rest of the URL is well formed.
QString TracedUrl(QString url)
{
    static const QRegularExpression userInfo(QStringLiteral("(//[^/@:]*:)[^/@]*@"));
    return url.replace(userInfo, QStringLiteral("\\1***@"));
}

// A text that may quote the request (an error message) must not carry the password either.
QString Scrubbed(QString text, const QString &password)
{
    // An empty password is skipped: there is nothing to hide.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    return text;
}

CURL *Curl(void *handle) { return static_cast<CURL *>(handle); }

} // namespace

struct TCurlCallbacks {
    static size_t OnWrite(char *data, size_t size, size_t count, void *client)
    {
        auto *self = static_cast<THttpClient *>(client);
        // Returning fewer bytes than libcurl handed over would fail the transfer with a write
        // error, so the full count is returned even when only part is kept. Example: with 200
        // bytes kept and a 100-byte chunk, room is 56, 56 bytes are appended and 100 is returned.
        const size_t bytes = size * count;
        // The rest of a long answer is read and dropped, so that the transfer still completes.
        const qsizetype room = THttpClient::MaxResponse - self->FResponse.size();
        if (room > 0)
            self->FResponse.append(data, std::min<qsizetype>(room, qsizetype(bytes)));
        return bytes;
    }

    static int OnProgress(void *client, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *self = static_cast<THttpClient *>(client);
        // A nonzero return makes libcurl abort the transfer, which then fails with a
        // callback-abort error.
        return (self->FAbort.load() || self->FShutdown.load()) ? 1 : 0;
    }

    static curl_socket_t OnOpenSocket(void *client, curlsocktype purpose, curl_sockaddr *address)
    {
        auto *self = static_cast<THttpClient *>(client);
        // Only sockets for the primary connection are made here; a socket for any other purpose is
        // refused.
        if (purpose != CURLSOCKTYPE_IPCXN)
            return CURL_SOCKET_BAD;
        // SOCK_CLOEXEC keeps the descriptor out of processes started through exec.
        const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0)
            return CURL_SOCKET_BAD;
        // The socket is listed under the lock, so a ShutdownSockets running at the same moment
        // either sees it or runs before the flag check below.
        std::lock_guard<std::mutex> guard(self->SocketLock);
        self->Sockets.push_back(fd);
        // An abort that came while the socket was being made must still hit it.
        if (self->FAbort.load() || self->FShutdown.load())
            ::shutdown(fd, SHUT_RDWR);
        return fd;
    }

    static int OnCloseSocket(void *client, curl_socket_t fd)
    {
        auto *self = static_cast<THttpClient *>(client);
        std::lock_guard<std::mutex> guard(self->SocketLock);
        auto &s = self->Sockets;
        // The descriptor leaves the list before it is closed, both under the lock, so a shutdown
        // can never reach a number the system has already handed out again.
        s.erase(std::remove(s.begin(), s.end(), fd), s.end());
        return ::close(fd);
    }
};

// ---------------------------------------------------------------------------------------------
// THttpClient

THttpClient::THttpClient()
{
    InitCurlOnce();
    // A null handle is kept and reported by Perform as "not available".
    Handle = curl_easy_init();
}

THttpClient::~THttpClient()
{
    if (Handle)
        curl_easy_cleanup(Curl(Handle));   // closes the cached connection through OnCloseSocket
}

void THttpClient::SetCredentials(const QString &userName, const QString &password)
{
    FUser = userName.toUtf8();
    FPassword = password.toUtf8();
}

void THttpClient::Clear()
{
    RequestBody.clear();
    FResponse.clear();
    FStatus = 0;
    FErrorText.clear();
    // FShutdown is deliberately left set: once the port disconnects, no Clear revives the client.
    FAbort.store(false);
}

bool THttpClient::Get(const QString &url) { return Perform(url, false); }
bool THttpClient::Post(const QString &url) { return Perform(url, true); }

void THttpClient::Abort()
{
    FAbort.store(true);
    ShutdownSockets();
}

void THttpClient::Shutdown()
{
    FShutdown.store(true);
    ShutdownSockets();
}

void THttpClient::ShutdownSockets()
{
    // shutdown() rather than close(): the descriptor stays libcurl's, which notices the dead
    // connection at once instead of waiting for its next progress call.
    std::lock_guard<std::mutex> guard(SocketLock);
    for (int fd : Sockets)
        ::shutdown(fd, SHUT_RDWR);
}

bool THttpClient::Perform(const QString &url, bool post)
{
    // Results are reset before any early return, so a failed call never leaves an earlier answer
    // or status in place.
    FResponse.clear();
    FStatus = 0;
    FErrorText.clear();
    if (!Handle) {
        FErrorText = QStringLiteral("HTTP client not available");
        return false;
    }
    // A flag raised before the transfer is caught here; one raised during it is caught by
    // OnProgress and by the socket shutdown.
    if (FAbort.load() || FShutdown.load()) {
        FErrorText = QStringLiteral("aborted");
        return false;
    }
    CURL *h = Curl(Handle);
    // Every option of the previous request is dropped, so each one needed is set again below.
    curl_easy_reset(h);   // keeps the connection cache
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    // Without NOSIGNAL libcurl may use signals for name-lookup time-outs, which a multi-threaded
    // program cannot allow.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TCurlCallbacks::OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    // The progress callback is only called when NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TCurlCallbacks::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &TCurlCallbacks::OnOpenSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &TCurlCallbacks::OnCloseSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    if (!FUser.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, FUser.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, FPassword.constData());
    }
    if (post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The size is set before COPYPOSTFIELDS so that libcurl copies exactly that many bytes,
        // zero bytes included, instead of measuring the body as a C string.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(RequestBody.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, RequestBody.constData());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);   // the buffer ends with this call
    if (rc == CURLE_OK) {
        // A completed transfer counts as success even with a 404 or 500 status; callers read
        // Status for that.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &FStatus);
        return true;
    }
    FErrorText = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                : QString::fromUtf8(curl_easy_strerror(rc));
    // Both the configured password and one written inside the URL are replaced, as libcurl's
    // message may quote either.
    FErrorText = Scrubbed(Scrubbed(FErrorText.trimmed(), QString::fromUtf8(FPassword)),
                          QUrl(url).password());
    return false;
}

// ---------------------------------------------------------------------------------------------
// TURLThread

TURLThread::TURLThread(TURLPort *port)
    : TJoinableThread([this](TPortThread &) {
          Execute();
          // Finish comes last, so Join's acquire sees every effect of Execute.
          Finish();
      }),
      Port(port)
{
}

TURLThread::~TURLThread()
{
    // Shutdown first: otherwise Join would wait for a blocking request, up to TimeoutMs.
    Http.Shutdown();
    Join();
}

void TURLThread::Execute()
{
    qCDebug(lcURLPort) << "Thread started";
    while (!Stopping()) {
        // When Swap reports nothing to take, the thread pauses 10 ms before looking again.
        if (!Requests.Swap()) {
            msleep(10);
            continue;
        }
        QString frame;
        while (!Stopping() && Requests.Get(frame)) {
            // Clear also lifts an abort left by the watchdog, which would otherwise refuse this
            // request.
            Http.Clear();
            Http.RequestBody = frame.toLatin1();
            qCDebug(lcURLPort) << "POST" << Http.RequestBody;
            // The deadline covers only this post; Disarm right after it guarantees the watchdog
            // cannot abort the next one.
            if (Port->Watchdog)
                Port->Watchdog->Arm(Port->TimeoutMs);
            const bool completed = Http.Post(Port->URL);
            if (Port->Watchdog)
                Port->Watchdog->Disarm();
            // A failed post is logged and the frame is not retried.
            if (!completed) {
                qCDebug(lcURLPort) << "Request failed:" << Http.ErrorText();
                continue;
            }
            qCDebug(lcURLPort) << "Status" << Http.Status() << "answer" << Http.Response();
            // Only the first MaxResponse bytes of the answer are scanned.
            if (!Http.Response().isEmpty())
                Process(Http.Response());
        }
        TTerminal *router = TTerminal::Instance();
        // A separator in the terminal marks the end of each batch of posts.
        if (router && Port->ShowInTerminal)
            router->GetView().TerminalChars("|", 1);
    }
    qCDebug(lcURLPort) << "Thread ended";
}

void TURLThread::Process(const QByteArray &response)
{
    TTerminal *router = TTerminal::Instance();
    if (!router)
        return;
    const bool terminal = Port->ShowInTerminal;
    if (terminal)
        router->GetView().TerminalChars(response.constData(), size_t(response.size()));
    // A fresh assembler per answer, so nothing carries over from one answer to the next.
    TFrameAssembler assembler;
    assembler.FeedBlock(response.constData(), size_t(response.size()),
                        [&](const char *frame, size_t size, bool notify) {
                            const std::string_view text(frame, size);
                            const bool delivered = router->ProcessCommand(text, Port, notify);
                            if (terminal)
                                router->GetView().TerminalFrame(text, delivered);
                        });
}

// ---------------------------------------------------------------------------------------------
// TTimeoutThread

TTimeoutThread::TTimeoutThread(TURLPort *port)
    : TJoinableThread([this](TPortThread &) {
          Execute();
          Finish();
      }),
      Port(port)
{
    // Unlike the reader, which waits for Start, the watchdog runs as soon as it exists.
    start();
}

TTimeoutThread::~TTimeoutThread() { Join(); }

void TTimeoutThread::Arm(int32_t ms)
{
    const int64_t deadline = VirtualTickcount64().GetTickCount64() + ms;
    std::lock_guard<std::mutex> guard(Lock);
    Deadline = deadline;
    Armed = true;
}

void TTimeoutThread::Disarm()
{
    std::lock_guard<std::mutex> guard(Lock);
    Armed = false;
}

void TTimeoutThread::Execute()
{
    while (!Stopping()) {
        {
            std::lock_guard<std::mutex> guard(Lock);
            // The check runs every 100 ms, so Arm(1000) leads to an abort between 1000 and about
            // 1100 ms later.
            if (Armed && VirtualTickcount64().GetTickCount64() >= Deadline) {
                // Under the lock: once the reader's Disarm has returned, its next request is safe.
                if (Port->Reader)
                    Port->Reader->Http.Abort();
                // Clearing Armed makes one deadline cause at most one abort.
                Armed = false;
                qCDebug(lcURLPort) << "Request aborted by the watchdog";
            }
        }
        msleep(100);
    }
}

// ---------------------------------------------------------------------------------------------
// TURLPort

TURLPort::TURLPort()
{
    for (const auto &set : TFLSet::Registered()) {
        if (set->Name() == kSectionName) {
            FileSet = set.get();
            break;
        }
    }
    // The base cannot announce the port: while it runs, the port is not yet a URL port.
    if (OnListChanged)
        OnListChanged();
}

TURLPort::~TURLPort() { Release(); }

void TURLPort::RegisterFileSection()
{
    // The factory creates a port for each section the project file holds.
    auto section = TFLBuilder<TURLPort>::Register(kSectionName, [] { return new TURLPort(); });
    section.String(QStringLiteral("url"), &TURLPort::URL)
        .Integer(QStringLiteral("timeout"), &TURLPort::TimeoutMs)
        .String(QStringLiteral("username"), &TURLPort::UserName)
        .String(QStringLiteral("passwort"), &TURLPort::Password);   // the file format's key
    DeclareFilterKeys(section);
}

void TURLPort::Connect()
{
    if (IsConnected)
        return;
    // Stops and drops any threads left over from a previous attempt.
    Release();   // what a failed attempt left behind
    URL = URL.trimmed();
    if (URL.isEmpty()) {
        LastError = QStringLiteral("no URL");
        return;   // no state light: there is nothing to try
    }
    qCDebug(lcURLPort).noquote() << "Connect" << TracedUrl(URL) << "user" << UserName
                                 << "password" << (Password.isEmpty() ? "" : "***");
    // The watchdog starts now; the reader is only created, and its client serves the test request
    // on this thread until Start runs it.
    Reader = std::make_unique<TURLThread>(this);
    Watchdog = std::make_unique<TTimeoutThread>(this);
    THttpClient &http = Reader->Http;
    http.SetCredentials(UserName, Password);
    http.Clear();
    Watchdog->Arm(kConnectTimeoutMs);
    const bool completed = http.Get(URL);
    Watchdog->Disarm();
    IsConnected = completed;
    if (completed) {
        LastError.clear();
        qCDebug(lcURLPort) << "Connected, status" << http.Status();
    } else {
        // WasAborted tells a watchdog time-out apart from a transfer error.
        LastError = http.WasAborted()
                        ? QStringLiteral("no answer within %1 ms").arg(kConnectTimeoutMs)
                        : http.ErrorText();
        qCDebug(lcURLPort).noquote() << "Connect failed:" << LastError;
        // A failed test leaves no threads behind; TNKPort::Connect still runs, with IsConnected
        // false.
        Release();
    }
    TNKPort::Connect();
}

void TURLPort::Disconnect()
{
    if (!Reader)
        return;
    // Cleared first, so WriteFrame stops queueing before the threads end.
    IsConnected = false;
    Release();
    qCDebug(lcURLPort) << "Disconnected";
}

void TURLPort::Release()
{
    if (Reader) {
        // The reader arms and disarms the watchdog, so it ends first.
        Reader->Http.Shutdown();
        Reader->Join();
    }
    // The watchdog goes first, while Reader still exists, because its loop reads Port->Reader; its
    // destructor joins it.
    Watchdog.reset();
    Reader.reset();
}

void TURLPort::Start()
{
    // Runs the reader only after a successful Connect.
    if (Reader && IsConnected && !Reader->isRunning())
        Reader->start();
}

void TURLPort::WriteFrame(const QByteArray &frame)
{
    if (!IsConnected || !Reader || Reader->Stopping())
        return;
    // Latin-1 keeps each byte as one character, so toLatin1 in Execute gives back exactly the same
    // bytes.
    Reader->Requests.Put(QString::fromLatin1(frame));
}
