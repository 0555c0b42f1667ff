// The URL port against a real HTTP server on 127.0.0.1: the connection test, the posted bodies,
// basic authentication, the frames of the answers, the watchdog and the channel filter.

// The packaged server library is built with these; its classes must be seen with the same layout.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include "router_fixture.h"
#include "uPorts.h"
#include "uURLPort.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One request as the server saw it; Arrived lets tests measure the gap between two requests.
struct TSeenRequest {
    std::string Method;
    std::string Target;                       // path and query
    std::string Body;
    std::optional<std::string> Authorization;
    Clock::time_point Arrived;
};

// An HTTP server on a free port of 127.0.0.1. GET answers with GetStatus; POST answers with the
// text Answers holds for the body, or holds the request (at most 10 s) when the body is in Hang.
class TTestServer {
public:
    TTestServer()
    {
        // Idle connections are closed after one second. The GET handler answers with a frame body
        // so a test can show that the connection test ignores it. Status and hang are read under
        // Lock but Hold runs outside it, so other handlers and the test can still use the server
        // while one request is held.
        Server.set_keep_alive_timeout(1);
        Server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
            Record(req);
            int status;
            bool hang;
            {
                std::lock_guard<std::mutex> guard(Lock);
                status = GetStatus;
                hang = HangGet;
            }
            if (hang)
                Hold();
            res.status = status;
            res.set_content("#1F99;", "text/plain");   // an answer to the test GET is not scanned
        });
        Server.Post(".*", [this](const httplib::Request &req, httplib::Response &res) {
            Record(req);
            std::string answer;
            bool hang;
            {
                std::lock_guard<std::mutex> guard(Lock);
                hang = Hang.count(req.body) > 0;
                // A body with no entry in Answers gets an empty answer.
                answer = Answers.count(req.body) ? Answers[req.body] : std::string();
            }
            if (hang)
                Hold();
            res.set_content(answer, "text/plain");
        });
        // bind_to_any_port picks a free port, and listening runs on its own thread. The loop waits
        // up to five seconds for the server to run, so the first request does not race the
        // listener.
        Port = Server.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Server.listen_after_bind(); });
        const auto limit = Clock::now() + 5s;
        while (!Server.is_running() && Clock::now() < limit)
            std::this_thread::sleep_for(1ms);
    }
    ~TTestServer()
    {
        // Held handlers are released first. Otherwise stop would wait up to 10 s for each hung
        // request before the thread can be joined.
        ReleaseHeld();
        Server.stop();
        Thread.join();
    }

    QString Url(const char *target = "/io") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(QLatin1String(target));
    }
    void SetAnswer(const std::string &body, const std::string &answer)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Answers[body] = answer;
    }
    void SetHang(const std::string &body)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Hang[body] = true;
    }
    void SetGet(int status, bool hang = false)
    {
        std::lock_guard<std::mutex> guard(Lock);
        GetStatus = status;
        HangGet = hang;
    }
    // Waits (at most limit) until count requests have arrived; returns what arrived.
    std::vector<TSeenRequest> WaitFor(size_t count, std::chrono::milliseconds limit = 5s)
    {
        // The copy is returned whether or not count was reached, so callers check its size.
        std::unique_lock<std::mutex> guard(Lock);
        Arrived.wait_for(guard, limit, [&] { return Seen.size() >= count; });
        return Seen;
    }
    std::vector<TSeenRequest> Requests()
    {
        std::lock_guard<std::mutex> guard(Lock);
        return Seen;
    }
    void ReleaseHeld()
    {
        // Released stays true, so any later Hold returns at once.
        std::lock_guard<std::mutex> guard(Lock);
        Released = true;
        Wake.notify_all();
    }

    int Port = -1;

