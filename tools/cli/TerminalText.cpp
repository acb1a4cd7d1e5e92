#include "TerminalText.h"

#include <cstdio>

#include "app/menus/TextCharacters.h"

namespace tessaline::cli {

std::string EscapedForTerminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const TextCharacter c = CharacterAt(text, pos);
        char escape[8] = {};
        if (!c.code) {
            // Not UTF-8: a lone byte could still be a terminal's 8-bit control.
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(text[pos])));
        } else if (*c.code < 0x20 || *c.code == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(*c.code));
        } else if (*c.code >= 0x80 && *c.code <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(*c.code));
        }
        if (escape[0] != '\0') shown += escape;
        else shown.append(text.substr(pos, c.length));
        pos += c.length;
    }
    return shown;
}

}  // namespace tessaline::cli
