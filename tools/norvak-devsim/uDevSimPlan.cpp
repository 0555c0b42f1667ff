/*
 * Reads a project with the application's own section loader and turns its instruments into a
 * TProjectPlan: for each channel, whether it is read as number or text, written, or used as a
 * chart control, with the instrument labels and the value range a signal should cover.
 * AnalyseProject registers loader targets inside a registry scope, loads the data, keeps the first
 * UDP interface, registers lookup tables as formula functions and only then passes every
 * instrument through AddInstrument into TPlanBuilder. SourceChannels runs the lexer over formulas
 * to find their channels. Anything that cannot be used becomes a line in plan.Notes rather than a
 * failure.
 */
#include "uDevSimPlan.h"

#include "ULexer.h"
#include "uFileLoader.h"
#include "udynamicfunctions.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// One kind per entry in SectionRules; AddInstrument switches on it to decide what is read and what
// is written.
enum class TKind {
    NumericDisp,
    RemoteLabel,
    NumericOut,
    StringSend,
    Button,
    Switch,
    InOut,
    Clock,
    Led,
    BlinkLed,
    MultiLed,
    Beep,
    Lut,
    FileRec,
    Picture,
    AnalogDisp,
    BarGraph,
    BmpButton,
    BmpSwitch,
    BmpSlider,
    TimeChart,
    XYChart,
};

struct TSectionRule {
    const char *Name;
    TKind Kind;
    // The position of a name in this list is the number stored in Mode, which AddInstrument
    // compares with, e.g. 2 is freeText for a button.
    QStringList ModeNames; // names of the section's "mode" key, empty when it has none
};

// Every instrument section the application writes. The "mode" names matter where the mode
// decides between reading and writing or between numbers and texts.
const std::vector<TSectionRule> &SectionRules()
{
    // Each entry becomes one registered section in RegisterSections. Lut sections are registered
    // as well, although they touch no channel, because AnalyseProject needs their names.
    static const std::vector<TSectionRule> rules = {
        {"NKANALOGDISP", TKind::AnalogDisp, {"in", "out", "inOut"}},
        {"NKNUMERICDISP", TKind::NumericDisp, {}},
        {"NKREMOTELABEL", TKind::RemoteLabel, {}},
        {"NKNUMERICOUT", TKind::NumericOut, {}},
        {"NKSTRINGSEND", TKind::StringSend, {}},
        {"NKBUTTON", TKind::Button, {"standard", "doubleNotify", "freeText", "freeNumber"}},
        {"NKSWITCH", TKind::Switch, {}},
        {"NKINOUT", TKind::InOut, {}},
        {"NKCLOCK", TKind::Clock, {}},
        {"NKLED", TKind::Led, {}},
        {"NKBLINKLED", TKind::BlinkLed, {}},
        {"NKMultiLED", TKind::MultiLed, {}},
        {"NKBEEP", TKind::Beep, {}},
        {"NKLUT", TKind::Lut, {}},
        {"NKFILEREC", TKind::FileRec, {}},
        {"NKPICTURE", TKind::Picture, {}},
        {"NKBarGraph", TKind::BarGraph, {"in", "out", "inOut"}},
        {"NKBMPBUTTON", TKind::BmpButton, {"standard", "doubleNotify", "freeText", "freeNumber"}},
        {"NKBmpSwitch", TKind::BmpSwitch, {"standard", "freeText", "freeNumber"}},
        {"NKBmpSlider", TKind::BmpSlider, {}},
        {"NKTIMECHART", TKind::TimeChart, {}},
        {"NKXYCHART", TKind::XYChart, {}},
    };
    return rules;
}

// NaN marks a scale key the file did not set; Or replaces it with the kind's default bound.
constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

// The few settings of an instrument that decide what a device must send or answer.
struct TSimInstrument final : TFLObject {
    explicit TSimInstrument(const TSectionRule &rule) : Rule(rule) {}