private:
    void Record(const httplib::Request &req)
    {
        // The record is built before Lock is taken. Appending and notifying then happen under
        // Lock, waking WaitFor.
        TSeenRequest seen{req.method, req.target, req.body, std::nullopt, Clock::now()};
        if (req.has_header("Authorization"))
            seen.Authorization = req.get_header_value("Authorization");
        std::lock_guard<std::mutex> guard(Lock);
        Seen.push_back(std::move(seen));
        Arrived.notify_all();
    }
    void Hold()
    {
        // Blocks the server's handler thread until ReleaseHeld, or 10 s at most.
        std::unique_lock<std::mutex> guard(Lock);
        Wake.wait_for(guard, 10s, [&] { return Released; });
    }

    httplib::Server Server;
    std::thread Thread;
    std::mutex Lock;   // guards everything below
    std::condition_variable Arrived;
    std::condition_variable Wake;
    std::vector<TSeenRequest> Seen;
    std::map<std::string, std::string> Answers;
    std::map<std::string, bool> Hang;
    int GetStatus = 200;
    bool HangGet = false;
    bool Released = false;
};

// A port number on 127.0.0.1 that nobody listens on.
int ClosedPort()
{
    // The TCP socket is bound to a system-chosen loopback port but never listens, and it is closed
    // before the number is returned. If bind or getsockname fails, the result is -1.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 5s)
{
    // Polls every 5 ms and takes no lock itself, unlike the fixture's WaitUntil in the UDP test.
    // The result is false once limit has passed.
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

long long Ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class TLightRecorder : public TPortBoxView {
public:
    void ShowStateLight(bool visible, int color, const QString &why) override
    {
        Calls.push_back({visible, color, why});
    }
    struct TCall {
        bool Visible;
        int Color;
        QString Why;
    };
    std::vector<TCall> Calls;   // main thread only
};

// The terminal side of the router view; the reader thread feeds it.
class TTerminalRecorder : public TRecordingView {
public:
    void TerminalChars(const char *data, size_t size) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Chars.append(data, size);
    }
    void TerminalFrame(std::string_view frame, bool delivered) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Frames.emplace_back(std::string(frame), delivered);
    }
    // Returns a copy under Lock and leaves the record unchanged, so repeated calls see the same
    // growing text.
    std::string TakeChars()
    {
        std::lock_guard<std::mutex> guard(Lock);
        return Chars;
    }
    std::vector<std::pair<std::string, bool>> TakeFrames()
    {
        std::lock_guard<std::mutex> guard(Lock);
        return Frames;
    }

private:
    std::mutex Lock;   // guards Chars and Frames
    std::string Chars;
    std::vector<std::pair<std::string, bool>> Frames;
};

class URLPortThreads : public RouterFixture {
protected:
    void SetUp() override
    {
        // Terminal becomes the router's view, so whatever the reader hands to the terminal is
        // recorded. Each port starts on the server's default "/io" URL.
        RouterFixture::SetUp();
        Router.SetView(&Terminal);
        Port = std::make_unique<TURLPort>();
        Port->Box = &Box;
        Port->URL = Server.Url();
    }
    void TearDown() override
    {
        // Disconnect ends any request still in flight before the port is destroyed. Releasing held
        // handlers lets the server's threads finish before the router is torn down.
        if (Port)
            Port->Disconnect();
        Port.reset();
        Server.ReleaseHeld();
        RouterFixture::TearDown();
    }

    // Connects and starts the port; the test GET is request number one on the server.
    void Open()
    {
        // Connect sends the test GET; Start follows only after a successful connect.
        Port->Connect();
        ASSERT_TRUE(Port->IsConnected) << Port->LastError.toStdString();
        Port->Start();
    }
    std::vector<std::string> PostedBodies()
    {
        // Collects the POST bodies only, in arrival order, skipping the connection test's GET.
        std::vector<std::string> bodies;
        for (const TSeenRequest &r : Server.Requests())
            if (r.Method == "POST")
                bodies.push_back(r.Body);
        return bodies;
    }

    TTestServer Server;
    TTerminalRecorder Terminal;
    TLightRecorder Box;
    std::unique_ptr<TURLPort> Port;
};

