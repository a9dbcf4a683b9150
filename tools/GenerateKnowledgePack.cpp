// Build-time tool: turns the catalog data file into C++ initializer rows, so the program reads no
// file when it runs. Usage: GenerateKnowledgePack <catalog.json> <rows.inc>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Reports the message on standard error and returns false, so a check can end its caller with one
// `return fail(...)`.
bool fail(const std::string& message) {
    std::cerr << "GenerateKnowledgePack: " << message << '\n';
    return false;
}

// A C++ string literal holding the UTF-8 bytes of the text unchanged.
std::string literal(std::string_view text) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text keeps its bytes; only quotes,
    // backslashes and control bytes are escaped.
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            // Always three octal digits, because an octal escape takes at most three: a tab (0x09)
            // becomes \011, and a digit that follows it in the text cannot join the escape.
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// "cloud-sync" names the enumerator cloudSync; a value that is no enumerator fails to compile.
bool enumerator(const std::string& raw, std::string& out) {
    // Hyphens are the only separators: "a--b" gives aB, "-a" gives A, and an empty value, a
    // trailing hyphen, a capital or a digit is refused.
    out.clear();
    bool upperNext = false;
    for (const char c : raw) {
        if (c == '-') {
            upperNext = true;
        } else if (c >= 'a' && c <= 'z') {
            out += upperNext ? static_cast<char>(c - 'a' + 'A') : c;
            upperNext = false;
        } else {
            return false;
        }
    }
    return !out.empty() && !upperNext;
}

// An absent field clears `out` and is accepted only when it is optional; a present field must be a
// non-empty string.
bool text(const Json& entry, const char* field, bool required, std::string& out) {
    const auto found = entry.find(field);
    if (found == entry.end()) {
        out.clear();
        return !required;
    }
    if (!found->is_string() || found->get_ref<const std::string&>().empty()) {
        return false;
    }
    out = found->get<std::string>();
    return true;
}

bool generate(const Json& catalog, std::ostream& out) {
    if (!catalog.is_array()) {
        return fail("the catalog must be a JSON array");
    }
    // Any other field fails the run, so a misspelled field is not silently dropped.
    static const std::set<std::string> known{"key",        "vendor",   "category",   "limitAdvice",
                                             "confidence", "whatItIs", "whyTraffic", "limitNote"};
    std::set<std::string> keys;
    out << "// Generated from the catalog data file; edit that file instead.\n";
    for (const Json& entry : catalog) {
        if (!entry.is_object()) {
            return fail("every entry must be an object");
        }
        for (const auto& [field, value] : entry.items()) {
            if (known.count(field) == 0) {
                return fail("unknown field \"" + field + "\"");
            }
        }
        std::string key, vendor, category, advice, confidence, whatItIs, whyTraffic, note;
        // The key is read first so that every later message can name the entry.
        if (!text(entry, "key", true, key)) {
            return fail("an entry has no key");
        }
        if (!text(entry, "vendor", true, vendor) || !text(entry, "category", true, category) ||
            !text(entry, "limitAdvice", true, advice) ||
            !text(entry, "confidence", true, confidence) ||
            !text(entry, "whatItIs", true, whatItIs) ||
            !text(entry, "whyTraffic", true, whyTraffic) ||
            !text(entry, "limitNote", false, note)) {
            return fail("entry \"" + key + "\" has a missing, empty or non-text field");
        }
        // A key counts as seen only once its entry has passed the field checks above.
        if (!keys.insert(key).second) {
            return fail("key \"" + key + "\" occurs twice");
        }
        std::string categoryName, adviceName, confidenceName;
        if (!enumerator(category, categoryName) || !enumerator(advice, adviceName) ||
            !enumerator(confidence, confidenceName)) {
            return fail("entry \"" + key + "\" has a malformed enumeration value");
        }
        // An absent limitNote becomes std::nullopt; a present but empty one has already failed in
        // `text`.
        out << "{" << literal(key) << ", " << literal(vendor) << ", Category::" << categoryName
            << ", LimitAdvice::" << adviceName << ", Confidence::" << confidenceName << ",\n "
            << literal(whatItIs) << ",\n " << literal(whyTraffic) << ",\n "
            << (entry.contains("limitNote") ? literal(note) : std::string("std::nullopt"))
            << "},\n";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage; 1 means any other failure.
    if (argc != 3) {
        std::cerr << "usage: GenerateKnowledgePack <catalog.json> <rows.inc>\n";
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        fail(std::string("cannot read ") + argv[1]);
        return 1;
    }
    // With exceptions off, invalid JSON yields a discarded value instead of throwing.
    const Json catalog = Json::parse(input, nullptr, /*allow_exceptions=*/false);
    if (catalog.is_discarded()) {
        fail(std::string(argv[1]) + " is not valid JSON");
        return 1;
    }
    // Rows are built in memory, and the output file is opened only after `generate` succeeds, so a
    // bad catalog leaves any earlier output file untouched.
    std::ostringstream rows;
    if (!generate(catalog, rows)) {
        return 1;
    }
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << rows.str();
    // Closing flushes the stream first, so the check below also catches a failed final write.
    output.close();
    if (!output) {
        fail(std::string("cannot write ") + argv[2]);
        return 1;
    }
    return 0;
}