    // Refers to an element of the static SectionRules vector, which lives for the whole program.
    const TSectionRule &Rule;
    QString Denom;
    QString Source; // "source"; "inSource" of I/O channel, clock and bar display
    QString OutSource;
    QString SourceX, SourceY, ControlSource;
    // Only slots 2..10 are used, so a column number indexes the array directly; slots 0 and 1 stay
    // empty.
    std::array<QString, 11> Column; // file recorder columns 2..10 ("source2" ...)
    int Mode = -1;                  // -1: no "mode" line, the kind's default applies
    int ChannelQty = 1;
    int ColorQty = 1;
    int Bits = 8;
    int PicQty = 1;
    double MinScale = Unset, MaxScale = Unset;
    double AxisYMin = Unset, AxisYMax = Unset;
    double ScaleXMin = Unset, ScaleXMax = Unset;

    QString Label() const
    {
        const QString name = QString::fromLatin1(Rule.Name);
        // Used in notes and reader or writer lists, e.g. "NKLED Pump"; AddName compares it to drop
        // duplicates.
        return Denom.isEmpty() ? name : name + u' ' + Denom;
    }
};

struct TSimUdpPort final : TFLObject {
    QString Ip, Port, ClientIp, ClientPort;
    bool FilterActive = false;
    int FilterMin = 0;
    // Without a filterBounds line the filter range is 0..999.
    int FilterMax = 999;
};

// Objects the loader fills, in file order.
struct TLoaded {
    std::vector<std::unique_ptr<TSimInstrument>> Instruments;
    std::vector<std::unique_ptr<TSimUdpPort>> Ports;
};

// The creator lambdas capture loaded by reference and append every new object, so loaded must
// outlive the load; AnalyseProject declares it outside the registry scope.
void RegisterSections(TLoaded &loaded)
{
    TFLBuilder<TSimUdpPort>::Register("NKUDPPORT",
                                      [&loaded] {
                                          loaded.Ports.push_back(std::make_unique<TSimUdpPort>());
                                          return loaded.Ports.back().get();
                                      })
        .String("ip", &TSimUdpPort::Ip)
        .String("port", &TSimUdpPort::Port)
        .String("clientIp", &TSimUdpPort::ClientIp)
        .String("clientPort", &TSimUdpPort::ClientPort)
        .Bool("filterActive", &TSimUdpPort::FilterActive)
        .IntXY("filterBounds", &TSimUdpPort::FilterMin, &TSimUdpPort::FilterMax);

    using T = TSimInstrument;
    for (const TSectionRule &rule : SectionRules()) {
        // rule is captured by reference to the static vector element, so every object of this
        // section shares the same rule.
        auto b = TFLBuilder<T>::Register(QString::fromLatin1(rule.Name), [&loaded, &rule] {
            loaded.Instruments.push_back(std::make_unique<T>(rule));
            return loaded.Instruments.back().get();
        });
        // One key set for all kinds: a section only ever holds its own keys, the rest stay unused.
        b.String("denom", &T::Denom)
            .String("source", &T::Source)
            .String("inSource", &T::Source)
            .String("outSource", &T::OutSource)
            .String("sourceX", &T::SourceX)
            .String("sourceY", &T::SourceY)
            .String("controlSource", &T::ControlSource)
            .Integer("channelQty", &T::ChannelQty)
            .Integer("colorQty", &T::ColorQty)
            .Integer("bits", &T::Bits)
            .Integer("picQty", &T::PicQty)
            .Real("minScale", &T::MinScale)
            .Real("maxScale", &T::MaxScale)
            .Real("axis1YMin", &T::AxisYMin)
            .Real("axis1YMax", &T::AxisYMax)
            .Real("scaleXMin", &T::ScaleXMin)
            .Real("scaleXMax", &T::ScaleXMax);
        // The nine column keys share two lambdas: the Tag set on each key is read back through
        // FLCurrentTag to pick the slot, so "source4" lands in Column[4].
        for (int k = 2; k <= 10; ++k)
            b.String(
                 QStringLiteral("source%1").arg(k),
                 [](const T &t) { return t.Column[size_t(FLCurrentTag())]; },
                 [](T &t, const QString &v) { t.Column[size_t(FLCurrentTag())] = v; })
                .Tag(k);
        // Sections without mode names get no "mode" key, and their Mode stays -1.
        if (!rule.ModeNames.isEmpty())
            b.Enum("mode", rule.ModeNames, &T::Mode);
    }
}