// ----------------------------------------------------------------------------- connection test

TEST_F(URLPortThreads, ConnectCountsAnyHttpStatusAsConnected)
{
    // Every status from 200 to 500 counts as connected. The URL is trimmed of the spaces around
    // it, and the light shows 0x008000. A second Connect while connected adds no request, so
    // exactly one GET per round reaches the server.
    for (int status : {200, 204, 401, 404, 500}) {
        SCOPED_TRACE(status);
        Server.SetGet(status);
        const size_t before = Server.Requests().size();
        Port->URL = QStringLiteral("  ") + Server.Url("/dev?x=1") + QStringLiteral(" ");
        Port->Connect();
        EXPECT_TRUE(Port->IsConnected);
        EXPECT_TRUE(Port->LastError.isEmpty());
        EXPECT_EQ(Port->URL, Server.Url("/dev?x=1"));
        ASSERT_FALSE(Box.Calls.empty());
        EXPECT_TRUE(Box.Calls.back().Visible);
        EXPECT_EQ(Box.Calls.back().Color, 0x008000);
        // Connecting again while connected sends nothing.
        Port->Connect();
        const auto seen = Server.Requests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().Method, "GET");
        EXPECT_EQ(seen.back().Target, "/dev?x=1");
        Port->Disconnect();
        EXPECT_FALSE(Port->IsConnected);
        EXPECT_EQ(Port->Reader, nullptr);
    }
}

TEST_F(URLPortThreads, ConnectToClosedPortFailsWithCurlsReason)
{
    // ClosedPort returns -1 if it could not get a port, hence the check before use.
    const int closed = ClosedPort();
    ASSERT_GT(closed, 0);
    Port->URL = QStringLiteral("http://127.0.0.1:%1/").arg(closed);
    const auto start = Clock::now();
    Port->Connect();
    // A refused connection fails within two seconds. LastError names the port, and the single
    // light shows 0x0000FF with LastError as its reason.
    EXPECT_LT(Ms(Clock::now() - start), 2000);
    EXPECT_FALSE(Port->IsConnected);
    EXPECT_TRUE(Port->LastError.contains(QString::number(closed))) << Port->LastError.toStdString();
    ASSERT_EQ(Box.Calls.size(), 1u);
    EXPECT_TRUE(Box.Calls[0].Visible);
    EXPECT_EQ(Box.Calls[0].Color, 0x0000FF);
    EXPECT_EQ(Box.Calls[0].Why, Port->LastError);
    // A later success clears the reason again.
    Port->URL = Server.Url();
    // A later successful Connect clears LastError and shows 0x008000 with an empty reason.
    Port->Connect();
    EXPECT_TRUE(Port->IsConnected);
    EXPECT_TRUE(Port->LastError.isEmpty());
    EXPECT_EQ(Box.Calls.back().Color, 0x008000);
    EXPECT_TRUE(Box.Calls.back().Why.isEmpty());
}

TEST_F(URLPortThreads, ConnectGivesUpOnSilentServerAfterOneSecond)
{
    // The GET is held, and Connect returns after about one second, between 900 and 2500 ms. It
    // reports an error, and the server sees only one request, so Connect does not retry.
    Server.SetGet(200, true);
    const auto start = Clock::now();
    Port->Connect();
    const long long took = Ms(Clock::now() - start);
    EXPECT_FALSE(Port->IsConnected);
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 2500);
    EXPECT_FALSE(Port->LastError.isEmpty());
    EXPECT_EQ(Server.Requests().size(), 1u);
}

// ----------------------------------------------------------------------------- requests

