// Frame assembly from streams and closed blocks, and the text of outgoing frames.

#include "testutil.h"
#include "uFrame.h"
#include "uNumberText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Frame {
    std::string Text;
    bool Notify;
    bool operator==(const Frame &o) const { return Text == o.Text && Notify == o.Notify; }
};

// Failing comparisons print a Frame through this function. A store-only frame gets a leading '/',
// and bytes below 32 print as \x with hex digits. That keeps a kept CR or LF, or a control
// character that should have been dropped, visible in the message.
void PrintTo(const Frame &f, std::ostream *os)
{
    *os << (f.Notify ? "" : "/") << '\'';
    // The cast to unsigned char keeps bytes 128 and above (such as UTF-8 sequences) from testing
    // as negative. Without it they would be escaped like control characters.
    for (char c : f.Text) {
        if (static_cast<unsigned char>(c) < 32)
            *os << "\\x" << std::hex << int(c) << std::dec;
        else
            *os << c;
    }
    *os << '\'';
}

// Feeds each chunk as a continuation of one serial stream.
std::vector<Frame> Stream(const std::vector<std::string> &chunks)
{
    // A single assembler lives for all chunks, so an open frame and the previous character carry
    // across chunk boundaries. For example, "#5F1" then "2;" gives "#5F12;".
    TFrameAssembler a;
    std::vector<Frame> out;
    // The sink builds a std::string from data and size at once. Each Frame therefore owns its
    // bytes, and nothing is read through the pointer after the call returns.
    auto sink = [&out](const char *data, size_t size, bool notify) {
        out.push_back({std::string(data, size), notify});
    };
    for (const std::string &chunk : chunks)
        for (char c : chunk)
            a.Feed(c, sink);
    return out;
}

// Feeds each chunk as one datagram (or one HTTP response) to the same assembler.
std::vector<Frame> Blocks(const std::vector<std::string> &chunks)
{
    // The same assembler receives every block, but the cases show that a block never continues the
    // previous one. An open frame or a trailing '/' at the end of one block has no effect on the
    // next.
    TFrameAssembler a;
    std::vector<Frame> out;
    auto sink = [&out](const char *data, size_t size, bool notify) {
        out.push_back({std::string(data, size), notify});
    };
    for (const std::string &chunk : chunks)
        a.FeedBlock(chunk.data(), chunk.size(), sink);
    return out;
}

// Repeats one character n times. It builds the long payloads used by the length cases.
std::string Fill(size_t n, char c = 'a') { return std::string(n, c); }

// "#5S" + payload + ";" is exactly len characters long.
std::string TextFrameOfLength(size_t len) { return "#5S" + Fill(len - 4) + ";"; }

// One input with two expected outputs. The stream and block results differ only for overlong
// frames and for frames or '/' marks that straddle chunk boundaries.
struct AssemblyCase {
    const char *name;
    std::vector<std::string> chunks;   // stream pieces or datagrams
    std::vector<Frame> stream;
    std::vector<Frame> blocks;
};

