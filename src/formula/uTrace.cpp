/*
 * Defines the six logging categories of the engine and router, each enabling messages at info
 * level and above by default.
 */
#include "uTrace.h"

Q_LOGGING_CATEGORY(lcLexer, "norvak.lexer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcParser, "norvak.parser", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInterpreter, "norvak.interpreter", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFunctions, "norvak.functions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCalculate, "norvak.calculate", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRouter, "norvak.router", QtInfoMsg)
