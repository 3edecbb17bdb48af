#include "typing_plan.h"

#include <QList>

#include <algorithm>
#include <deque>

namespace scrivio {

namespace {

bool shiftedByLibxdo(char32_t character)
{
    return (character >= U'A' && character <= U'Z') || (character >= 0xC0 && character <= 0xD6)
        || (character >= 0xD8 && character <= 0xDE);
}

bool isLineBreak(char32_t character)
{
    return character == U'\n' || character == U'\r' || character == 0x2028 || character == 0x2029;
}

bool printable(char32_t character)
{
    return character >= 0x20 && (character < 0x7F || character > 0x9F);
}

// Keys for that many characters, of which shiftedOnly must each be the shifted one of a key.
std::size_t keysFor(std::size_t characters, std::size_t shiftedOnly)
{
    return std::max(shiftedOnly, (characters + 1) / 2);
}

void appendUtf8(std::string &utf8, char32_t character)
{
    const char32_t one[] = {character};
    utf8 += QString::fromUcs4(one, 1).toStdString();
}

} // namespace

TypingPlan planTyping(const QString &text, const std::function<bool(char32_t)> &inKeymap, std::size_t spareKeys)
{
    TypingPlan plan{std::vector<TypingBatch>(1)};
    std::vector<TypingBatch> &batches = plan.batches;
    std::size_t shiftedOnly = 0;
    const QList<uint> characters = text.toUcs4();
    for (qsizetype index = 0; index < characters.size(); ++index) {
        const auto character = char32_t(characters.at(index));
        if (isLineBreak(character)) {
            if (character == U'\r' && index + 1 < characters.size() && characters.at(index + 1) == U'\n')
                ++index;
            batches.back().utf8 += '\r';
            continue;
        }
        if (!printable(character) && character != U'\t')
            continue;
        std::vector<char32_t> &toBind = batches.back().toBind;
        const bool missing = printable(character) && !inKeymap(character);
        if (missing && spareKeys == 0) {
            plan.complete = false;
            continue;
        }
        if (missing && std::find(toBind.begin(), toBind.end(), character) == toBind.end()) {
            const std::size_t shifted = shiftedOnly + (shiftedByLibxdo(character) ? 1 : 0);
            if (keysFor(toBind.size() + 1, shifted) > spareKeys) {
                batches.emplace_back();
                shiftedOnly = 0;
            }
            batches.back().toBind.push_back(character);
            shiftedOnly += shiftedByLibxdo(character) ? 1 : 0;
        }
        appendUtf8(batches.back().utf8, character);
    }
    return plan;
}

std::vector<std::string> typingChunks(const std::string &utf8, std::size_t characters)
{
    characters = std::max<std::size_t>(characters, 1);
    std::vector<std::string> chunks;
    std::size_t begin = 0;
    std::size_t counted = 0;
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        const bool startsCharacter = (static_cast<unsigned char>(utf8[index]) & 0xC0) != 0x80;
        if (!startsCharacter)
            continue;
        if (counted == characters) {
            chunks.push_back(utf8.substr(begin, index - begin));
            begin = index;
            counted = 0;
        }
        ++counted;
    }
    if (begin < utf8.size())
        chunks.push_back(utf8.substr(begin));
    return chunks;
}

std::vector<KeyLevels> keyLevels(const std::vector<char32_t> &characters)
{
    std::deque<char32_t> others;
    std::vector<char32_t> shiftedOnly;
    for (const char32_t character : characters) {
        if (shiftedByLibxdo(character))
            shiftedOnly.push_back(character);
        else
            others.push_back(character);
    }
    const auto take = [&others](char32_t fallback) {
        if (others.empty())
            return fallback;
        const char32_t next = others.front();
        others.pop_front();
        return next;
    };
    std::vector<KeyLevels> keys;
    for (const char32_t character : shiftedOnly)
        keys.push_back({take(character), character});
    while (!others.empty()) {
        const char32_t plain = take(0);
        keys.push_back({plain, take(plain)});
    }
    return keys;
}

} // namespace scrivio
