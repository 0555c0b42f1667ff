/*
 * Turns a project's channel plan into a running simulated device. ResolveEcho decides where each
 * written channel is answered, BuildFeeds picks a signal for each remaining read channel, and
 * TDevSim sends those feeds in numbered rounds over a TDevSimLink. Run alternates SendRound with
 * short Poll calls until the round limit or the stop flag is reached. Each polled frame goes
 * through Answer, which logs it and may return an echo frame that Poll sends straight back. The
 * time of round r is r divided by the clamped rate, and FRound only counts up, so rounds come out
 * in rising order.
 */
#include "uDevSim.h"

#include "uDevSimLink.h"
#include "uFrame.h"
#include "uNumberText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

// Explicit pairs from the options are kept as given and reserve their targets first, so a default
// never lands on a channel the user already chose. Example: with Echo = {5 -> 105} and written
// channels 5 and 7, channel 7 gets 107 if DefaultEcho is on, 107 is below ChannelCount and no
// instrument writes 107; otherwise 7 is only logged.
std::map<int, int> ResolveEcho(const TProjectPlan &plan, const TDevSimOptions &options)
{
    std::map<int, int> echo = options.Echo;
    // Holds every answer channel in use, explicit or assigned by this loop, so no default target
    // is handed out twice.
    std::set<int> taken;
    for (const auto &[from, to] : echo)
        if (to != EchoLogOnly)
            taken.insert(to);
    for (int ch : plan.WrittenChannels()) {
        // A written channel with an explicit pair keeps it, even when that pair is EchoLogOnly.
        if (echo.count(ch))
            continue;
        const int to = ch + 100;
        // Channel 0 is the console; answering it on #100 would only confuse.
        const bool free = ch > 0 && to < ChannelCount && !taken.count(to) &&
                          !(plan.Channels.count(to) && plan.Channels.at(to).Written());
        if (options.DefaultEcho && free) {
            echo[ch] = to;
            taken.insert(to);
        } else {
            // Every written channel without a free target, and all of them when DefaultEcho is
            // off, is only logged when its frames arrive.
            echo[ch] = EchoLogOnly;
        }
    }
    return echo;
}

std::vector<TFeed> BuildFeeds(const TProjectPlan &plan, const std::map<int, int> &echo,
                              uint32_t seed)
{
    // Answer channels get no feed, so the device's own signal never overwrites an echo; channel 0
    // is skipped because RoundFrames writes the console itself.
    std::set<int> answers;
    for (const auto &[from, to] : echo)
        if (to != EchoLogOnly)
            answers.insert(to);

    std::vector<TFeed> feeds;
    // Counts the Analog-hinted number feeds so far, to rotate shapes and periods across them.
    int analog = 0;
    for (const auto &[ch, use] : plan.Channels) {
        if (ch == 0 || answers.count(ch))
            continue;
        const QString readers = use.Readers.join(QStringLiteral(", "));
        if (use.ReadNumber) {
            TWave wave = TWave::Sine;
            double period = 3;
            switch (use.Hint) {
            case TSignalHint::Level:
                wave = TWave::Level;
                break;
            case TSignalHint::Counter:
                wave = TWave::Counter;
                break;
            case TSignalHint::Pulse:
                wave = TWave::Pulse;
                break;
            case TSignalHint::Analog: {
                // Neighbouring displays should not move in step: alternate the shapes and
                // give each sine its own period.
                static constexpr TWave shapes[] = {TWave::Sine, TWave::Drift, TWave::Ramp};
                wave = shapes[analog % 3];
                // Worked through: analog 0 gives Sine with period 8, 1 Drift with 10, 2 Ramp with
                // 20, 3 Sine with 14, 4 Drift with 8, 5 Ramp with 20. Level, Counter and Pulse
                // keep the period of 3.
                period = wave == TWave::Ramp ? 20 : 8 + 2 * (analog % 4);
                ++analog;
                break;
            }
            }
            feeds.push_back(
                {ch, false, TSignal(wave, use.Min, use.Max, period, seed + uint32_t(ch)), readers});
        }
        // A channel read both as number and as text gets two feeds. The text feed's signal is
        // never sampled, because RoundFrames sends StatusText for text feeds.
        if (use.ReadText)
            feeds.push_back({ch, true, TSignal(TWave::Level, 0, 0, 1, 0), readers});
    }
    return feeds;
}

