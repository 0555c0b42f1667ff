// The URL port without a server: its project-file section and what Connect does with no URL.
// Requests against a real server are in urlportthreads_test.cpp.

#include "uFileLoader.h"
#include "uPorts.h"
#include "uURLPort.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TLightRecorder : public TPortBoxView {
public:
    // Every call is kept in order, so a test can check both how many lights were shown and the
    // latest one.
    void ShowStateLight(bool visible, int color, const QString &why) override
    {
        Calls.push_back({visible, color, why});
    }
    struct TCall {
        bool Visible;
        int Color;
        QString Why;
    };
    std::vector<TCall> Calls;
};

// The port list is class-wide: whatever a test (or the loader) creates is freed with it.
class URLPort : public ::testing::Test {
protected:
    // The list must start empty. FreeAll at the end frees every port, including those made with a
    // bare new and the ones the loader creates.
    void SetUp() override { ASSERT_TRUE(TNKPort::Ports().empty()); }
    void TearDown() override { TNKPort::FreeAll(); }

    TFLRegistryScope Registry;
};

// Keys are written in a fixed order, strings in quotes, the filter bounds as x= and y=, and the
// password under the key "passwort". Loading the text back appends a second port that shares the
// section and every saved value, and it starts unconnected.
TEST_F(URLPort, SectionWritesKeysInFileOrderAndReadsBack)
{
    TURLPort::RegisterFileSection();
    auto *port = new TURLPort();   // owned by the port list
    ASSERT_NE(port->FileSet, nullptr);
    EXPECT_EQ(port->FileSet->Name(), QStringLiteral("NKURLPORT"));
    port->URL = QStringLiteral("http://127.0.0.1:8080/io?dev=3");
    port->TimeoutMs = 2500;
    port->UserName = QStringLiteral("anna");
    port->Password = QStringLiteral("Ge:heim ü");
    port->FilterActive = true;
    port->FilterMin = 60;
    port->FilterMax = 70;

    // SaveProjectData gets pairs of a section and the object it writes.
    const QByteArray text = SaveProjectData({{port->FileSet, port}});
    EXPECT_EQ(text, QByteArray("NKURLPORT\n"
                               "url \"http://127.0.0.1:8080/io?dev=3\"\n"
                               "timeout 2500\n"
                               "username \"anna\"\n"
                               "passwort \"Ge:heim ü\"\n"
                               "filterActive true\n"
                               "filterBounds x=60 y=70\n"));

    // The loaded port is appended after the one made by hand, so it sits at index 1.
    LoadProjectData(text);
    ASSERT_EQ(TNKPort::Ports().size(), 2u);
    auto *loaded = dynamic_cast<TURLPort *>(TNKPort::Ports()[1]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->FileSet, port->FileSet);
    EXPECT_EQ(loaded->URL, port->URL);
    EXPECT_EQ(loaded->TimeoutMs, 2500);
    EXPECT_EQ(loaded->UserName, QStringLiteral("anna"));
    EXPECT_EQ(loaded->Password, QStringLiteral("Ge:heim ü"));
    EXPECT_TRUE(loaded->FilterActive);
    EXPECT_EQ(loaded->FilterMin, 60);
    EXPECT_EQ(loaded->FilterMax, 70);
    EXPECT_FALSE(loaded->IsConnected);
}

// "timeout 12x" does not parse and leaves 60000, and "password" is an unknown key. The loaded port
// therefore keeps the defaults: empty user and password, filter off with bounds 50 to 999. Its
// description is "URL " followed by the URL.
TEST_F(URLPort, SectionKeepsDefaultsForKeysMissingOrInvalid)
{
    TURLPort::RegisterFileSection();
    // A key spelt "password" is not the file format's key and is skipped like any unknown key.
    LoadProjectData("NKURLPORT\nurl \"http://h/\"\ntimeout 12x\npassword \"x\"\n");
    ASSERT_EQ(TNKPort::Ports().size(), 1u);
    auto *loaded = dynamic_cast<TURLPort *>(TNKPort::Ports()[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->URL, QStringLiteral("http://h/"));
    EXPECT_EQ(loaded->TimeoutMs, 60000);
    EXPECT_TRUE(loaded->UserName.isEmpty());
    EXPECT_TRUE(loaded->Password.isEmpty());
    EXPECT_FALSE(loaded->FilterActive);
    EXPECT_EQ(loaded->FilterMin, 50);
    EXPECT_EQ(loaded->FilterMax, 999);
    EXPECT_EQ(loaded->Description(), QStringLiteral("URL http://h/"));
}

TEST_F(URLPort, PortMadeBeforeItsSectionIsRegisteredHasNoFileSet)
{
    // FileSet is taken when the port is constructed, so without RegisterFileSection it stays null.
    auto *port = new TURLPort();
    EXPECT_EQ(port->FileSet, nullptr);
}

TEST_F(URLPort, BlankUrlNeverConnectsAndShowsNoLight)
{
    // The port is made before box, so box is destroyed first while the port lives on until
    // FreeAll. Box is therefore reset to nullptr before the test ends.
    auto *port = new TURLPort();
    TLightRecorder box;
    port->Box = &box;
    port->URL = QStringLiteral(" \t ");
    // Connect trims the URL to empty, sets LastError, and returns without a light, a Reader or a
    // Watchdog.
    port->Connect();
    EXPECT_FALSE(port->IsConnected);
    EXPECT_TRUE(port->URL.isEmpty());
    EXPECT_FALSE(port->LastError.isEmpty());
    EXPECT_TRUE(box.Calls.empty());
    EXPECT_EQ(port->Reader, nullptr);
    EXPECT_EQ(port->Watchdog, nullptr);
    // Nothing to queue into, and nothing to end.
    port->WriteFrame("#5F1;");
    port->Start();
    port->Disconnect();
    // The only port cannot connect, so ConnectAll reports false.
    EXPECT_FALSE(TNKPort::ConnectAll());
    port->Box = nullptr;
}

} // namespace