double Or(double v, double fallback)
{
    // Or(NaN, 0) is 0; Or(5, 0) is 5.
    return std::isnan(v) ? fallback : v;
}

// Accumulates channel uses into one plan. Each method finds the entry by channel number, and the
// map's operator[] creates it on first use.
class TPlanBuilder {
public:
    explicit TPlanBuilder(TProjectPlan &plan) : Plan(plan) {}

    // A numeric formula input (modes 1 and 4): every channel of a formula that compiles.
    void ReadNumbers(const TSimInstrument &inst, const QString &source, TSignalHint hint,
                     double min, double max)
    {
        const TSourceChannels sc = SourceChannels(source);
        // An empty formula reads nothing and adds no note; one that does not compile is noted.
        if (sc.Empty)
            return;
        if (!sc.Ok) {
            Note(inst, source, QStringLiteral("does not compile; it reads nothing"));
            return;
        }
        for (int ch : sc.Channels) {
            if (ch == 0) {
                Note(inst, source, QStringLiteral("reads #0, which only feeds the console"));
                continue;
            }
            TChannelUse &use = Plan.Channels[ch];
            use.ReadNumber = true;
            AddName(use.Readers, inst);
            // Only a formula that is one bare channel sets the shape, and only the first such
            // instrument does. Later instruments and compound formulas still mark the channel as
            // read but keep the first hint and range: an LED on #3 with 4 colours, then a display
            // on #3, gives Level 0..4.
            if (sc.Single && !use.Shaped) {
                use.Shaped = true;
                use.Hint = hint;
                // A reversed range is put in order: minScale 100 and maxScale 0 give 0..100.
                use.Min = std::min(min, max);
                use.Max = std::max(min, max);
            }
        }
    }

    // A text input (mode 2) or a chart's control channel: one channel reference only.
    void ReadText(const TSimInstrument &inst, const QString &source, bool control)
    {
        const int ch = SingleChannel(inst, source);
        // Covers the rejected reference (-1) and also #0, which is dropped here without a note.
        if (ch <= 0)
            return;
        TChannelUse &use = Plan.Channels[ch];
        (control ? use.Control : use.ReadText) = true;
        AddName(use.Readers, inst);
    }

    // An output (mode 3): one channel reference only.
    void Write(const TSimInstrument &inst, const QString &source, bool text)
    {
        const int ch = SingleChannel(inst, source);
        // Unlike reads, #0 is accepted, so writes to the console channel show up in the plan.
        if (ch < 0)
            return;
        TChannelUse &use = Plan.Channels[ch];
        (text ? use.WriteText : use.WriteNumber) = true;
        AddName(use.Writers, inst);
    }

private:
    // Returns -1 for no usable channel. An empty source is silent; anything other than one bare
    // channel reference is noted.
    int SingleChannel(const TSimInstrument &inst, const QString &source)
    {
        const TSourceChannels sc = SourceChannels(source);
        if (sc.Empty)
            return -1;
        if (!sc.Ok || !sc.Single) {
            Note(inst, source, QStringLiteral("is not a single channel such as #5; ignored"));
            return -1;
        }
        return sc.Channels.front();
    }
    static void AddName(QStringList &names, const TSimInstrument &inst)
    {
        if (!names.contains(inst.Label()))
            names << inst.Label();
    }
    void Note(const TSimInstrument &inst, const QString &source, const QString &what)
    {
        Plan.Notes << QStringLiteral("%1: source \"%2\" %3").arg(inst.Label(), source, what);
    }

    TProjectPlan &Plan;
};