TDevSim::TDevSim(const TProjectPlan &plan, TDevSimOptions options, TDevSimLink &link,
                 QTextStream &log)
    : FOptions(std::move(options)), FLink(link), FLog(log)
{
    // Keeps the rate positive, so the divisions in RoundFrames and Run never divide by zero; a
    // rate of 0 becomes 0.01, one round every 100 s.
    FOptions.RateHz = std::clamp(FOptions.RateHz, 0.01, 1000.0);
    FEcho = ResolveEcho(plan, FOptions);
    FFeeds = BuildFeeds(plan, FEcho, FOptions.Seed);
}

std::vector<QByteArray> TDevSim::RoundFrames(long round)
{
    // t comes from the round number, not from the clock, so a slow link does not shift the signal
    // times.
    const double t = double(round) / FOptions.RateHz;
    const double tPrev = double(round - 1) / FOptions.RateHz;
    // Texts change slowly; once a second (and in the first round) is plenty.
    const bool textRound = round == 0 || std::floor(t) != std::floor(tPrev);

    std::vector<QByteArray> frames;
    for (TFeed &feed : FFeeds) {
        if (feed.Text) {
            if (textRound)
                frames.push_back(TextFrame(feed.Channel, StatusText(t, feed.Channel)));
            continue;
        }
        // Only the Sine, Ramp and Drift shapes are sent with two decimals; every other wave goes
        // out with none.
        const bool whole = feed.Signal.Wave() != TWave::Sine && feed.Signal.Wave() != TWave::Ramp &&
                           feed.Signal.Wave() != TWave::Drift;
        frames.push_back(
            NumberFrame(feed.Channel, feed.Signal.At(t), FOptions.DecimalMark, whole ? 0 : 2));
    }
    const double every = FOptions.ConsoleInterval;
    // Same floor test as for texts, with the interval as the unit: at 10 Hz and 5 s, rounds 0, 50,
    // 100 and so on carry a console line, the first one being the start message. An interval of 0
    // or less sends none.
    if (every > 0 && (round == 0 || std::floor(t / every) != std::floor(tPrev / every))) {
        // "\n" (backslash and n) ends the console line.
        const QString text = round == 0
                                 ? QStringLiteral("norvak-devsim: feeding %1 channels at %2 Hz\\n")
                                       .arg(FFeeds.size())
                                       .arg(FOptions.RateHz)
                                 : QStringLiteral("norvak-devsim: %1 s, %2 answers\\n")
                                       .arg(qRound64(t))
                                       .arg(FAnswers);
        frames.push_back(TextFrame(0, text));
    }
    return frames;
}

int TDevSim::SendRound()
{
    int sent = 0;
    for (const QByteArray &frame : RoundFrames(FRound)) {
        const bool ok = FLink.Send(frame);
        // Counts only frames the link reports as written; failed frames are still logged when
        // Verbose is on.
        sent += ok ? 1 : 0;
        if (FOptions.Verbose)
            Line((ok ? QStringLiteral("-> ") : QStringLiteral("-> (not written) ")) +
                 QString::fromUtf8(frame));
    }
    // The round advances even if some frames failed, so the next call moves on to the next time
    // step.
    ++FRound;
    return sent;
}

std::optional<QByteArray> TDevSim::Answer(const QByteArray &frame)
{
    const QString shown = QString::fromUtf8(frame);
    const std::optional<TFrameValue> v = DecodeFrame(frame);
    if (!v) {
        Line(QStringLiteral("<- %1  (not a valid frame)").arg(shown));
        return std::nullopt;
    }
    // A channel missing from FEcho is handled like EchoLogOnly: logged, never answered.
    const auto it = FEcho.find(v->Channel);
    if (it == FEcho.end() || it->second == EchoLogOnly) {
        Line(QStringLiteral("<- %1").arg(shown));
        return std::nullopt;
    }
    // A number goes back in the device's own notation, a text unchanged.
    const QByteArray answer =
        v->IsText ? TextFrame(it->second, QString::fromUtf8(v->Payload))
                  : QByteArray("#" + QByteArray::number(it->second) + "F" +
                               FloatToStrSep(v->Number, FOptions.DecimalMark).toLatin1() + ";");
    Line(QStringLiteral("<- %1  echo -> %2").arg(shown, QString::fromUtf8(answer)));
    return answer;
}

