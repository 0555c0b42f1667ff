#pragma once
// Diagnostic trace of the formula engine and the router. Every category is off by default; switch
// one on with QT_LOGGING_RULES="norvak.lexer.debug=true" (or "norvak.*.debug=true").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLexer)
Q_DECLARE_LOGGING_CATEGORY(lcParser)
Q_DECLARE_LOGGING_CATEGORY(lcInterpreter)
Q_DECLARE_LOGGING_CATEGORY(lcFunctions)
Q_DECLARE_LOGGING_CATEGORY(lcCalculate)
Q_DECLARE_LOGGING_CATEGORY(lcRouter)