void AddInstrument(TPlanBuilder &b, const TSimInstrument &i)
{
    using H = TSignalHint;
    // Each kind maps its source keys to reads, writes or both; the ranges given become the
    // signal's Min and Max when the instrument shapes the channel.
    switch (i.Rule.Kind) {
    case TKind::NumericDisp:
        b.ReadNumbers(i, i.Source, H::Analog, 0, 100);
        break;
    case TKind::RemoteLabel:
        b.ReadText(i, i.Source, false);
        break;
    case TKind::NumericOut:
    case TKind::Switch:
    case TKind::BmpSlider:
        b.Write(i, i.Source, false);
        break;
    case TKind::StringSend:
        b.Write(i, i.Source, true);
        break;
    case TKind::Button:
    case TKind::BmpButton:
        b.Write(i, i.Source, i.Mode == 2); // "freeText" sends its text, every other mode a number
        break;
    case TKind::BmpSwitch:
        // In this section's name list, index 1 is freeText, so that mode writes text and the
        // others numbers.
        b.Write(i, i.Source, i.Mode == 1);
        break;
    case TKind::InOut:
    case TKind::Clock:
        // The clock evaluates its formula on its own timer from the stored values, so its
        // channels need a signal just the same.
        b.ReadNumbers(i, i.Source, H::Analog, 0, 100);
        b.Write(i, i.OutSource, false);
        break;
    case TKind::Led:
        // colorQty n gives a Level signal 0..n, with n clamped to 1..10.
        b.ReadNumbers(i, i.Source, H::Level, 0, std::clamp(i.ColorQty, 1, 10));
        break;
    case TKind::BlinkLed:
    case TKind::Beep:
        b.ReadNumbers(i, i.Source, H::Pulse, 0, 1);
        break;
    case TKind::MultiLed: {
        const int bits = std::clamp(i.Bits, 1, 30);
        // 8 bits give 0..255; the clamp to 1..30 keeps the shift and the maximum (1073741823 at 30
        // bits) in range.
        b.ReadNumbers(i, i.Source, H::Counter, 0, double((int64_t(1) << bits) - 1));
        break;
    }
    case TKind::Picture:
        // Index 0 hides the picture; cycle through the pictures instead.
        b.ReadNumbers(i, i.Source, H::Level, 1, std::clamp(i.PicQty, 1, 10));
        break;
    case TKind::FileRec:
        b.ReadNumbers(i, i.Source, H::Analog, 0, 100);
        // channelQty, clamped to 1..10, says how many columns are read: channelQty 3 reads source,
        // source2 and source3.
        for (int k = 2; k <= std::clamp(i.ChannelQty, 1, 10); ++k)
            b.ReadNumbers(i, i.Column[size_t(k)], H::Analog, 0, 100);
        break;
    case TKind::AnalogDisp:
    case TKind::BarGraph: {
        // The analog display starts as an input, the bar display as input and output.
        const int mode = i.Mode >= 0 ? i.Mode : (i.Rule.Kind == TKind::BarGraph ? 2 : 0);
        if (mode != 1)
            b.ReadNumbers(i, i.Source, H::Analog, Or(i.MinScale, 0), Or(i.MaxScale, 100));
        if (mode != 0)
            b.Write(i, i.OutSource, false);
        break;
    }
    case TKind::TimeChart:
        // The Y axis defaults to 0..10 when the file sets no axis1 bounds.
        b.ReadNumbers(i, i.Source, H::Analog, Or(i.AxisYMin, 0), Or(i.AxisYMax, 10));
        b.ReadText(i, i.ControlSource, true);
        break;
    case TKind::XYChart:
        b.ReadNumbers(i, i.SourceX, H::Analog, Or(i.ScaleXMin, 0), Or(i.ScaleXMax, 20));
        b.ReadNumbers(i, i.SourceY, H::Analog, Or(i.AxisYMin, 0), Or(i.AxisYMax, 10));
        b.ReadText(i, i.ControlSource, true);
        break;
    // Lookup tables read and write no channels; AnalyseProject handles them before this switch
    // runs.
    case TKind::Lut:
        break;
    }
}

