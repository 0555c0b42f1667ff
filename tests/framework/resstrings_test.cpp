// Resource texts: German by default, the installed catalogue's text where it knows the key.

#include "uResStrings.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {
class TKeyTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        if (qstrcmp(context, ResStrContext) == 0 && qstrcmp(sourceText, "uterminal.sterdiscon") == 0)
            return QStringLiteral("Disconnected");
        return {};
    }
    bool isEmpty() const override { return false; }
};
} // namespace

TEST(ResStrings, GermanUntilACatalogueKnowsTheKey)
{
    EXPECT_EQ(ResStr("uterminal.sterdiscon", "Getrennt"), QStringLiteral("Getrennt"));
    EXPECT_EQ(ResStr("utableiste.stlblatt", "Blatt"), QStringLiteral("Blatt"));

    TKeyTranslator english;
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    EXPECT_EQ(ResStr("uterminal.sterdiscon", "Getrennt"), QStringLiteral("Disconnected"));
    // A key the catalogue lacks keeps its German text; umlauts survive the lookup.
    EXPECT_EQ(ResStr("ulangstrings.sbuttonvalreset", "Werte löschen"),
              QStringLiteral("Werte löschen"));
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(ResStr("uterminal.sterdiscon", "Getrennt"), QStringLiteral("Getrennt"));
}
