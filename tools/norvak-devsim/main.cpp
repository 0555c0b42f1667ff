// norvak-devsim: plays a device for Norvak panels over UDP or a pseudo-terminal.

#include "uDevSim.h"
#include "uDevSimLink.h"
#include "uDevSimPlan.h"
#include "uNumberText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

const char *const HelpText = R"(Usage: norvak-devsim [options]

Plays a device for Norvak panels, so that a panel can be built and tried without hardware.
It reads a project, works out which channels its instruments read and write, feeds every
read channel with a signal and answers every frame the panel sends by echoing it.

Options:
  --project FILE     Project (.nork) to serve. Without it the built-in demo project is served
                     (the same as resources/demo/demo.nork).
  --rate HZ          Rounds per second; each round sends one frame per fed channel.
                     Default 10.
  --echo N:M[,...]   Answer a frame the panel sends on channel N with the same value on
                     channel M; M = "-" only logs the frame. May be given several times.
  --no-default-echo  Without --echo, written channels are only logged.
  --serial           Create a pseudo-terminal instead of a UDP socket. Its path (for example
                     /dev/pts/7) is printed alone on the first line; enter it as the port of a
                     serial interface (any speed).
  --udp-local A:P    Address and port the simulator listens on. Default: the "clientIp" and
                     "clientPort" of the project's first UDP interface, else 127.0.0.1:4211.
  --udp-remote A:P   Address and port the simulator sends to. Default: the "ip" and "port" of
                     the project's first UDP interface, else 127.0.0.1:4210.
  --decimal-mark C   Decimal mark of the numbers sent: "," (default) or ".".
  --console SEC      Seconds between status lines on the console channel #0; 0 switches them
                     off. Default 5.
  --seed N           Seed of the drifting signals. Default 1.
  --count N          Send N rounds, wait one more round for answers, then exit.
  --once             Same as --count 1.
  --list             Print the channel plan and exit without opening anything.
  --verbose          Log every frame sent (frames received are always logged).
  -h, --help         Show this text.

Signals:
  Numbers go to every channel a numeric formula reads. Where an instrument's source is that
  channel alone, its kind picks the signal: analog display, bar display and charts swing over
  their scale, an LED steps through its colours, a picture through its pictures, an LED array
  counts, a pulsed LED or signal sound gets a short 1 every three seconds. Any other channel
  gets a sine, a slow drift or a ramp over 0..100, in turn. Channels read by text inputs
  (remote label) get a status text once a second. Chart control channels are never fed: any
  text there would clear the chart. Channel #0 gets a console line every few seconds.

Echo:
  By default a frame on a written channel n is answered on n+100, unless n+100 lies beyond
  #999 or an instrument writes it; then the frame is only logged. An answer channel is not fed
  with a signal, so a display that reads it shows what the panel sent: in the demo the
  setpoint on #10 comes back on #110 and the command text on #11 on #111.

Numbers:
  The device writes numbers with "," as decimal mark ("#5F21,5;"), as a German-locale device
  would; Norvak reads "," and "." alike under any locale. Use --decimal-mark . for the other.

Addresses:
  The project's UDP interface is seen from Norvak: it binds "ip":"port" and sends to
  "clientIp":"clientPort". The simulator does the opposite: it binds "clientIp":"clientPort" and
  sends to "ip":"port".

Exit status: 0 done, 1 the link could not be opened, 2 wrong options or unreadable project.
)";

// Written by the signal handler and read through the reference that main passes to TDevSim::Run. A
// lock-free atomic is one of the few things a signal handler may touch without undefined
// behaviour.
std::atomic<bool> StopRequested{false};

// Only sets the flag, so all shutdown output, such as the count of rounds sent, is produced by
// main after Run returns.
void OnSignal(int)
{
    StopRequested = true;
}

// Splits at the last colon, so "::1:5000" gives address "::1" and port 5000. Text with no colon,
// or one at index 0 (":4210"), is rejected. The address itself is not checked here. Both outputs
// are written only once the port has passed.
bool ParseAddress(const QString &text, QString &address, uint16_t &port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool ok = false;
    // toUInt fails on empty or negative text. "70000" parses but fails the 65535 bound. Port 0 is
    // accepted.
    const uint port32 = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port32 > 65535)
        return false;
    address = text.left(colon);
    port = uint16_t(port32);
    return true;
}

