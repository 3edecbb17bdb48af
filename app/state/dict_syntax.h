#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The pieces of the DICT protocol's syntax (RFC 2229) that are text in, text out.
namespace scrivio::dict_syntax {

// A word or database name made safe to send: every control character (CR and LF included, so
// the argument can never end the command line early) becomes a space, and the ends are trimmed.
QString cleanArgument(const QString &argument);

// An argument as a command carries it: in double quotes, a backslash or double quote inside
// escaped with a backslash, in UTF-8.
QByteArray quoted(const QString &argument);

// The words of a reply line: atoms separated by spaces and double-quoted strings whose escapes
// are undone ('151 "a \"b\"" wn "WordNet"' gives 151, a "b", wn, WordNet).
QStringList splitLine(QStringView line);

// Whether a 220 banner offers a capability ("mime"): the capabilities are the dot-separated
// list in the angle brackets before the message id ("<auth.mime> <12@host>").
bool bannerOffers(QStringView banner, QStringView capability);

} // namespace scrivio::dict_syntax