const std::vector<AssemblyCase> &AssemblyCases()
{
    // The cases are built once, on first use, because several of them assemble long strings. The
    // length rule they pin: 255 stored characters are kept and 256 are overlong.
    // TextFrameOfLength(255) is "#5S", 251 'a' and ";". Dropped control characters do not count: 3
    // + 250 + 'b' + ';' = 255 even with ten 0x02 bytes inside. A '#' restarts the count.
    static const std::vector<AssemblyCase> cases = {
        {"single_number", {"#5F12,3;"}, {{"#5F12,3;", true}}, {{"#5F12,3;", true}}},
        {"noise_between_frames",
         {"xx#5F1;yy;#6S2;zz"},
         {{"#5F1;", true}, {"#6S2;", true}},
         {{"#5F1;", true}, {"#6S2;", true}}},
        {"hash_restarts_frame", {"#12#5F3;"}, {{"#5F3;", true}}, {{"#5F3;", true}}},
        {"store_only_then_normal",
         {"/#5F7;#5F7;"},
         {{"#5F7;", false}, {"#5F7;", true}},
         {{"#5F7;", false}, {"#5F7;", true}}},
        {"slash_inside_open_frame_marks_next",
         {"#5S/#6F1;"},
         {{"#6F1;", false}},
         {{"#6F1;", false}}},
        {"slash_not_immediately_before", {"/ #5F1;"}, {{"#5F1;", true}}, {{"#5F1;", true}}},
        {"dropped_control_char_still_counts_as_previous",
         {"/\x01#5F1;"},
         {{"#5F1;", true}},
         {{"#5F1;", true}}},
        {"crlf_becomes_cr", {"#5Sa\r\nb;"}, {{"#5Sa\rb;", true}}, {{"#5Sa\rb;", true}}},
        {"lone_lf_kept", {"#5Sa\nb;"}, {{"#5Sa\nb;", true}}, {{"#5Sa\nb;", true}}},
        {"lf_after_lf_kept", {"#5S\n\n;"}, {{"#5S\n\n;", true}}, {{"#5S\n\n;", true}}},
        {"other_controls_dropped",
         {std::string("#5Sa\tb\x01" "c\x1f\x00;", 11)},
         {{"#5Sabc;", true}},
         {{"#5Sabc;", true}}},
        // The rule looks at the last stored character, not the last one received.
        {"lf_after_cr_and_dropped_control",
         {"#5Sa\r\x01\n;"},
         {{"#5Sa\r;", true}},
         {{"#5Sa\r;", true}}},
        {"del_and_high_bytes_kept",
         {"#5S\x7f\xc3\xa4;"},
         {{"#5S\x7f\xc3\xa4;", true}},
         {{"#5S\x7f\xc3\xa4;", true}}},
        {"unterminated_never_emitted", {"#5F1"}, {}, {}},
        {"longest_frame_kept", {TextFrameOfLength(255)}, {{TextFrameOfLength(255), true}},
         {{TextFrameOfLength(255), true}}},
        {"control_chars_do_not_count_toward_length",
         {"#5S" + Fill(250) + Fill(10, '\x02') + "b;"},
         {{"#5S" + Fill(250) + "b;", true}},
         {{"#5S" + Fill(250) + "b;", true}}},
        {"hash_restarts_length_count",
         {"#5S" + Fill(250) + "#6S" + Fill(250) + ";"},
         {{"#6S" + Fill(250) + ";", true}},
         {{"#6S" + Fill(250) + ";", true}}},
        // Stream: resynchronise at the next '#'. Datagram: the rest is gone.
        {"overlong_frame_with_semicolon",
         {TextFrameOfLength(256) + "#6F1;"},
         {{"#6F1;", true}},
         {}},
        {"overlong_frame_without_semicolon",
         {"#5S" + Fill(300) + "#6F1;"},
         {{"#6F1;", true}},
         {}},
        {"overlong_then_slash_before_hash",
         {"#5S" + Fill(300) + "/#6F1;"},
         {{"#6F1;", false}},
         {}},
        // Across chunks the two sources differ: a stream continues, a datagram starts afresh.
        {"slash_at_end_of_previous_chunk",
         {"#1F1;/", "#5F7;"},
         {{"#1F1;", true}, {"#5F7;", false}},
         {{"#1F1;", true}, {"#5F7;", true}}},
        {"frame_open_at_chunk_end", {"#5F1", "2;"}, {{"#5F12;", true}}, {}},
        {"frame_open_at_chunk_end_then_frame",
         {"#5F1", "#6F2;"},
         {{"#6F2;", true}},
         {{"#6F2;", true}}},
        {"datagram_after_overlong_datagram",
         {"#5S" + Fill(300), "#6F1;"},
         {{"#6F1;", true}},
         {{"#6F1;", true}}},
    };
    return cases;
}

// Each case runs through a fresh stream assembler and a fresh block assembler. SCOPED_TRACE names
// the case, and the streamed text names the mode that failed.
TEST(FrameAssembler, StreamAndBlockCases)
{
    for (const AssemblyCase &c : AssemblyCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stream(c.chunks), c.stream) << "stream";
        EXPECT_EQ(Blocks(c.chunks), c.blocks) << "blocks";
    }
}

// Reset must forget two things: the open frame and the remembered previous character. Otherwise
// the '/' would make the later frame store-only, or "2;" would complete "#5F12;".
TEST(FrameAssembler, ResetForgetsOpenFrameAndPrevious)
{
    TFrameAssembler a;
    std::vector<Frame> out;
    auto sink = [&out](const char *data, size_t size, bool notify) {
        out.push_back({std::string(data, size), notify});
    };
    for (char c : std::string("#5F1"))
        a.Feed(c, sink);
    EXPECT_TRUE(a.InFrame());
    a.Reset();
    EXPECT_FALSE(a.InFrame());
    // Fed after the first Reset, "2;" must not finish "#5F1". The trailing '/' then sets up the
    // second Reset check.
    for (char c : std::string("2;/"))
        a.Feed(c, sink);
    a.Reset();   // the '/' is forgotten too
    for (char c : std::string("#6F1;"))
        a.Feed(c, sink);
    EXPECT_EQ(out, (std::vector<Frame>{{"#6F1;", true}}));
}