// Applies a member predicate to each channel; results come in ascending channel order because the
// plan's map is ordered.
std::vector<int> Select(const TProjectPlan &plan, bool (TChannelUse::*test)() const)
{
    std::vector<int> out;
    for (const auto &[ch, use] : plan.Channels)
        if ((use.*test)())
            out.push_back(ch);
    return out;
}

} // namespace

std::vector<int> TProjectPlan::ReadChannels() const
{
    return Select(*this, &TChannelUse::Read);
}

std::vector<int> TProjectPlan::WrittenChannels() const
{
    return Select(*this, &TChannelUse::Written);
}

// Duplicates are dropped in first-seen order, so "#3 + #3" yields one channel. Single needs the
// whole formula to be one token that is a channel: "#3" is single, "#3 + 0" is not.
TSourceChannels SourceChannels(const QString &source)
{
    TTokenList tokens;
    TIntList channels;
    TLexer lexer;
    lexer.Source = source;
    lexer.Tokens = &tokens;
    lexer.Channels = &channels;
    lexer.Tokenise();

    TSourceChannels out;
    out.Ok = lexer.LexOk;
    out.Empty = lexer.SourceEmpty;
    // On a lexer failure Channels stays empty and Single stays false, so callers check Ok first.
    if (!out.Ok)
        return out;
    for (int i = 0; i < channels.Count; ++i) {
        const int ch = channels.Items[size_t(i)];
        if (std::find(out.Channels.begin(), out.Channels.end(), ch) == out.Channels.end())
            out.Channels.push_back(ch);
    }
    out.Single = tokens.size() == 1 && channels.Count == 1;
    return out;
}

TProjectPlan AnalyseProject(const QByteArray &data)
{
    TLoaded loaded;
    {
        // LoadProjectData runs inside the scope that holds the registrations; loaded is declared
        // outside it, so the filled objects survive the scope's end.
        TFLRegistryScope scope;
        RegisterSections(loaded);
        LoadProjectData(data);
    }

    TProjectPlan plan;
    // Only the first UDP section is used; each further one adds a note.
    for (size_t i = 0; i < loaded.Ports.size(); ++i) {
        const TSimUdpPort &p = *loaded.Ports[i];
        if (i > 0) {
            plan.Notes << QStringLiteral("further UDP interface %1:%2 ignored").arg(p.Ip, p.Port);
            continue;
        }
        TUdpPeer peer;
        peer.AppAddress = p.Ip;
        // toUShort gives 0 for a port text that is not a number in range.
        peer.AppPort = p.Port.toUShort();
        peer.DeviceAddress = p.ClientIp;
        peer.DevicePort = p.ClientPort.toUShort();
        peer.FilterActive = p.FilterActive;
        peer.FilterMin = p.FilterMin;
        peer.FilterMax = p.FilterMax;
        plan.Udp = peer;
    }

    // Lookup tables lend their names to formulas as functions; without them every formula that
    // uses a table would fail to lex. They may stand anywhere in the file, so all come first.
    std::vector<std::unique_ptr<TDynaFunctionDefins>> tables;
    for (const auto &inst : loaded.Instruments) {
        if (inst->Rule.Kind != TKind::Lut || inst->Denom.trimmed().isEmpty())
            continue;
        auto def = std::make_unique<TDynaFunctionDefins>();
        // Names are trimmed and lowercased before registration.
        def->Name = inst->Denom.trimmed().toLower();
        AddLookupFunction(def.get());
        tables.push_back(std::move(def));
    }

    TPlanBuilder builder(plan);
    // Instruments are applied in file order, which decides which instrument shapes a shared
    // channel first.
    for (const auto &inst : loaded.Instruments)
        AddInstrument(builder, *inst);
    // Counts every loaded section object, lookup tables included, not only those that touch a
    // channel.
    plan.Instruments = int(loaded.Instruments.size());
    return plan; // the tables take themselves off the function list on destruction
}

bool AnalyseProjectFile(const QString &fileName, TProjectPlan &plan, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // Once the file opens, true is returned; problems inside the project are reported through
    // plan.Notes.
    plan = AnalyseProject(file.readAll());
    return true;
}