TEST_F(URLPortThreads, PostsEveryFrameAsExactBodyInOrder)
{
    Port->URL = Server.Url("/cgi/nk?id=7");
    Open();
    // Non-ASCII bytes, CR LF, spaces and '=', '&', '+', "%20" must arrive byte for byte as the
    // POST body, with no encoding. Each frame is one request to the unchanged target with its
    // query.
    const std::vector<std::string> frames = {
        "#5STest;", "#6SGr\xC3\xBC\xC3\x9F" "e;", "#7F1,5;", "#8S a\r\n=&+%20;", "#9S;"};
    for (const std::string &f : frames)
        Port->WriteFrame(QByteArray::fromStdString(f));
    const auto seen = Server.WaitFor(1 + frames.size());
    ASSERT_EQ(seen.size(), 1 + frames.size());
    EXPECT_EQ(seen[0].Method, "GET");
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        EXPECT_EQ(seen[i + 1].Method, "POST");
        EXPECT_EQ(seen[i + 1].Target, "/cgi/nk?id=7");
        EXPECT_EQ(seen[i + 1].Body, frames[i]);
    }
}

TEST_F(URLPortThreads, SendsBasicAuthenticationOnlyWithUserName)
{
    struct TCase {
        const char *User;
        const char *Password;
        std::optional<std::string> Header;
    };
    // The header is "Basic " plus base64 of "user:password". The colon inside the password is
    // kept, an empty password still sends the header, and an empty user sends none even with a
    // password. Both the GET and the POST must carry the same header.
    const TCase cases[] = {
        {"anna", "ge:heim", "Basic " + QByteArray("anna:ge:heim").toBase64().toStdString()},
        {"anna", "", "Basic " + QByteArray("anna:").toBase64().toStdString()},
        {"", "secret", std::nullopt},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.User) + "/" + c.Password);
        const size_t before = Server.Requests().size();
        Port->UserName = QString::fromUtf8(c.User);
        Port->Password = QString::fromUtf8(c.Password);
        // Each case opens the port again after the Disconnect of the previous one, so requests are
        // counted from before.
        Open();
        Port->WriteFrame("#5F1;");
        const auto seen = Server.WaitFor(before + 2);
        ASSERT_EQ(seen.size(), before + 2);
        EXPECT_EQ(seen[before].Method, "GET");
        EXPECT_EQ(seen[before].Authorization, c.Header);
        EXPECT_EQ(seen[before + 1].Method, "POST");
        EXPECT_EQ(seen[before + 1].Authorization, c.Header);
        Port->Disconnect();
    }
}

TEST_F(URLPortThreads, AnswerFramesReachTheRouterAndItsReaders)
{
    TTestInstrument *one = AddInstrument(1, QStringLiteral("#1"));
    TTestInstrument *four = AddInstrument(1, QStringLiteral("#4"));
    CompileAll();
    // In the answer "junk" is skipped, #1F2; is stored and handed to the reader, and #3SA; stores
    // the text "A". "/#4F9;" stores 9 without a reader call, and "#5F3" is still open when the
    // answer ends, so it is dropped. Channel 4 is the last complete frame, so waiting for it
    // covers the earlier ones.
    Server.SetAnswer("#1F0;", "junk#1F2;#3SA;/#4F9;#5F3");
    Open();
    Port->WriteFrame("#1F0;");
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(4) == 9; }));
    EXPECT_EQ(ChannelValue(1), 2);
    EXPECT_EQ(ChannelText(3), QStringLiteral("A"));
    EXPECT_EQ(ChannelValue(5), 0);   // open at the end of the answer
    std::lock_guard<std::mutex> guard(Router.GetLock());
    EXPECT_EQ(one->Values, std::vector<double>{2});
    EXPECT_TRUE(four->Values.empty());   // "/" before '#': stored only
}

TEST_F(URLPortThreads, TerminalPortSeesAnswerBytesFramesAndSeparator)
{
    AddInstrument(1, QStringLiteral("#1"));
    CompileAll();
    Port->ShowInTerminal = true;
    Server.SetAnswer("#9F0;", "x#1F2;#2F3;");
    Open();
    Port->WriteFrame("#9F0;");
    // The answer's bytes reach the terminal followed by '|'. Of its two frames only #1 has a
    // reader.
    ASSERT_TRUE(WaitUntil([&] { return Terminal.TakeChars() == "x#1F2;#2F3;|"; }))
        << Terminal.TakeChars();
    const auto frames = Terminal.TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], std::make_pair(std::string("#1F2;"), true));
    EXPECT_EQ(frames[1], std::make_pair(std::string("#2F3;"), false));   // no reader
}

