/*
 * Turns a roff manual page into wrapped plain text. manualPageText reads the source line by line,
 * tells macro lines from text lines, resolves the escapes of both through plainText and hands the
 * result to a TextWriter. The writer gathers words until a break, a heading or a new paragraph
 * ends them, then wraps them at the indent in force. Words already gathered must therefore be
 * written before the indent changes, which paragraph() does itself.
 */
#include "host/gui/manual_page.h"

#include <sstream>
#include <vector>

namespace host {

namespace {

// The text of a roff line with its escapes replaced and font changes dropped.
std::string plainText(const std::string &line) {
    static const struct {
        const char *name;
        const char *text;
    } named[] = {{"lq", "\u201c"}, {"rq", "\u201d"}, {"em", "\u2014"}, {"en", "\u2013"}, {"aq", "'"},
                 {"ga", "`"},      {"ti", "~"},      {"bu", "\u2022"}, {"co", "\u00a9"}, {"dq", "\""}};
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        // A backslash at the very end of the line has nothing to escape and is kept as it stands.
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        char next = line[++i];
        switch (next) {
        case 'f': // \fB, \fI, \fR, \fP, \f(CW
            // i stands on the f: one step skips a single-letter font as in \fB, three skip the
            // bracket and two letters of \f(CW. The loop's own i++ then moves past them.
            if (i + 1 < line.size())
                i += line[i + 1] == '(' ? 3 : 1;
            break;
        case '(': {
            // \(em gives the name "em" and adds a dash; a name that the table lacks adds nothing.
            // At the line's end substr returns an empty name.
            std::string name = line.substr(i + 1, 2);
            i += 2;
            for (const auto &known : named)
                if (name == known.name)
                    out += known.text;
            break;
        }
        case 'e':
        case '\\':
            out += '\\';
            break;
        case '&':
            break;
        default: // \- and "\ " stand for themselves
            out += next;
            break;
        }
    }
    return out;
}

// A macro's arguments: words, or text in double quotes.
std::vector<std::string> argumentsOf(const std::string &rest) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : rest) {
        if (c == '"') {
            quoted = !quoted;
            // Remembers that quotes were seen, so that "" counts as an argument although it is
            // empty.
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !word.empty())
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.empty())
        words.push_back(word);
    return words;
}

class TextWriter {
  public:
    explicit TextWriter(int width) : width(width) {}

    // The spacing need not be exact, since flush splits the words at whitespace again. Empty
    // source lines vanish the same way and do not end a paragraph.
    void words(const std::string &text) { pending += (pending.empty() ? "" : " ") + text; }
    void lineBreak() { flush(false); }
    void paragraph(int newIndent) {
        flush(true);
        indent = newIndent;
    }
    void heading(const std::string &text, int at) {
        flush(true);
        out << std::string(static_cast<size_t>(at), ' ') << text << "\n";
        blank = false;
    }
    std::string finish() {
        flush(false);
        return out.str();
    }

  private:
    void flush(bool thenBlank) {
        if (!pending.empty()) {
            std::istringstream in(pending);
            std::string word, line;
            while (in >> word) {
                // The 1 is the space before the word. At indent 4 and width 78, a line of 70 still
                // takes a word of 3 (4 + 70 + 1 + 3 = 78), while a word of 4 starts the next line.
                // A word wider than the page gets a line to itself.
                if (!line.empty() && indent + static_cast<int>(line.size() + 1 + word.size()) > width) {
                    out << std::string(static_cast<size_t>(indent), ' ') << line << "\n";
                    line.clear();
                }
                line += (line.empty() ? "" : " ") + word;
            }
            if (!line.empty())
                out << std::string(static_cast<size_t>(indent), ' ') << line << "\n";
            pending.clear();
            blank = false;
        }
        // blank tells whether the output already ends in an empty line, so that .PP directly
        // followed by .TP leaves one empty line, not two.
        if (thenBlank && !blank && out.tellp() > 0) {
            out << "\n";
            blank = true;
        }
    }

    int width;
    int indent = 0;
    // Starts true so that the text does not open with an empty line.
    bool blank = true;
    std::string pending;
    std::ostringstream out;
};

} // namespace

std::string manualPageText(const std::string &roff, int width) {
    constexpr int BODY = 4, TAGGED = 8;
    TextWriter text(width);
    std::istringstream in(roff);
    std::string line;
    bool tagNext = false;
    int bodyIndent = BODY;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '.') {
            // The line after .TP is the tag: it stands at the body indent, and the words after it
            // go to the deeper one until the next paragraph or heading.
            if (tagNext) {
                text.heading(plainText(line), BODY);
                text.paragraph(TAGGED);
                tagNext = false;
            } else {
                text.words(plainText(line));
            }
            continue;
        }
        size_t space = line.find(' ');
        // In ".SH NAME" the space is at 3, so two characters from 1 on give "SH".
        std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::vector<std::string> arguments = argumentsOf(rest);
        std::string joined;
        if (macro == "B" || macro == "I" || macro == "SH" || macro == "SS") {
            for (const std::string &word : arguments)
                joined += (joined.empty() ? "" : " ") + word;
        } else {
            // .BR, .IR, .RB ...: the arguments alternate between fonts and stand together.
            for (const std::string &word : arguments)
                joined += word;
        }
        // Escapes are resolved after the arguments are split, so that a quote written as \(dq
        // stays text and does not open a quoted argument.
        joined = plainText(joined);
        if (macro == "SH") {
            text.heading(joined, 0);
            bodyIndent = BODY;
            text.paragraph(bodyIndent);
        } else if (macro == "SS") {
            text.heading(joined, 2);
            bodyIndent = BODY;
            text.paragraph(bodyIndent);
        } else if (macro == "PP" || macro == "LP" || macro == "P") {
            text.paragraph(bodyIndent);
        } else if (macro == "TP") {
            text.paragraph(bodyIndent);
            tagNext = true;
        } else if (macro == "br") {
            text.lineBreak();
        } else if (macro == "B" || macro == "I" ||
                   (macro.size() == 2 && std::string("BIR").find(macro[0]) != std::string::npos)) {
            if (tagNext) {
                text.heading(joined, BODY);
                text.paragraph(TAGGED);
                tagNext = false;
            } else {
                text.words(joined);
            }
        }
        // Other requests (.TH, comments) show nothing.
    }
    return text.finish();
}

} // namespace host