int TDevSim::Poll(int timeoutMs)
{
    std::vector<QByteArray> received;
    // Frames are collected first and answered after Receive returns, so Send is never called from
    // inside the link's sink callback; the notify flag is ignored.
    const int n =
        FLink.Receive(timeoutMs, [&](const QByteArray &frame, bool) { received.push_back(frame); });
    for (const QByteArray &frame : received)
        if (const auto answer = Answer(frame)) {
            FLink.Send(*answer);
            ++FAnswers;
        }
    // The -1 that Receive returns for a broken link becomes 0, so callers only ever see a frame
    // count.
    return std::max(n, 0);
}

void TDevSim::Run(const std::atomic<bool> &stop)
{
    using Clock = std::chrono::steady_clock;
    // Each deadline is start + FRound * period, taken from a fixed start so wait errors do not add
    // up over rounds.
    const auto period = std::chrono::duration<double>(1.0 / FOptions.RateHz);
    const auto start = Clock::now();
    while (!stop.load()) {
        // A negative Rounds means no limit. The check runs before sending, so after the last round
        // the inner loop still waits one period for answers.
        if (FOptions.Rounds >= 0 && FRound >= FOptions.Rounds)
            break;
        SendRound();
        const auto next =
            start + std::chrono::duration_cast<Clock::duration>(period * double(FRound));
        // Short waits, so that a stop request is seen quickly; answers go out as frames arrive.
        for (auto now = Clock::now(); !stop.load() && now < next; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
            // A deadline less than a millisecond away truncates to 0 ms and is raised to a 1 ms
            // wait; longer waits are split into slices of at most 50 ms.
            Poll(int(std::clamp<int64_t>(left.count(), 1, 50)));
        }
    }
}

// Lists feeds, echo targets, control channels and notes. It only reads state built in the
// constructor, so it can run before Run.
void TDevSim::PrintPlan(const TProjectPlan &plan)
{
    for (const TFeed &feed : FFeeds) {
        QString what = feed.Text ? QStringLiteral("status texts")
                                 : QStringLiteral("%1 %2..%3")
                                       .arg(QString::fromLatin1(WaveName(feed.Signal.Wave())))
                                       .arg(feed.Signal.Min())
                                       .arg(feed.Signal.Max());
        // A feed outside the interface's filter is only flagged here; it stays in FFeeds and is
        // still sent.
        if (plan.Udp && !plan.Udp->Passes(feed.Channel))
            what += QStringLiteral("  (outside the interface's channel filter)");
        Line(QStringLiteral("feed  #%1  %2  <- %3").arg(feed.Channel).arg(what, feed.Readers));
    }
    for (const auto &[from, to] : FEcho) {
        const auto use = plan.Channels.find(from);
        const QString writers =
            use != plan.Channels.end() ? use->second.Writers.join(QStringLiteral(", ")) : QString();
        QString target =
            to == EchoLogOnly ? QStringLiteral("log only") : QStringLiteral("echo to #%1").arg(to);
        const auto shown = plan.Channels.find(to);
        // Names the instruments that display the answer channel, showing where an echo becomes
        // visible.
        if (to != EchoLogOnly && shown != plan.Channels.end() && shown->second.Read())
            target += QStringLiteral(" (shown by %1)")
                          .arg(shown->second.Readers.join(QStringLiteral(", ")));
        Line(QStringLiteral("write #%1  %2  <- %3").arg(from).arg(target, writers));
    }
    for (const auto &[ch, use] : plan.Channels)
        if (use.Control)
            Line(QStringLiteral("skip  #%1  control channel, never fed  <- %2")
                     .arg(ch)
                     .arg(use.Readers.join(QStringLiteral(", "))));
    for (const QString &note : plan.Notes)
        Line(QStringLiteral("note  %1").arg(note));
}

void TDevSim::Line(const QString &text)
{
    // Qt::endl also flushes the stream, so each log line appears at once.
    FLog << text << Qt::endl;
}