TEST_F(URLPortThreads, AnswerIsCutAfter256Bytes)
{
    struct TCase {
        const char *Name;
        size_t Padding;       // bytes before the frame
        std::string Frame;
        bool Stored;
    };
    // The answer is scanned only up to byte 256. With 249 dots, "#7F4,5;" fills bytes 250 to 256
    // and is stored as 4.5. With 250 dots it would end at 257, and "#7F4,50000;" would end at 260,
    // so both are cut and channel 7 stays 0. Every answer is padded with dots to 300 bytes.
    const TCase cases[] = {
        {"frame from byte 250 to 256", 249, "#7F4,5;", true},
        {"frame from byte 251 to 257", 250, "#7F4,5;", false},
        {"frame from byte 250 to 260", 249, "#7F4,50000;", false},
    };
    Open();
    int marker = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            std::lock_guard<std::mutex> guard(Router.GetLock());
            // Channel 7 is reset under the router lock, so each case starts from 0.
            Router.Channel(7).Value = 0;
        }
        std::string answer(c.Padding, '.');
        answer += c.Frame;
        answer += std::string(300 - std::min<size_t>(300, answer.size()), '.');
        Server.SetAnswer("#7F0;", answer);
        // The next request goes out only after the answer before it was scanned.
        ++marker;
        // The marker "#8F<n>;" is answered with itself and sets channel 8 to n. Its request goes
        // out only after the #7 answer was scanned, so once channel 8 equals n the #7 result is
        // final.
        const std::string mark = "#8F" + std::to_string(marker) + ";";
        Server.SetAnswer(mark, mark);
        Port->WriteFrame("#7F0;");
        Port->WriteFrame(QByteArray::fromStdString(mark));
        ASSERT_TRUE(WaitUntil([&] { return ChannelValue(8) == marker; }));
        EXPECT_EQ(ChannelValue(7), c.Stored ? 4.5 : 0);
    }
}

// ----------------------------------------------------------------------------- watchdog

TEST_F(URLPortThreads, WatchdogAbortsSilentRequestAndNextFrameGoesOut)
{
    // With a 600 ms timeout the watchdog aborts the held request and the next frame goes out
    // between 500 and 2000 ms later. The server then counts the GET and both POSTs, and the port
    // stays connected.
    Port->TimeoutMs = 600;
    Server.SetHang("#1SHang;");
    Server.SetAnswer("#2SNext;", "#2F7;");
    Open();
    Port->WriteFrame("#1SHang;");
    Port->WriteFrame("#2SNext;");
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(2) == 7; }));
    const auto seen = Server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].Body, "#1SHang;");
    EXPECT_EQ(seen[2].Body, "#2SNext;");
    const long long gap = Ms(seen[2].Arrived - seen[1].Arrived);
    EXPECT_GE(gap, 500);    // the deadline, less one watchdog step
    EXPECT_LT(gap, 2000);
    EXPECT_TRUE(Port->IsConnected);
}

TEST_F(URLPortThreads, DisconnectEndsHangingRequestAtOnce)
{
    Server.SetHang("#1SHang;");
    // Disconnect must end the held request within one second and clear Reader and Watchdog. A
    // frame written afterwards is dropped, so only the held body was ever posted.
    Open();   // TimeoutMs stays 60 s: only Disconnect can end the request
    Port->WriteFrame("#1SHang;");
    ASSERT_EQ(Server.WaitFor(2).size(), 2u);
    const auto start = Clock::now();
    Port->Disconnect();
    EXPECT_LT(Ms(Clock::now() - start), 1000);
    EXPECT_FALSE(Port->IsConnected);
    EXPECT_EQ(Port->Reader, nullptr);
    EXPECT_EQ(Port->Watchdog, nullptr);
    Port->WriteFrame("#2SLate;");   // disconnected: dropped
    EXPECT_EQ(PostedBodies(), std::vector<std::string>{"#1SHang;"});
}