// Each row checks one character against the last stored character. CR and LF are kept, LF right
// after CR is dropped, so CR LF is stored as CR. Every other byte below 32 is dropped, whatever
// came before.
TEST(FrameAssembler, SkipControlChar)
{
    struct Row {
        const char *name;
        unsigned char c;
        unsigned char last;
        bool skip;
    } rows[] = {
        {"cr_kept", 13, 'a', false},
        {"cr_after_cr_kept", 13, 13, false},
        {"lf_kept", 10, 'a', false},
        {"lf_after_lf_kept", 10, 10, false},
        {"lf_after_cr_dropped", 10, 13, true},
        {"nul_dropped", 0, 'a', true},
        {"tab_dropped", 9, 'a', true},
        {"unit_separator_dropped", 31, 'a', true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(SkipControlChar(r.c, r.last), r.skip) << r.name;
}

// Only the ',' form of each frame is written out. The '.' form is derived by replacing every ','.
// For example, "#7F-0,5;" becomes "#7F-0.5;".
struct OutgoingCase {
    const char *name;
    int channel;
    double value;
    const char *comma;   // the frame under a ',' locale; a '.' locale differs only in the mark
};

// Every row is written once under each decimal mark. The digits show fifteen significant digits:
// 1/3 gives fifteen threes. Integers carry no mark, and exponents are written as E-7.
TEST(OutgoingFrames, NumberFrameUnderBothMarks)
{
    const OutgoingCase cases[] = {
        {"decimal", 5, 12.3, "#5F12,3;"},
        {"integer_without_mark", 5, 5, "#5F5;"},
        {"negative", 7, -0.5, "#7F-0,5;"},
        {"three_digit_channel", 999, 1, "#999F1;"},
        {"console_channel", 0, 2, "#0F2;"},
        {"fifteen_digits", 12, 1.0 / 3.0, "#12F0,333333333333333;"},
        {"exponent", 5, 1.5e-7, "#5F1,5E-7;"},
    };
    for (char mark : {',', '.'}) {
        ScopedDecimalMark scoped(mark);
        for (const OutgoingCase &c : cases) {
            std::string expected = c.comma;
            if (mark == '.')
                for (char &ch : expected)
                    if (ch == ',')
                        ch = '.';
            EXPECT_EQ(MakeNumberFrame(c.channel, c.value).toStdString(), expected)
                << c.name << " mark " << mark;
        }
    }
}

// Unlike the row test above, this one leaves the suite's own locale in place and reads the mark
// through DecimalMark() at run time.
TEST(OutgoingFrames, NumberFrameUsesLocaleMark)
{
    const std::string expected = std::string("#5F12") + DecimalMark() + "3;";
    EXPECT_EQ(MakeNumberFrame(5, 12.3).toStdString(), expected);
}

// The text is placed between "#nS" and ";" as UTF-8 bytes. An empty text gives "#42S;", and ';'
// and '#' inside it are written unescaped.
TEST(OutgoingFrames, TextFrameGoesUnchanged)
{
    struct Row {
        const char *name;
        int channel;
        QString text;
        QByteArray expected;
    } rows[] = {
        {"plain", 5, QStringLiteral("Test12"), "#5STest12;"},
        {"empty", 42, QString(), "#42S;"},
        {"separators_not_escaped", 5, QStringLiteral("a;b#c"), "#5Sa;b#c;"},
        {"utf8", 5, QString::fromUtf8("\xc3\xa4"), "#5S\xc3\xa4;"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(MakeTextFrame(r.channel, r.text), r.expected) << r.name;
}

// What the application writes, a device that echoes it feeds back through the same assembler.
TEST(OutgoingFrames, NumberFramesSurviveAssemblyAndReading)
{
    // Each value makes a round trip: written as a frame, assembled as a stream, then read back
    // with StrToFloatCheck. It must match exactly under both marks. substr(3, size - 4) strips
    // "#5F" and ";", so "#5F12,3;" (8 characters) yields "12,3". back starts at 1 so that the 0.0
    // row needs a real read.
    for (char mark : {',', '.'}) {
        ScopedDecimalMark scoped(mark);
        for (double v : {12.3, -0.001, 1e-7, 123456789012345.0, 0.0}) {
            const QByteArray f = MakeNumberFrame(5, v);
            const auto frames = Stream({f.toStdString()});
            ASSERT_EQ(frames.size(), 1u) << f.toStdString();
            const std::string &t = frames[0].Text;
            double back = 1;
            EXPECT_TRUE(StrToFloatCheck(std::string_view(t).substr(3, t.size() - 4), back)) << t;
            EXPECT_EQ(back, v) << t;
        }
    }
}

} // namespace
