/*
 * Compiles each instrument according to its Mode and registers it with the router as a reader or
 * writer of its channels. It also evaluates formulas and hands channel text to instruments.
 * Compilation runs the lexer, then for formula modes the parser, then BuildProgram on the parsed
 * code. The lexer and parser are single shared instances, refilled with one instrument's source
 * and lists for every call. CompileAll must clear all compiled code before the memory-function
 * instances are freed, because that code refers to them.
 */
#include "UCalculate.h"

#include "UInterpreter.h"
#include "uMemFunctions.h"
#include "uNKElementData.h"
#include "udynamicfunctions.h"
#include "uTerminal.h"
#include "uTrace.h"

#include <algorithm>

namespace {
TLexer &Lexer()
{
    static TLexer lexer;
    return lexer;
}

TParser &Parser()
{
    static TParser parser;
    return parser;
}

bool SingleChannel(const TNKElementData *e) { return e->Tokens.size() == 1 && e->Channels.Count == 1; }

void Compile(TNKElementData *e, TTerminal &router)
{
    e->PrepareCompile();
    // Mode 0 returns here, leaving the instrument's previous tokens, channels and code as they
    // were.
    if (e->Mode == 0)
        return;
    e->OutputChannel = 0;
    e->Tokens.clear();
    e->Channels.Clear();
    e->FormulaMessage.clear();

    TLexer &lexer = Lexer();
    lexer.Source = e->Source;
    lexer.Tokens = &e->Tokens;
    lexer.Channels = &e->Channels;
    lexer.Tokenise();
    // The lexer's verdict stands unless a later step below overrides it.
    e->FormulaOk = lexer.LexOk;
    e->SourceEmpty = lexer.SourceEmpty;
    e->FormulaMessage = lexer.Message;

    auto parse = [&] {
        e->Code.clear();
        if (!e->FormulaOk)
            return;
        TParser &parser = Parser();
        parser.Tokens = &e->Tokens;
        parser.Code = &e->Code;
        parser.Parse();
        e->FormulaOk = parser.ParseOk;
        e->FormulaMessage = parser.Message;
        // A failed parse leaves an empty Program. BuildProgram can also return an empty program
        // for code whose stack depth it rejects.
        e->Program = e->FormulaOk ? BuildProgram(e->Code) : TProgram{};
    };
    auto addReaders = [&] {
        // Only instruments with RegistersReaders are wired to their input channels.
        if (!e->RegistersReaders)
            return;
        for (int i = 0; i < e->Channels.Count; ++i) {
            qCDebug(lcCalculate) << "Channeldependency: " << e->Channels.Items[size_t(i)];
            router.AddReader(e->Channels.Items[size_t(i)], e);
        }
    };
    auto requireSingleChannel = [&] {
        if (e->FormulaOk && !SingleChannel(e)) {
            e->FormulaOk = false;
            e->FormulaMessage = QStringLiteral("Expected a single channel such as #5");
        }
    };

    // Mode 1 is a formula, mode 2 is one channel's text, mode 4 is a formula whose text is passed
    // on only for a single channel, and mode 3 writes to one channel.
    switch (e->Mode) {
    case 1:
        parse();
        if (e->FormulaOk)
            addReaders();
        break;
    case 2:
        requireSingleChannel();
        if (e->FormulaOk)
            addReaders();
        break;
    case 4:
        if (e->FormulaOk) {
            parse();
            if (e->FormulaOk) {
                addReaders();
                // Read by DeliverText, which passes text in mode 4 only when this is false.
                e->TextBlocked = !SingleChannel(e);
            }
        }
        break;
    case 3:
        requireSingleChannel();
        if (e->FormulaOk) {
            e->OutputChannel = e->Channels.Items[0];
            router.AddWriter(e->OutputChannel, e);
        }
        // With no channels left, DeliverText's Count check makes it skip writer instruments.
        e->Channels.Clear();
        break;
    default:
        break;
    }
}
} // namespace