// ----------------------------------------------------------------------------- filter

TEST_F(URLPortThreads, FilterAppliesToSentAndReceivedFrames)
{
    Port->FilterActive = true;
    Port->FilterMin = 60;
    Port->FilterMax = 70;
    // The filter admits 60 to 70 inclusive. Sending to 80 is refused, while 65 and 10 go out,
    // which makes three requests with the GET. In the answer, 80 and 71 are dropped and 65, 10 and
    // 70 are stored. #70F8; is the last frame that passes, so waiting for channel 70 covers the
    // others.
    Server.SetAnswer("#65F1;", "#80F5;#65F6;#10F7;#70F8;#71F9;");
    Open();
    EXPECT_FALSE(TNKPort::SendAll(80, "#80F1;"));
    EXPECT_TRUE(TNKPort::SendAll(65, "#65F1;"));
    EXPECT_TRUE(TNKPort::SendAll(10, "#10F1;"));
    ASSERT_EQ(Server.WaitFor(3).size(), 3u);
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(70) == 8; }));
    EXPECT_EQ(PostedBodies(), (std::vector<std::string>{"#65F1;", "#10F1;"}));
    EXPECT_EQ(ChannelValue(80), 0);
    EXPECT_EQ(ChannelValue(65), 6);
    EXPECT_EQ(ChannelValue(10), 7);
    EXPECT_EQ(ChannelValue(71), 0);
}

// ----------------------------------------------------------------------------- trace

std::mutex gTraceLock;           // guards gTrace
// Log messages can come from the port's threads, so gTrace is only touched under gTraceLock.
std::vector<QString> gTrace;

void CollectTrace(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Keeps messages of the port's own logging category only.
    if (QByteArray(context.category) != "norvak.urlport")
        return;
    std::lock_guard<std::mutex> guard(gTraceLock);
    gTrace.push_back(message);
}

TEST_F(URLPortThreads, TraceAndErrorsNeverShowThePassword)
{
    const QString secret = QStringLiteral("S3cr3t-pw");
    {
        std::lock_guard<std::mutex> guard(gTraceLock);
        gTrace.clear();
    }
    // Debug output of the port's category is switched on and collected for the whole test.
    QLoggingCategory::setFilterRules(QStringLiteral("norvak.urlport.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(CollectTrace);

    Port->UserName = QStringLiteral("anna");
    Port->Password = secret;
    Server.SetAnswer("#5F1;", "#5F2;");
    Open();
    Port->WriteFrame("#5F1;");
    EXPECT_TRUE(WaitUntil([&] { return ChannelValue(5) == 2; }));
    Port->Disconnect();
    // The password inside the URL, against a port where nobody listens.
    Port->UserName.clear();
    // The password now sits inside the URL, and nothing listens on the target port. The failure
    // text must still not contain it.
    Port->URL = QStringLiteral("http://anna:%1@127.0.0.1:%2/").arg(secret).arg(ClosedPort());
    Port->Connect();
    EXPECT_FALSE(Port->IsConnected);
    EXPECT_FALSE(Port->LastError.contains(secret));

    // The previous handler and the filter rules are restored before any assertion, so a failing
    // assertion cannot leave them in place. Every collected line must lack the password, and at
    // least one must show "***".
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    std::lock_guard<std::mutex> guard(gTraceLock);
    ASSERT_FALSE(gTrace.empty());
    bool masked = false;
    for (const QString &line : gTrace) {
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        masked = masked || line.contains(QStringLiteral("***"));
    }
    EXPECT_TRUE(masked);
}

} // namespace