// Items are comma-separated, and empty ones are skipped, so "10:110,,11:-" yields two entries. A
// later entry for the same source channel overwrites an earlier one, also across repeated --echo
// options, since all of them fill one map. "10" or "10:" fails.
bool ParseEcho(const QString &text, std::map<int, int> &echo)
{
    for (const QString &pair : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(u':');
        if (parts.size() != 2)
            return false;
        bool ok = false;
        const int from = parts[0].trimmed().toInt(&ok);
        if (!ok || from < 0 || from > 999)
            return false;
        // "-" is checked before the number parse, so it is the only non-numeric target that is
        // accepted.
        if (parts[1].trimmed() == u"-") {
            echo[from] = EchoLogOnly;
            continue;
        }
        const int to = parts[1].trimmed().toInt(&ok);
        if (!ok || to < 0 || to > 999)
            return false;
        echo[from] = to;
    }
    return true;
}

// Every option or project error goes through here, giving exit status 2 as the help text promises.
// Flushing ensures the message is out before main returns.
int Usage(QTextStream &err, const QString &message)
{
    err << "norvak-devsim: " << message << "\n"
        << "Try norvak-devsim --help.\n";
    err.flush();
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before parsing, because the parser reads QCoreApplication::arguments().
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvak-devsim"));
    InitNumberFormat();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    // Lets "-rate 5" or "-help" work like their double-dash forms instead of being split into
    // single-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "");
    const QCommandLineOption project("project", "", "FILE");
    // An option given a default returns it from value() when unset, so the checks below also run
    // on the defaults.
    const QCommandLineOption rate("rate", "", "HZ", "10");
    const QCommandLineOption echo("echo", "", "N:M");
    const QCommandLineOption noDefaultEcho("no-default-echo", "");
    const QCommandLineOption serial("serial", "");
    const QCommandLineOption udpLocal("udp-local", "", "A:P");
    const QCommandLineOption udpRemote("udp-remote", "", "A:P");
    const QCommandLineOption mark("decimal-mark", "", "C", ",");
    const QCommandLineOption console("console", "", "SEC", "5");
    const QCommandLineOption seed("seed", "", "N", "1");
    const QCommandLineOption count("count", "", "N");
    const QCommandLineOption once("once", "");
    const QCommandLineOption list("list", "");
    const QCommandLineOption verbose("verbose", "");
    parser.addOptions({help, project, rate, echo, noDefaultEcho, serial, udpLocal, udpRemote, mark,
                       console, seed, count, once, list, verbose});
    // parse() rather than process() keeps error handling here, so unknown options exit with 2
    // through Usage.
    if (!parser.parse(QCoreApplication::arguments()))
        return Usage(err, parser.errorText());
    if (parser.isSet(help)) {
        out << HelpText;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return Usage(
            err,
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    TDevSimOptions options;
    bool ok = false;
    options.RateHz = parser.value(rate).replace(u',', u'.').toDouble(&ok);
    if (!ok || options.RateHz < 0.01 || options.RateHz > 1000)
        return Usage(err, QStringLiteral("--rate wants a number from 0.01 to 1000"));
    // Stops at the first malformed --echo, naming it in the message.
    for (const QString &e : parser.values(echo))
        if (!ParseEcho(e, options.Echo))
            return Usage(
                err, QStringLiteral("--echo wants N:M pairs of channels 0..999 (M may be -): %1")
                         .arg(e));
    options.DefaultEcho = !parser.isSet(noDefaultEcho);
    const QString m = parser.value(mark);
    if (m != u"," && m != u".")
        return Usage(err, QStringLiteral("--decimal-mark is \",\" or \".\""));
    options.DecimalMark = char(m.front().unicode());
    // No upper bound. 0 is allowed and switches status lines off.
    options.ConsoleInterval = parser.value(console).replace(u',', u'.').toDouble(&ok);
    if (!ok || options.ConsoleInterval < 0)
        return Usage(err, QStringLiteral("--console wants seconds, 0 or more"));
    options.Seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        return Usage(err, QStringLiteral("--seed wants a whole number"));
    // When both --once and --count are given, --count wins because it is applied second.
    if (parser.isSet(once))
        options.Rounds = 1;
    if (parser.isSet(count)) {
        options.Rounds = parser.value(count).toLong(&ok);
        if (!ok || options.Rounds < 1)
            return Usage(err, QStringLiteral("--count wants a number of rounds, 1 or more"));
    }
    options.Verbose = parser.isSet(verbose);

    // A failed project analysis exits with 2 and the analyser's own message.
    TProjectPlan plan;
    QString projectName = QStringLiteral("built-in demo");
    if (parser.isSet(project)) {
        QString error;
        if (!AnalyseProjectFile(parser.value(project), plan, error))
            return Usage(err, error);
        projectName = QFileInfo(parser.value(project)).fileName();
    } else {
        plan = AnalyseProject(DemoProjectData());
    }

    // Precedence runs from the built-in loopback defaults, to each non-empty or non-zero field of
    // the project's UDP interface, to the command line. A project giving only "ip" changes the
    // remote address, and the remote port stays 4210.
    QString localAddress = QStringLiteral("127.0.0.1"), remoteAddress = QStringLiteral("127.0.0.1");
    uint16_t localPort = 4211, remotePort = 4210;
    if (plan.Udp) {
        if (!plan.Udp->DeviceAddress.isEmpty())
            localAddress = plan.Udp->DeviceAddress;
        if (plan.Udp->DevicePort)
            localPort = plan.Udp->DevicePort;
        if (!plan.Udp->AppAddress.isEmpty())
            remoteAddress = plan.Udp->AppAddress;
        if (plan.Udp->AppPort)
            remotePort = plan.Udp->AppPort;
    }
    // Parsed even with --serial or --list, so a malformed address is still an error when UDP is
    // not used.
    if (parser.isSet(udpLocal) && !ParseAddress(parser.value(udpLocal), localAddress, localPort))
        return Usage(err, QStringLiteral("--udp-local wants ADDRESS:PORT"));
    if (parser.isSet(udpRemote) &&
        !ParseAddress(parser.value(udpRemote), remoteAddress, remotePort))
        return Usage(err, QStringLiteral("--udp-remote wants ADDRESS:PORT"));

    // Placed after all validation, so --list still reports bad options with exit status 2.
    if (parser.isSet(list)) {
        // The plan without a link: a link that is never opened is never written to.
        struct TNoLink final : TDevSimLink {
            bool Send(const QByteArray &) override { return false; }
            int Receive(int, const FrameSink &) override { return 0; }
            QString Description() const override { return {}; }
        } none;
        // PrintPlan is a member of TDevSim, so a simulator built from the same plan and options is
        // needed even though nothing is sent.
        TDevSim sim(plan, options, none, out);
        out << "project " << projectName << ": " << plan.Instruments << " instruments\n";
        sim.PrintPlan(plan);
        return 0;
    }

    std::unique_ptr<TDevSimLink> link;
    QString error;
    // The serial path ignores the UDP addresses worked out above.
    if (parser.isSet(serial)) {
        auto pty = TPtyLink::Open(error);
        if (pty) {
            // Printed before the banner, so it is the first line of standard output.
            out << pty->DevicePath() << Qt::endl; // alone, so that scripts can take it
            link = std::move(pty);
        }
    } else {
        link = TUdpLink::Open(localAddress, localPort, remoteAddress, remotePort, error);
    }
    // Both Open functions report failure as a null link with a message in error, which gives exit
    // status 1.
    if (!link) {
        err << "norvak-devsim: " << error << Qt::endl;
        return 1;
    }

    // Installed only once the link is open, so an interrupt during option parsing still ends the
    // process the default way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A pty whose reader went away must not end the simulator.
    std::signal(SIGPIPE, SIG_IGN);

    // The link is declared before sim, so it is destroyed after it and outlives every use through
    // the reference.
    TDevSim sim(plan, options, *link, out);
    // The round count appears in the banner only when Rounds is 0 or more.
    out << "norvak-devsim: project " << projectName << ", " << plan.Instruments << " instruments; "
        << link->Description() << "; " << options.RateHz << " Hz"
        << (options.Rounds >= 0 ? QStringLiteral(", %1 rounds").arg(options.Rounds) : QString())
        << Qt::endl;
    sim.PrintPlan(plan);
    // Run receives the flag by reference, so SIGINT and SIGTERM can end it from outside.
    sim.Run(StopRequested);
    // Reached after both a counted run and a signal stop. The exit status is 0 in either case.
    out << "norvak-devsim: " << sim.RoundsSent() << " rounds sent" << Qt::endl;
    return 0;
}