void TDynaFunctionManager::CompileAll()
{
    TTerminal *router = TTerminal::Instance();
    // No compilation happens without a router or while it is connected.
    if (!router || router->IsConnected())
        return;
    InitFormulaEngine();
    router->ClearReaders();
    router->ClearWriters();
    // Compiled code refers to memory-function instances: drop it before the instances go.
    TNKElementData::ForEach([](TNKElementData *e) {
        e->Code.clear();
        e->Program.clear();
    });
    TMemFunction::FreeAllInstances();
    RegisterLookupFunctions();
    TNKElementData::ForEach([router](TNKElementData *e) { Compile(e, *router); });
    // This runs after every instrument has been compiled.
    TNKElementData::RebuildDisplayList();
    TMemFunction::ResetAll();
    if (lcCalculate().isDebugEnabled()) {
        const TKanal &k = router->Channel(3);
        QStringList names;
        for (int i = 0; i < k.Readers.Count; ++i)
            names << k.Readers.Items[size_t(i)]->TypeName;
        qCDebug(lcCalculate) << "Triggerlist #3:" << names;
    }
}

const QLoggingCategory *const TDynaFunctionManager::CalculateTrace = &lcCalculate();

void TDynaFunctionManager::CalculateSlow(TNKElementData *e)
{
    qCDebug(lcCalculate) << "Type:" << e->TypeName;
    // Anything that is not a compiled formula is only logged here and gets no value.
    if (!e->FormulaOk || (e->Mode != 1 && e->Mode != 4)) {
        qCDebug(lcCalculate) << "Calculate:Exit";
        return;
    }
    TInterpreter &in = Interpreter();
    in.Code = &e->Code;
    in.Program = &e->Program;
    in.PreviousValue = e->Value;
    in.Interpret();
    // The interpreter's result is passed to the instrument whatever code path computed it.
    e->ReceiveValue(in.Result);
}

void TDynaFunctionManager::DeliverText(TNKElementData *e)
{
    if (!e->FormulaOk || e->Channels.Count < 1)
        return;
    // Mode 2 always passes its channel's text, and mode 4 passes it only when not blocked.
    if (e->Mode == 2 || (e->Mode == 4 && !e->TextBlocked)) {
        TTerminal *router = TTerminal::Instance();
        if (router)
            e->ReceiveText(router->Channel(e->Channels.Items[0]).Text);
    }
}

void TDynaFunctionManager::RegisterLookupFunctions()
{
    // Starts each call from an empty function list.
    ClearLookupFunctions();
    std::vector<TNKElementData *> candidates;
    std::vector<QString> duplicateNames;
    std::vector<TNKElementData *> duplicates;
    auto lowerAscii = [](QString s) {
        for (QChar &c : s)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return s;
    };
    TNKElementData::ForEach([&](TNKElementData *e) {
        // Only lookup-table instruments whose preparation succeeds and that have a definition take
        // part.
        if (e->TypeCode != TypeCodeLookupTable || !e->PrepareLUT() || !e->LookupDefinition())
            return;
        const QString name = lowerAscii(e->Denom);
        // Any further table with an already duplicated name stops here and is not marked.
        if (std::find(duplicateNames.begin(), duplicateNames.end(), name) != duplicateNames.end())
            return;
        auto it = std::find_if(candidates.begin(), candidates.end(), [&](TNKElementData *c) {
            return lowerAscii(c->Denom) == name;
        });
        // The second table with a name moves the first one into duplicates as well. Example:
        // "Temp" and then "TEMP" both end with FormulaOk false, and no function is registered for
        // them.
        if (it != candidates.end()) {
            duplicates.push_back(*it);
            candidates.erase(it);
            duplicateNames.push_back(name);
            duplicates.push_back(e);
            return;
        }
        candidates.push_back(e);
    });
    for (TNKElementData *c : candidates) {
        TDynaFunctionDefins *def = c->LookupDefinition();
        // Function names are matched in ASCII lower case and cut to 20 characters.
        def->Name = lowerAscii(c->Denom).left(20);
        AddLookupFunction(def);
        c->FormulaOk = true;
    }
    for (TNKElementData *d : duplicates)
        d->FormulaOk = false;
}

void TDynaFunctionManager::InvalidateWiring()
{
    // Without readers and writers no frame reaches any compiled code until the next compilation,
    // which clears all code before it frees anything the code refers to.
    if (TTerminal *router = TTerminal::Instance()) {
        router->ClearReaders();
        router->ClearWriters();
    }
}
